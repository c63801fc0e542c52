#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// The most pixels (width x height, or width x height x depth for a stack) that a reader of images allocates for
// one header, process-wide. Sizes are taken from files before anything is allocated, so a hostile header is refused
// instead of asking for memory it never fills. The default is the element limit of the arrays (2^31 - 1).
int64_t GetImagePixelLimit();
// Returns the previous limit; values below 1 are taken as 1.
int64_t SetImagePixelLimit(int64_t pixels);

// Lowers the limit for the calling thread while it lives, never raising it: for a reader of pictures that are
// known to be small (logos, icons), so that a damaged file cannot make it ask for the process-wide amount.
class ThreadImagePixelLimit {
public:
    explicit ThreadImagePixelLimit(int64_t pixels);
    ThreadImagePixelLimit(const ThreadImagePixelLimit&) = delete;
    ThreadImagePixelLimit& operator=(const ThreadImagePixelLimit&) = delete;
    ~ThreadImagePixelLimit();

private:
    int64_t m_previous;
};

// True when every size is at least 0 and their product, taken in 64 bits, is within the limit (and within the
// calling thread's own, when it set one).
bool FitsImagePixelLimit(int64_t width, int64_t height, int64_t depth = 1);

}  // namespace Tessarin::Tools
