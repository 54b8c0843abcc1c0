#pragma once
// Where the import's frames go as they are made, so the import child can send each while
// it makes the next. Frames are numbered from 0 and may come from any thread in any order;
// each is turned to our axes but not yet stood on the floor (StandFrames, which needs
// them all, does that once they have come).

#include "MeshFrame.h"

#include <cstddef>

class FrameSink {
public:
    virtual void Put(std::size_t index, MeshFrame&& frame) = 0;

protected:
    ~FrameSink() = default;
};
