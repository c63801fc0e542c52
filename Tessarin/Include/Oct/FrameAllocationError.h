#pragma once

#include <new>

// The out-of-memory exception of the frame code: a std::bad_alloc that says where memory ran out. Sizes that are
// negative or do not fit in memory are reported the same way, so that no frame is ever left with a short buffer.
class FrameAllocationError : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Allocation failed during frame initialization."; }
};
