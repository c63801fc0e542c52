#pragma once

#include "Tools/Array3DLarge.h"
#include "Tools/FilePath.h"
#include "Tools/ProgressManager.h"
#include "Type/Result.h"

#include <vector>

namespace Tessarin::Tools {

// Colour image files, one per slice and each read by the reader its extension names, into signed 16-bit grey
// slices: a sample is the pixel's red value times 16. The first image sets the size; an empty stack is allocated
// to it, a stack passed in with slices keeps them and is held to it. Failures are Errors with code -3; an empty
// list answers False.
Type::Result LoadImageStackJPG(const std::vector<FilePath>& paths, Array3DLarge<short>& stack,
                               ProgressManager* progress);

}  // namespace Tessarin::Tools
