#pragma once
// The GMS format's rules as one pass over the windows of a file (GmsWindows.h), in file
// order. A window ends at a line end, or after a blank inside a long line, so nothing here
// meets a number cut in two but a token longer than a window, which comes in windows of
// its own and is taken in pieces (GmsLongNumber.h); a block or a record may go on in the
// next window, and the parser keeps its place for that between calls. The end of the file
// is one more call, Finish(): there a line read is empty, a number is 0 and a skip does
// nothing.

#include "GmsLoadReport.h"
#include "GmsLongNumber.h"
#include "GmsWindows.h"
#include "Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when the line [begin, end) (its line feed not included) reads as `text`: every CR
// is dropped from a line's text.
bool GmsLineIs(const char* begin, const char* end, std::string_view text);
inline constexpr std::string_view kGmsBlockMarker = "New object";

// What a parser is told of the load and the file.
struct GmsParseSettings {
    GmsLoadReport* report = nullptr;          // filled in when given
    std::int64_t fileSize = 0;                // 0 when unknown; bounds the records a block can hold
    unsigned addressBits = 8 * sizeof(void*); // a block's size must fit in an address this wide
};

class GmsParser {
public:
    // Reads a whole file: each block's frame is appended to `frames` as it completes.
    GmsParser(std::vector<TGLMesh*>& frames, const GmsParseSettings& settings);
    // Reads the one block whose "New object" line starts at `markerOffset`, from the line
    // after it on; see TakeFrame().
    GmsParser(std::int64_t markerOffset, const GmsParseSettings& settings);

    // Parses the next window. True when a single block's reading has ended there.
    // EInOutError for a number that does not convert, EOutOfMemory for arrays that cannot
    // be had; the block's report, if any, is then the report's last.
    bool Parse(const GmsWindow& window);
    // The file ends at `endOffset`: completes the block in progress.
    void Finish(std::int64_t endOffset);

    // A single block's frame and where it ended, once it has.
    std::unique_ptr<TGLMesh> TakeFrame() { return std::move(mesh_); }
    std::int64_t BlockEnd() const { return block_.End; }

    // For a single block whose records are read elsewhere (on several threads): Parse()
    // returns true where its vertex records begin, and AtRecords() tells that it stopped
    // there; the frame's arrays are then sized for the counts, Frame() shows them, and
    // CompleteRecords() ends the block with what the records gave.
    void StopAtRecords() { stopAtRecords_ = true; }
    bool AtRecords() const { return atRecords_; }
    TGLMesh& Frame() { return *mesh_; }
    std::int32_t HeldFaces() const { return heldFaces_; }
    std::int64_t RecordsStart() const { return block_.SectionStart[kGmsVertices]; }
    struct Records {
        float largest;                // of the vertex coordinates, with their sign
        std::int64_t sectionStart[4]; // as in the report
        std::int64_t end;             // past the last record's line
        bool ranIntoNextBlock;        // an ignored line was a "New object" line
    };
    void CompleteRecords(const Records& records);

private:
    enum class Phase { Outside, SeekCounts, Counts, Vertices, Faces, FaceNormals, VertexNormals };
    // A line that a window ended inside (after a blank), and what its end decides.
    enum class Pending { None, Outside, SeekCounts, SkipLine, RestOfRecord, Failing };
    // Whether the text of a line seen in parts, CRs dropped, is still `text`'s beginning.
    struct LineMatch {
        std::size_t matched = 0;
        bool failed = false;
        void Take(const char* begin, const char* end, std::string_view text);
        bool Is(std::string_view text) const { return !failed && matched == text.size(); }
    };
    struct FaceRun { // faces [begin, end) of the block, dropped
        std::int64_t begin, end;
    };

    const char* FindBlock(const char* p, const char* end);
    void CarryLine(Pending what, const char* line, const char* end);
    const char* ResumeLine(const char* p, const char* end);
    void BeginBlock(std::int64_t markerOffset);
    // Reads on in the current block; nullptr when the window ends first.
    const char* ReadNextMesh(const char* p, const char* end);
    bool SeekCounts(const char*& p, const char* end);
    bool SkipLines(const char*& p, const char* end, GmsSection section);
    // storeRun is only called for records of three numbers.
    template <class Value, int count, class Store, class StoreRun = std::nullptr_t>
    bool ReadRecords(const char*& p, const char* end, std::int64_t records, Store store,
                     StoreRun storeRun = nullptr);
    template <class Value> const char* ReadNumber(const char* p, const char* end, Value& value);
    bool AwaitsNumber() const;
    const char* TakeLongNumber(const char* p, const char* end, bool goesOn);
    [[noreturn]] void FailNumber(const char* number, const char* end);
    [[noreturn]] void FailToken(std::int64_t offset, std::string_view text, const char* stop,
                                const char* end);
    void TakeArrays(std::int32_t vertexCount, std::int32_t faceCount, std::int64_t at);
    void DropFaces(std::int64_t begin, std::int64_t end, std::int64_t offset);
    void EndBlock(const char* p);
    std::int64_t OffsetOf(const char* p) const { return windowOffset_ + (p - windowBegin_); }

    std::vector<TGLMesh*>* const frames_; // nullptr: a single block
    GmsLoadReport* const report_;
    const std::int64_t fileSize_;
    const unsigned addressBits_;

    Phase phase_ = Phase::Outside;
    bool atEnd_ = false;           // in Finish(): the file has ended
    int linesToSkip_ = 0;          // before the phase's records
    std::int64_t recordsRead_ = 0; // of the phase
    int numbersTaken_ = 0;         // of a record that goes on in the next window
    float partialReals_[3] = {};
    std::int32_t partialIntegers_[3] = {};
    std::int64_t recordOffset_ = -1; // where that record began

    std::unique_ptr<TGLMesh> mesh_;
    GmsBlockReport block_;
    std::int32_t blocksBegun_ = 0;
    std::vector<FaceRun> dropped_;
    std::size_t droppedRun_ = 0; // the first run not wholly before the face normal being read
    std::int32_t heldFaces_ = 0; // the faces the arrays have room for
    std::int32_t keptFaces_ = 0;
    std::int32_t keptNormals_ = 0;
    float largest_ = 0.0f; // of the vertex coordinates so far, taken with their sign

    const char* windowBegin_ = nullptr;
    std::int64_t windowOffset_ = 0;
    bool midLine_ = false; // the window being parsed ends inside a line
    Pending pending_ = Pending::None;
    std::int64_t pendingStart_ = 0;            // the pending line's first byte
    GmsSection pendingSection_ = kGmsVertices; // of an ignored line
    LineMatch blockMatch_, countsMatch_;
    std::optional<GmsLongNumber> longNumber_; // a number that goes on past the window
    std::int64_t longNumberStart_ = 0;
    std::string longNumberHead_; // its first bytes, for a failure's text
    bool stopAtRecords_ = false;
    bool atRecords_ = false;
};
