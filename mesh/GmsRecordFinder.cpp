#include "GmsRecordFinder.h"

#include "GmsFile.h"
#include "GmsWindows.h"

#include <cstring>
#include <optional>

namespace {

// The reads are small: a record sought is mostly near its section's start.
constexpr std::size_t kReadBytes = 16 * 1024;
constexpr std::size_t kLongestHeldLine = 4 * kReadBytes;

} // namespace

class GmsRecordFinder::Walk {
public:
    explicit Walk(const std::string& path) : file_(path, false) {}

    // Record `index` of the section at `sectionStart`; calls in file order walk the file once.
    std::int64_t Find(std::int64_t sectionStart, std::int64_t index) {
        if (sectionStart != section_ || index < passed_) Start(sectionStart);
        for (;;) {
            if (!ToNumber()) return -1;
            if (numbersLeft_ == 3 && passed_ == index) return Offset();
            // Past the number: after a record's last one, past the rest of its line.
            if (--numbersLeft_ > 0) {
                inNumber_ = true;
            } else {
                toLineEnd_ = true;
                numbersLeft_ = 3;
                ++passed_;
            }
        }
    }

private:
    std::int64_t Offset() const { return window_.offset + (p_ - window_.begin); }

    // Within the window read, or a new source for a section outside it: what lies between
    // is not read.
    void Start(std::int64_t sectionStart) {
        section_ = sectionStart;
        passed_ = 0;
        numbersLeft_ = 3;
        inNumber_ = toLineEnd_ = false;
        if (p_ && sectionStart >= window_.offset &&
            sectionStart < window_.offset + (window_.end - window_.begin)) {
            p_ = window_.begin + (sectionStart - window_.offset);
            return;
        }
        GmsBuffer buffer = source_ ? source_->TakeBuffer() : GmsBuffer{};
        source_.emplace(file_.Fd(), true, sectionStart, kReadBytes, std::move(buffer));
        source_->EndAt(file_.size());
        source_->CutLines(kLongestHeldLine);
        p_ = nullptr;
        NextWindow();
    }

    bool NextWindow() {
        if (!source_->Next(window_)) {
            p_ = nullptr;
            return false;
        }
        p_ = window_.begin;
        return true;
    }

    // To the next number's first byte, through the rest of the number or line being
    // walked past; false at the end of the file.
    bool ToNumber() {
        while (p_) {
            const char* const end = window_.end;
            if (inNumber_) {
                p_ = FirstGmsBlank(p_, end);
                inNumber_ = p_ == end;
            }
            if (toLineEnd_) {
                const void* lf = std::memchr(p_, '\n', static_cast<std::size_t>(end - p_));
                p_ = lf ? static_cast<const char*>(lf) + 1 : end;
                toLineEnd_ = !lf;
            }
            while (p_ != end && static_cast<unsigned char>(*p_) <= ' ')
                ++p_;
            if (p_ != end) return true;
            NextWindow();
        }
        return false;
    }

    GmsFile file_;
    std::optional<GmsWindowSource> source_;
    GmsWindow window_{};
    const char* p_ = nullptr; // nullptr: the file has ended
    std::int64_t section_ = -1;
    std::int64_t passed_ = 0; // records of the section walked past
    int numbersLeft_ = 3;     // of the record at p_
    bool inNumber_ = false;   // the number at p_ goes on
    bool toLineEnd_ = false;  // the rest of p_'s line is to be walked past
};

GmsRecordFinder::GmsRecordFinder(const std::string& path) : path_(path) {}

GmsRecordFinder::~GmsRecordFinder() = default;

std::int64_t GmsRecordFinder::Find(const GmsRecordQuery& record) {
    if (record.sectionStart < 0) return -1;
    if (!walk_) walk_ = std::make_unique<Walk>(path_);
    return walk_->Find(record.sectionStart, record.index);
}
