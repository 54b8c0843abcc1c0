#pragma once
// Where records begin, for tools that point at a few records among millions (gms check's
// warnings): the records are walked as the parser reads them, without converting their
// numbers, through windows that cut long lines and tokens, so that a file of any line
// length costs a fixed buffer.

#include <cstdint>
#include <memory>
#include <string>

// Where record `index` of a section begins (its first number), read as the parser reads
// records from `sectionStart`, where the load report says the section's records begin.
struct GmsRecordQuery {
    std::int64_t sectionStart;
    std::int64_t index;
};
// Finds records in a file without converting their numbers, for tools that point at a few
// records among millions: records asked for in file order are found in one pass over it,
// each going on from the one before.
class GmsRecordFinder {
public:
    explicit GmsRecordFinder(const std::string& path);
    ~GmsRecordFinder();
    GmsRecordFinder(const GmsRecordFinder&) = delete;
    GmsRecordFinder& operator=(const GmsRecordFinder&) = delete;

    // The record's offset; -1 for a record the file ends before (or a section that has no
    // start). EInOutError when the file cannot be opened.
    std::int64_t Find(const GmsRecordQuery& record);

private:
    class Walk;
    std::string path_;
    std::unique_ptr<Walk> walk_; // opened at the first record that has a section
};
