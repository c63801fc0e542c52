#pragma once

#include <vector>

namespace Platform::Detail {

// The colour buffer of the calling thread's current surface as blue, green, red, alpha bytes, rows from the
// bottom. The pack state and the read framebuffer of the caller are left as they were.
// The buffer is the calling thread's own and is reused by its next call.
const std::vector<unsigned char>& ReadCurrentFrame(int width, int height);

}  // namespace Platform::Detail
