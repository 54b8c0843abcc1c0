#include "GmsParser.h"

#include "Errors.h"
#include "GmsNumbers.h"
#include "GmsRecordLine.h"
#include "MeshMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

constexpr std::string_view kCountsMarker = "numverts numfaces";

// The end of the line at p: its line feed, or the window's end for the file's last line.
const char* LineEnd(const char* p, const char* end) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return lf ? static_cast<const char*>(lf) : end;
}

const char* NextLine(const char* p, const char* end) {
    const char* e = LineEnd(p, end);
    return e == end ? end : e + 1;
}

// After a record's last number, the rest of its line is skipped unread.
[[gnu::always_inline]] inline const char* PastLineEnd(const char* p, const char* end) {
    if (*p == '\n') return p + 1;
    if (p[0] == '\r' && p[1] == '\n') return p + 2;
    return NextLine(p, end);
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p != end && static_cast<unsigned char>(*p) <= ' ')
        ++p;
    return p;
}

// A number failed on a line that goes on in the next window, where its end is found.
struct FailureLineGoesOn {};

// Record lines read at a time by ReadRealLines and ReadIntegerLines: enough to pay for the
// call, few enough for the stack.
constexpr int kLineBatch = 64;

} // namespace

bool GmsLineIs(const char* begin, const char* end, std::string_view text) {
    std::size_t matched = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p == '\r') continue;
        if (matched == text.size() || *p != text[matched]) return false;
        ++matched;
    }
    return matched == text.size();
}

GmsParser::GmsParser(std::vector<TGLMesh*>& frames, const GmsParseSettings& settings)
    : frames_(&frames), report_(settings.report), fileSize_(settings.fileSize),
      addressBits_(settings.addressBits) {}

GmsParser::GmsParser(std::int64_t markerOffset, const GmsParseSettings& settings)
    : frames_(nullptr), report_(settings.report), fileSize_(settings.fileSize),
      addressBits_(settings.addressBits) {
    BeginBlock(markerOffset);
}

void GmsParser::LineMatch::Take(const char* begin, const char* end, std::string_view text) {
    for (const char* p = begin; p != end && !failed; ++p) {
        if (*p == '\r') continue;
        if (matched == text.size() || *p != text[matched])
            failed = true;
        else
            ++matched;
    }
}

bool GmsParser::Parse(const GmsWindow& window) {
    windowBegin_ = window.begin;
    windowOffset_ = window.offset;
    midLine_ = window.midLine;
    const char* p = window.begin;
    try {
        // A token longer than a window is a number where one is due, taken in pieces;
        // elsewhere its pieces are a line's text like any other.
        if ((longNumber_ || (window.midToken && AwaitsNumber())) &&
            !(p = TakeLongNumber(p, window.end, window.midToken)))
            return false;
        if (pending_ != Pending::None && !(p = ResumeLine(p, window.end))) return false;
        for (;;) {
            if (phase_ == Phase::Outside && !(p = FindBlock(p, window.end))) return false;
            if (!(p = ReadNextMesh(p, window.end))) return false;
            if (!frames_) return true;
        }
    } catch (const FailureLineGoesOn&) {
        return false;
    } catch (...) {
        if (report_ && phase_ != Phase::Outside) report_->Blocks.push_back(block_);
        throw;
    }
}

// The line at `line` goes on in the next window: what it is is known at its end.
void GmsParser::CarryLine(Pending what, const char* line, const char* end) {
    pending_ = what;
    pendingStart_ = OffsetOf(line);
    blockMatch_ = countsMatch_ = LineMatch{};
    blockMatch_.Take(line, end, kGmsBlockMarker);
    countsMatch_.Take(line, end, kCountsMarker);
}

// The rest of a line begun in an earlier window; nullptr while it goes on past this one.
const char* GmsParser::ResumeLine(const char* p, const char* end) {
    const char* e = LineEnd(p, end);
    blockMatch_.Take(p, e, kGmsBlockMarker);
    countsMatch_.Take(p, e, kCountsMarker);
    if (e == end && midLine_) return nullptr;
    const char* next = e == end ? end : e + 1;
    const bool marker = blockMatch_.Is(kGmsBlockMarker);
    switch (std::exchange(pending_, Pending::None)) {
    case Pending::Outside:
        if (marker) BeginBlock(pendingStart_);
        break;
    case Pending::SeekCounts:
        if (countsMatch_.Is(kCountsMarker)) {
            block_.CountsLine = pendingStart_;
            phase_ = Phase::Counts;
        } else if (report_ && marker) {
            block_.RanIntoNextBlock = true;
        }
        break;
    case Pending::SkipLine:
        if (report_ && marker) block_.RanIntoNextBlock = true;
        if (--linesToSkip_ == 0) block_.SectionStart[pendingSection_] = OffsetOf(next);
        break;
    case Pending::Failing:
        block_.End = OffsetOf(next);
        throw EInOutError("Invalid numeric input");
    case Pending::RestOfRecord:
    case Pending::None:
        break;
    }
    return next;
}

void GmsParser::Finish(std::int64_t endOffset) {
    atEnd_ = true;
    static const char kNothing[1] = {'\0'};
    Parse({kNothing, kNothing, endOffset});
}

// Outside a block every line is looked at for the one that opens the next.
const char* GmsParser::FindBlock(const char* p, const char* end) {
    while (p != end) {
        const char* e = LineEnd(p, end);
        if (e == end && midLine_) {
            CarryLine(Pending::Outside, p, e);
            return nullptr;
        }
        if (GmsLineIs(p, e, kGmsBlockMarker)) {
            BeginBlock(OffsetOf(p));
            return e == end ? end : e + 1;
        }
        p = e == end ? end : e + 1;
    }
    return nullptr;
}

void GmsParser::BeginBlock(std::int64_t markerOffset) {
    mesh_ = std::make_unique<TGLMesh>();
    block_ = GmsBlockReport{};
    block_.Start = markerOffset;
    dropped_.clear();
    droppedRun_ = 0;
    keptFaces_ = keptNormals_ = 0;
    largest_ = 0.0f;
    recordsRead_ = 0;
    numbersTaken_ = 0;
    phase_ = Phase::SeekCounts;
}

// The block's rows in order; each phase goes on where the last window left it.
const char* GmsParser::ReadNextMesh(const char* p, const char* end) {
    TGLMesh& mesh = *mesh_;
    switch (phase_) {
    case Phase::Outside:
        return p;
    case Phase::SeekCounts:
        if (!SeekCounts(p, end)) return nullptr;
        phase_ = Phase::Counts;
        [[fallthrough]];
    case Phase::Counts: {
        // Kept in the report's block: the rest of the counts line may be in a later window.
        const auto store = [this](std::int64_t, const std::int32_t* v, const char* first) {
            block_.VertexCount = v[0];
            block_.FaceCount = v[1];
            block_.CountsOffset = first ? OffsetOf(first) : recordOffset_;
        };
        if (!ReadRecords<std::int32_t, 2>(p, end, 1, store)) return nullptr;
        TakeArrays(block_.VertexCount, block_.FaceCount, OffsetOf(p));
        phase_ = Phase::Vertices;
        linesToSkip_ = 1;
        recordsRead_ = 0;
    }
        [[fallthrough]];
    case Phase::Vertices: {
        float largest = largest_;
        TVertex* const into = mesh.Vertices;
        const auto store = [into, &largest](std::int64_t i, const float* v, const char*) {
            into[i] = {v[0], v[1], v[2]};
            for (int k = 0; k < 3; ++k)
                if (v[k] > largest) largest = v[k];
        };
        const auto storeRun = [into, &largest](std::int64_t i, const float* v, int n) {
            std::memcpy(into + i, v, sizeof(TVertex) * static_cast<std::size_t>(n));
            float top = largest;
            for (int k = 0; k < 3 * n; ++k)
                top = v[k] > top ? v[k] : top;
            largest = top;
        };
        // Vertices the file does not give stay 0 and cannot raise the largest coordinate.
        if (stopAtRecords_ && linesToSkip_ > 0) {
            if (!SkipLines(p, end, kGmsVertices)) return nullptr;
            atRecords_ = !block_.Truncated;
            if (atRecords_) return p;
        }
        const bool done = SkipLines(p, end, kGmsVertices) &&
                          ReadRecords<float, 3>(p, end, mesh.HeldVertices, store, storeRun);
        largest_ = largest;
        if (!done) return nullptr;
        block_.RecordsRead[kGmsVertices] = recordsRead_;
        phase_ = Phase::Faces;
        linesToSkip_ = 2;
        recordsRead_ = 0;
    }
        [[fallthrough]];
    case Phase::Faces: {
        // A face with a corner outside 1 .. VertexCount cannot be drawn from this frame's
        // arrays: it is dropped, and its face normal with it.
        const auto vertexCount = static_cast<std::uint32_t>(mesh.HeldVertices);
        const auto inside = [vertexCount](std::int32_t n) {
            return static_cast<std::uint32_t>(n) - 1 < vertexCount;
        };
        TFace* const into = mesh.Faces;
        std::int32_t kept = keptFaces_;
        const auto store = [&](std::int64_t i, const std::int32_t* c, const char* first) {
            if (inside(c[0]) && inside(c[1]) && inside(c[2]))
                into[kept++] = {c[0] - 1, c[1] - 1, c[2] - 1};
            else
                DropFaces(i, i + 1, first ? OffsetOf(first) : recordOffset_);
        };
        // The lines read many at a time hold only corners inside the frame.
        const auto storeRun = [&](std::int64_t, const std::int32_t* c, int n) {
            TFace* const to = into + kept;
            for (int k = 0; k < n; ++k)
                to[k] = {c[3 * k] - 1, c[3 * k + 1] - 1, c[3 * k + 2] - 1};
            kept += n;
        };
        const bool done = SkipLines(p, end, kGmsFaces) &&
                          ReadRecords<std::int32_t, 3>(p, end, heldFaces_, store, storeRun);
        keptFaces_ = kept;
        if (!done) return nullptr;
        block_.RecordsRead[kGmsFaces] = recordsRead_;
        // Past the end of the file every corner reads as 0: all the remaining faces go.
        if (recordsRead_ < mesh.FaceCount) DropFaces(recordsRead_, mesh.FaceCount, -1);
        phase_ = Phase::FaceNormals;
        linesToSkip_ = 2;
        recordsRead_ = 0;
    }
        [[fallthrough]];
    case Phase::FaceNormals: {
        // Read for every face of the file, kept for the faces kept.
        TVertex* const into = mesh.FaceNormals;
        const std::vector<FaceRun>& dropped = dropped_;
        std::size_t run = droppedRun_;
        std::int32_t kept = keptNormals_;
        const auto store = [&](std::int64_t i, const float* v, const char*) {
            while (run < dropped.size() && dropped[run].end <= i)
                ++run;
            if (run < dropped.size() && dropped[run].begin <= i) return;
            into[kept++] = {v[0], v[1], v[2]};
        };
        const auto storeRun = [&](std::int64_t i, const float* v, int n) {
            while (run < dropped.size() && dropped[run].end <= i)
                ++run;
            if (run < dropped.size() && dropped[run].begin < i + n) {
                for (int k = 0; k < n; ++k)
                    store(i + k, v + 3 * k, nullptr);
                return;
            }
            std::memcpy(into + kept, v, sizeof(TVertex) * static_cast<std::size_t>(n));
            kept += n;
        };
        const bool done = SkipLines(p, end, kGmsFaceNormals) &&
                          ReadRecords<float, 3>(p, end, heldFaces_, store, storeRun);
        droppedRun_ = run;
        keptNormals_ = kept;
        if (!done) return nullptr;
        block_.RecordsRead[kGmsFaceNormals] = recordsRead_;
        phase_ = Phase::VertexNormals;
        linesToSkip_ = 2;
        recordsRead_ = 0;
    }
        [[fallthrough]];
    case Phase::VertexNormals: {
        TVertex* const into = mesh.VertexNormals;
        const auto store = [into](std::int64_t i, const float* v, const char*) {
            into[i] = {v[0], v[1], v[2]};
        };
        const auto storeRun = [into](std::int64_t i, const float* v, int n) {
            std::memcpy(into + i, v, sizeof(TVertex) * static_cast<std::size_t>(n));
        };
        if (!SkipLines(p, end, kGmsVertexNormals) ||
            !ReadRecords<float, 3>(p, end, mesh.HeldVertices, store, storeRun))
            return nullptr;
        block_.RecordsRead[kGmsVertexNormals] = recordsRead_;
    }
    }
    EndBlock(p);
    return p;
}

// Lines up to and including "numverts numfaces"; the search goes on through any line,
// another "New object" included. The marker test comes before the end test.
bool GmsParser::SeekCounts(const char*& p, const char* end) {
    while (p != end) {
        const char* e = LineEnd(p, end);
        if (e == end && midLine_) {
            CarryLine(Pending::SeekCounts, p, e);
            p = end;
            return false;
        }
        const char* line = p;
        p = e == end ? end : e + 1;
        if (GmsLineIs(line, e, kCountsMarker)) {
            block_.CountsLine = OffsetOf(line);
            return true;
        }
        if (report_ && GmsLineIs(line, e, kGmsBlockMarker)) block_.RanIntoNextBlock = true;
    }
    if (atEnd_) block_.Truncated = true;
    return atEnd_;
}

// Ignored lines count as whole lines, whatever they hold. The section's records begin
// after them.
bool GmsParser::SkipLines(const char*& p, const char* end, GmsSection section) {
    if (linesToSkip_ == 0) return true;
    for (; linesToSkip_ > 0; --linesToSkip_) {
        if (p == end) {
            if (!atEnd_) return false;
            block_.Truncated = true;
            linesToSkip_ = 0;
            block_.SectionStart[section] = -1;
            return true;
        }
        const char* e = LineEnd(p, end);
        if (e == end && midLine_) {
            pendingSection_ = section;
            CarryLine(Pending::SkipLine, p, e);
            p = end;
            return false;
        }
        if (report_ && GmsLineIs(p, e, kGmsBlockMarker)) block_.RanIntoNextBlock = true;
        p = e == end ? end : e + 1;
    }
    block_.SectionStart[section] = OffsetOf(p);
    return true;
}

// Reads records of `count` numbers until `records` of the phase are read, handing each to
// store(index, values, first byte or nullptr when it began in an earlier window), and the
// records of three numbers read many at a time to storeRun(index of the first, values,
// count), which stores them as store() would one by one. False when
// the window ends first; a record cut there is kept for the next window. At the end of the
// file a record's missing numbers are 0, and the records after it are left unread: they
// would all be 0 (recordsRead_ tells how many the file gave).
template <class Value, int count, class Store, class StoreRun>
bool GmsParser::ReadRecords(const char*& p, const char* end, std::int64_t records, Store store,
                            StoreRun storeRun) {
    Value* const partial = [this] {
        if constexpr (std::is_same_v<Value, float>)
            return partialReals_;
        else
            return partialIntegers_;
    }();
    std::int64_t i = recordsRead_;
    // Where the window ends inside or before the record i, of which `taken` numbers are in
    // `partial`.
    const auto windowEnded = [&](const char* q, int taken, const char* first) {
        p = q;
        if (!atEnd_) {
            if (taken > 0 && first) recordOffset_ = OffsetOf(first);
            numbersTaken_ = taken;
            recordsRead_ = i;
            return false;
        }
        block_.Truncated = true;
        if (taken > 0) {
            for (int k = taken; k < count; ++k)
                partial[k] = Value{};
            store(i, partial, first);
            ++i;
        }
        numbersTaken_ = 0;
        recordsRead_ = i;
        return true;
    };

    // After a record's last number in a window inside a line: the rest of the line is
    // skipped in the windows that follow.
    const auto restGoesOn = [&](const char* q, std::int64_t read) {
        p = q;
        recordsRead_ = read;
        pending_ = Pending::RestOfRecord;
        return false;
    };

    const char* q = p;
    // A record begun in an earlier window goes on.
    if (numbersTaken_ > 0) {
        for (int k = numbersTaken_; k < count; ++k) {
            q = SkipBlanks(q, end);
            if (q == end) return windowEnded(q, k, nullptr);
            q = ReadNumber(q, end, partial[k]);
        }
        q = PastLineEnd(q, end);
        store(i, partial, nullptr);
        ++i;
        numbersTaken_ = 0;
        if (midLine_) return restGoesOn(q, i);
    }
    Value v[count] = {};
    for (; i < records; ++i) {
        if constexpr (count == 3) {
            // The usual lines many at a time; the general path below takes the first of
            // any other form, and every face with a corner the frame does not hold.
            for (;;) {
                Value batch[3 * kLineBatch];
                const auto most = static_cast<int>(std::min<std::int64_t>(kLineBatch, records - i));
                int read;
                if constexpr (std::is_same_v<Value, float>)
                    read = ReadRealLines(q, windowBegin_, end, batch, most);
                else
                    read = ReadIntegerLines(q, windowBegin_, end, batch, most, mesh_->HeldVertices);
                // Neither a real's store nor a face's that keeps it takes an offset.
                if (read > 0) storeRun(i, batch, read);
                i += read;
                if (read < most) break;
                if (i == records) {
                    recordsRead_ = i;
                    p = q;
                    return true;
                }
            }
        }
        const char* first = nullptr;
        // Unrolled, the numbers of a record are straight code: no loop branch to predict.
#pragma GCC unroll 3
        for (int k = 0; k < count; ++k) {
            q = SkipBlanks(q, end);
            if (q == end) {
                // The whole record, so that every index into v is a constant and v stays in
                // registers; the numbers from k on are read again in the next window.
                for (int n = 0; n < count; ++n)
                    partial[n] = v[n];
                return windowEnded(q, k, first);
            }
            if (k == 0) first = q;
            q = ReadNumber(q, end, v[k]);
        }
        q = PastLineEnd(q, end);
        store(i, v, first);
        // A window inside a line holds no line end: the rest of the line is in the next.
        if (midLine_) return restGoesOn(q, i + 1);
    }
    recordsRead_ = i;
    p = q;
    return true;
}

// One number at p, which is not blank; the byte after it must be.
template <class Value>
[[gnu::always_inline]] inline const char* GmsParser::ReadNumber(const char* p, const char* end,
                                                                Value& value) {
    NumberScan scan;
    if constexpr (std::is_same_v<Value, float>)
        scan = ScanGmsReal(p, end, value);
    else
        scan = ScanGmsInteger(p, end, value);
    if (!scan.valid || static_cast<unsigned char>(*scan.stop) > ' ') FailNumber(p, end);
    return scan.stop;
}

namespace {

// A failing token's text is shown whole up to this many bytes; a longer one by as many
// (no character cut in two) and "...".
constexpr std::size_t kShownFailureBytes = 64;

std::string FailureTextOf(std::string_view token) {
    if (token.size() <= kShownFailureBytes) return std::string(token);
    std::size_t cut = kShownFailureBytes;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(token.substr(0, cut)) + "...";
}

} // namespace

// Whether the window ended inside or before a record, its section's ignored lines behind.
bool GmsParser::AwaitsNumber() const {
    return pending_ == Pending::None &&
           (phase_ == Phase::Counts || (phase_ > Phase::Counts && linesToSkip_ == 0));
}

// A number longer than a window, from its piece at p on; nullptr while it goes on past the
// window. Once whole it is the next number of the record that the window ended in or before.
const char* GmsParser::TakeLongNumber(const char* p, const char* end, bool goesOn) {
    const bool integer = phase_ == Phase::Counts || phase_ == Phase::Faces;
    if (!longNumber_) {
        longNumber_.emplace(integer ? GmsLongNumber::Form::Integer : GmsLongNumber::Form::Real);
        longNumberStart_ = OffsetOf(p);
        longNumberHead_.clear();
    }
    const char* stop = longNumber_->Take(p, end);
    longNumberHead_.append(p, std::min(static_cast<std::size_t>(stop - p),
                                       kShownFailureBytes + 1 - longNumberHead_.size()));
    if (stop == end && goesOn) return nullptr;
    const int k = numbersTaken_;
    const bool valid =
        integer ? longNumber_->Integer(partialIntegers_[k]) : longNumber_->Real(partialReals_[k]);
    longNumber_.reset();
    if (!valid) FailToken(longNumberStart_, longNumberHead_, stop, end);
    if (k == 0) recordOffset_ = longNumberStart_;
    numbersTaken_ = k + 1;
    return stop;
}

// A bad number fails its record once the record's line has been read through its end.
void GmsParser::FailNumber(const char* number, const char* end) {
    const char* stop = FirstGmsBlank(number, end);
    FailToken(OffsetOf(number), {number, static_cast<std::size_t>(stop - number)}, stop, end);
}

void GmsParser::FailToken(std::int64_t offset, std::string_view text, const char* stop,
                          const char* end) {
    if (report_) {
        report_->FailureOffset = offset;
        report_->FailureText = FailureTextOf(text);
    }
    if (midLine_) {
        pending_ = Pending::Failing;
        throw FailureLineGoesOn{};
    }
    block_.End = OffsetOf(NextLine(stop, end));
    throw EInOutError("Invalid numeric input");
}

// Vertices, VertexNormals, Faces and FaceNormals, in that order, in one zero-filled block;
// a count of 0 or less gives no array.
void GmsParser::TakeArrays(std::int32_t vertexCount, std::int32_t faceCount, std::int64_t at) {
    TGLMesh& mesh = *mesh_;
    mesh.VertexCount = block_.VertexCount = vertexCount;
    mesh.FaceCount = block_.FaceCount = faceCount;
    block_.End = at;
    // A record takes at least 5 bytes of the file, 6 but for the last, so the rest of a file
    // of known size bounds the records of each section: a count that claims more is not
    // given memory it could never fill.
    std::int64_t most = std::numeric_limits<std::int32_t>::max();
    if (fileSize_ > 0) most = std::min(most, std::max<std::int64_t>(fileSize_ - at, 0) / 5 + 1);
    mesh.HeldVertices =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::max(vertexCount, 0), most));
    heldFaces_ = static_cast<std::int32_t>(std::min<std::int64_t>(std::max(faceCount, 0), most));
    std::size_t bytes;
    if (!FrameBlockBytes(mesh.HeldVertices, heldFaces_, addressBits_, bytes)) throw EOutOfMemory();
    // A record takes 6 bytes or more: a file of at least half the block's size can fill it.
    mesh.Block = AllocateBlock(bytes);
    mesh.BlockBytes = bytes;
    char* next = static_cast<char*>(mesh.Block);
    const auto carve = [&next](std::int32_t n) {
        void* array = n > 0 ? next : nullptr;
        next += n > 0 ? static_cast<std::size_t>(n) * sizeof(TVertex) : 0;
        return array;
    };
    mesh.Vertices = static_cast<TVertex*>(carve(mesh.HeldVertices));
    mesh.VertexNormals = static_cast<TVertex*>(carve(mesh.HeldVertices));
    mesh.Faces = static_cast<TFace*>(carve(heldFaces_));
    mesh.FaceNormals = static_cast<TVertex*>(carve(heldFaces_));
}

void GmsParser::DropFaces(std::int64_t begin, std::int64_t end, std::int64_t offset) {
    if (!dropped_.empty() && dropped_.back().end == begin)
        dropped_.back().end = end;
    else
        dropped_.push_back({begin, end});
    if (report_)
        report_->DroppedFaces.push_back({blocksBegun_, static_cast<std::int32_t>(begin), offset,
                                         static_cast<std::int32_t>(end - begin)});
}

void GmsParser::CompleteRecords(const Records& records) {
    largest_ = records.largest;
    keptFaces_ = heldFaces_;
    for (int s = 0; s < 4; ++s)
        block_.SectionStart[s] = records.sectionStart[s];
    block_.RecordsRead[kGmsVertices] = block_.RecordsRead[kGmsVertexNormals] = mesh_->HeldVertices;
    block_.RecordsRead[kGmsFaces] = block_.RecordsRead[kGmsFaceNormals] = heldFaces_;
    block_.RanIntoNextBlock = block_.RanIntoNextBlock || records.ranIntoNextBlock;
    windowBegin_ = nullptr;
    windowOffset_ = records.end;
    EndBlock(nullptr);
}

// 1 / the largest coordinate; infinite when none is above 0. The frame is appended only
// here, so a block whose reading fails is never a frame.
void GmsParser::EndBlock(const char* p) {
    TGLMesh& mesh = *mesh_;
    mesh.Extent = largest_ > 0.0f ? 1.0f / largest_ : std::numeric_limits<float>::infinity();
    if (mesh.FaceCount > 0) mesh.FaceCount = keptFaces_;
    block_.End = OffsetOf(p);
    if (frames_) {
        frames_->push_back(mesh_.get());
        mesh_.release();
    }
    // From here on a failure (of the report itself) belongs to no block.
    phase_ = Phase::Outside;
    ++blocksBegun_;
    if (report_) report_->Blocks.push_back(block_);
}
