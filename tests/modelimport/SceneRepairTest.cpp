// The animation faults the import mends before assimp validates a scene, each told once.

#include "SceneRepair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scene with one animation "walk" lasting `duration` ticks: a channel per list of
// position-key times (an empty list for a channel with no key).
aiScene* SceneOf(double duration, const std::vector<std::vector<double>>& channels) {
    // The scene owns all that is hung on it here: deleting it frees the animation, its channels
    // and their keys, so each array must come from new[].
    auto* scene = new aiScene;
    auto* animation = new aiAnimation;
    animation->mName = "walk";
    animation->mDuration = duration;
    animation->mNumChannels = static_cast<unsigned>(channels.size());
    animation->mChannels = new aiNodeAnim*[channels.size()];
    for (std::size_t c = 0; c < channels.size(); ++c) {
        auto* channel = new aiNodeAnim;
        channel->mNodeName = "bone" + std::to_string(c);
        channel->mNumPositionKeys = static_cast<unsigned>(channels[c].size());
        // An empty channel keeps a null key pointer and a count of 0.
        if (!channels[c].empty()) channel->mPositionKeys = new aiVectorKey[channels[c].size()];
        // A key's x is its place in the given list, whatever its time: times {2, 0, 1} carry x of
        // 0, 1 and 2.
        for (std::size_t k = 0; k < channels[c].size(); ++k)
            channel->mPositionKeys[k] = aiVectorKey(channels[c][k], aiVector3D(float(k), 0, 0));
        animation->mChannels[c] = channel;
    }
    scene->mNumAnimations = 1;
    scene->mAnimations = new aiAnimation* [1] { animation };
    return scene;
}

TEST(SceneRepair, MendsWhatASafeRepairRemovesAndSaysSo) {
    struct Case {
        const char* name;
        double duration;
        std::vector<std::vector<double>> channels;
        // The exact messages expected, in order; empty where nothing is to be mended.
        std::vector<std::string> repairs;
        double durationAfter;
        unsigned channelsAfter;
    };
    // Only a duration above zero is moved: 220 with a last key at 221 becomes 221, while 0 with a
    // key at 5 stays 0 and is not reported.
    const Case cases[] = {
        {"a sound scene", 2, {{0, 1, 2}}, {}, 2, 1},
        {"a key a tick past the end",
         220,
         {{0, 221}},
         {"keys past the end of animation \"walk\" (221 > 220 ticks): its end moved to the last "
          "key"},
         221,
         1},
        {"keys out of order",
         2,
         {{2, 0, 1}},
         {"keys of animation \"walk\" put in time order"},
         2,
         1},
        {"an empty channel",
         2,
         {{0, 2}, {}},
         {"1 empty channel of animation \"walk\" left out"},
         2,
         1},
        {"no duration", 0, {{0, 5}}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aiScene* scene = SceneOf(c.duration, c.channels);
        // Repairs the scene in place, so the checks below read the same object.
        EXPECT_EQ(RepairScene(*scene), c.repairs);
        const aiAnimation& a = *scene->mAnimations[0];
        EXPECT_EQ(a.mDuration, c.durationAfter);
        // Stops the test on a wrong count, before the first channel is read.
        ASSERT_EQ(a.mNumChannels, c.channelsAfter);
        const aiNodeAnim& first = *a.mChannels[0];
        // Strictly rising times: {2, 0, 1} must come back as 0, 1, 2, and two equal times would
        // fail. Starting at 1 gives every key a predecessor.
        for (unsigned k = 1; k < first.mNumPositionKeys; ++k)
            EXPECT_LT(first.mPositionKeys[k - 1].mTime, first.mPositionKeys[k].mTime);
        delete scene;
    }
}

} // namespace
