#pragma once

#include "Platform/Wgl.h"

namespace Platform::Detail {

// Reads version and extensions of the context current on the calling thread.
Platform::GLCapabilities ReadCurrentGLCapabilities();

}  // namespace Platform::Detail
