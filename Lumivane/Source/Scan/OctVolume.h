#pragma once

#include "Tellarion/ImageStackInfo.h"
#include "Tools/Array3DLarge.h"
#include "Tools/FilePath.h"
#include "Type/Result.h"

#include <string>

namespace Tessarin::Tools {
class ProgressManager;
}

// An ".oct" file of a rectangular scan into the volume: one line of a frame per x, its samples along y, the frames
// along z, each sample shifted right by one bit (0 to 32767). The spacing in millimetres and the file list (the
// path alone) go into info. Failures are Errors with code -3 naming the file. A file that ends before its last
// frame opens with the frames it lacks 0, and notice (when given) receives one sentence naming them; a file that
// holds no whole frame is refused.
Tessarin::Type::Result LoadOct(Tessarin::Tools::Array3DLarge<short>& volume, const Tessarin::Tools::FilePath& path,
                               Tessarin::Tellarion::ImageStackInfo& info, Tessarin::Tools::ProgressManager* progress,
                               std::string* notice = nullptr);
