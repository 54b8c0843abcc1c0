/*
 * Each animation of a scene is mended in place, in an order that matters: channels without keys
 * are dropped, the keys of the rest are sorted by time, then the duration is stretched to the
 * latest key. A step that changes something adds its line to one shared list, which RepairScene
 * returns. Null arrays and null entries are passed over, not repaired.
 */
#include "SceneRepair.h"

#include <algorithm>
#include <cstdio>

namespace {

// The channel's keys of one kind, or an empty range where the loader left them unset.
template <class Key> std::pair<Key*, Key*> KeysOf(Key* keys, unsigned count) {
    return keys ? std::pair{keys, keys + count} : std::pair<Key*, Key*>{nullptr, nullptr};
}

// `last` carries the maximum from one call into the next, so three calls cover a channel and the
// loop in Repair covers the animation. Without keys it comes back unchanged.
template <class Key> double LastTime(Key* keys, unsigned count, double last) {
    auto [begin, end] = KeysOf(keys, count);
    for (Key* k = begin; k != end; ++k)
        last = std::max(last, k->mTime);
    return last;
}

// Sorted by time, keys of one time kept in the file's order. True when any moved.
template <class Key> bool SortKeys(Key* keys, unsigned count) {
    auto [begin, end] = KeysOf(keys, count);
    const auto earlier = [](const Key& a, const Key& b) { return a.mTime < b.mTime; };
    // Equal times count as in order: keys at 0, 5, 5 are left alone and no repair is reported.
    if (std::is_sorted(begin, end, earlier)) return false;
    std::stable_sort(begin, end, earlier);
    return true;
}

bool Empty(const aiNodeAnim& channel) {
    return channel.mNumPositionKeys == 0 && channel.mNumRotationKeys == 0 &&
           channel.mNumScalingKeys == 0;
}

std::string Quoted(const aiAnimation& animation) {
    return "\"" + std::string(animation.mName.C_Str()) + "\"";
}

// The channels with no key at all dropped: they move nothing, and validation refuses them.
int DropEmptyChannels(aiAnimation& animation) {
    if (!animation.mChannels) return 0;
    // Kept channels slide down over the dropped ones. `kept` never passes `c`, so no slot is
    // overwritten before it is read. Null entries are kept as they stand.
    unsigned kept = 0;
    int dropped = 0;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        aiNodeAnim* channel = animation.mChannels[c];
        if (channel && Empty(*channel)) {
            delete channel;
            ++dropped;
        } else {
            animation.mChannels[kept++] = channel;
        }
    }
    // The slots from `kept` on still hold old pointers, some of them deleted; the smaller count
    // keeps them from being used.
    animation.mNumChannels = kept;
    return dropped;
}

void Repair(aiAnimation& animation, std::vector<std::string>& repairs) {
    if (const int dropped = DropEmptyChannels(animation))
        repairs.push_back(std::to_string(dropped) + " empty channel" + (dropped > 1 ? "s" : "") +
                          " of animation " + Quoted(animation) + " left out");
    bool sorted = false;
    double last = 0.0;
    for (unsigned c = 0; c < animation.mNumChannels && animation.mChannels; ++c) {
        aiNodeAnim* channel = animation.mChannels[c];
        if (!channel) continue;
        // SortKeys stands left of the |, so it runs for each kind of key even when `sorted` is
        // already true.
        sorted = SortKeys(channel->mPositionKeys, channel->mNumPositionKeys) | sorted;
        sorted = SortKeys(channel->mRotationKeys, channel->mNumRotationKeys) | sorted;
        sorted = SortKeys(channel->mScalingKeys, channel->mNumScalingKeys) | sorted;
        last = LastTime(channel->mPositionKeys, channel->mNumPositionKeys, last);
        last = LastTime(channel->mRotationKeys, channel->mNumRotationKeys, last);
        last = LastTime(channel->mScalingKeys, channel->mNumScalingKeys, last);
    }
    if (sorted) repairs.push_back("keys of animation " + Quoted(animation) + " put in time order");
    // A duration of 0 is no duration; validation measures keys only against a set one.
    if (animation.mDuration > 0.0 && last > animation.mDuration) {
        char text[160];
        std::snprintf(text, sizeof text, " (%g > %g ticks): its end moved to the last key", last,
                      animation.mDuration);
        repairs.push_back("keys past the end of animation " + Quoted(animation) + text);
        // Set after the message is built, which quotes the old duration.
        animation.mDuration = last;
    }
}

} // namespace

std::vector<std::string> RepairScene(aiScene& scene) {
    std::vector<std::string> repairs;
    for (unsigned a = 0; a < scene.mNumAnimations && scene.mAnimations; ++a)
        if (aiAnimation* animation = scene.mAnimations[a]) Repair(*animation, repairs);
    return repairs;
}
