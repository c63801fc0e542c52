#pragma once

#include "Tools/Array2DLarge.h"
#include "Tools/Array3DLarge.h"
#include "Tools/FilePath.h"
#include "Tools/ProgressManager.h"
#include "Type/Result.h"

#include <vector>

namespace Tessarin::Tools {

// Stacks of 16-bit grey slices in TIFF files, one directory per slice. Files are written as baseline grey TIFF of
// 16-bit samples of the stack's own signedness; reading accepts 1 sample of 8 or 16 bits, signed or unsigned, or 3
// or 4 samples of 8 bits averaged to grey. Into a signed stack, unsigned 16-bit samples of other programs keep
// their values when all of them fit and are offset by 32768 otherwise, as are those of the stacks written before
// the files named their PhotometricInterpretation (signed samples stored offset by 32768). Failures are Errors with code -3 whose message begins with the overload's
// number in brackets; long work reports a reset to its slice count, one text per slice and a closing text.

// [1]: a signed stack. [2]: an unsigned stack.
Type::Result SaveGrayScaleTiff(const FilePath& path, const Array3DLarge<short>& stack, ProgressManager* progress);
Type::Result SaveGrayScaleTiff(const FilePath& path, const Array3DLarge<unsigned short>& stack,
                               ProgressManager* progress);

// [1]: the first directory into one image.
Type::Result LoadGrayScaleTiff(const FilePath& path, Array2DLarge<unsigned short>& image);
// [2] signed, [3] unsigned: every directory of one file, or every depth plane of one tiled volume directory.
// asStored (when given) tells whether the signed stack holds another program's unsigned 16-bit values as they are
// stored, which readers before read 32768 lower.
Type::Result LoadGrayScaleTiff(const FilePath& path, Array3DLarge<short>& stack, ProgressManager* progress,
                               bool* asStored = nullptr);
Type::Result LoadGrayScaleTiff(const FilePath& path, Array3DLarge<unsigned short>& stack, ProgressManager* progress);
// [4]: the first directory of each file, one file per slice; the first file sets the size. The stack is empty, or
// of the images' size with at least one slice per file.
Type::Result LoadGrayScaleTiff(const std::vector<FilePath>& paths, Array3DLarge<short>& stack,
                               ProgressManager* progress, bool* asStored = nullptr);

// True when the file opens as a TIFF and holds 2 or more directories.
bool IsMultiDirectoryTiff(const FilePath& path);

}  // namespace Tessarin::Tools
