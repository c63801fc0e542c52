/*
 * Saves and loads grey-scale stacks as TIFF, moving one slice at a time through the buffer of a
 * TiffStackFile. Stack saves go through SaveStack and single-file stack loads through
 * LoadDirectories, while the load from a list of paths takes the first slice of each file. In each
 * loop the buffer is filled, consumed, and only then replaced by the next slice. Loads into a
 * signed stack end with a step that may shift the values back by 32768, and asStored tells the
 * caller whether it did. Failures return at once and carry the number of the overload that met
 * them.
 */
#include "Tools/GrayScaleTiff.h"

#include "Tools/ImagePixelLimit.h"
#include "Tools/NullProgressManager.h"
#include "Tools/StringUtilities.h"
#include "Tools/TiffStackFile.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <type_traits>

#include <tiffio.h>

namespace Tessarin::Tools {

namespace {

const char* const kSave = "SaveGrayScaleTiff";
const char* const kLoad = "LoadGrayScaleTiff";

// The first %d in each message is the overload number. Failure passes its values straight on to
// the formatter, so their order and types must match the format, with strings given as char
// pointers.
const char* const kCouldNotOpen = "[%d] Could not open TIF file: %s";
const char* const kNoDirectories = "[%d] Number of TIF directories is zero: %s";
const char* const kCouldNotSave = "[%d] Could not save TIF directory %d from buffer: %s";
const char* const kErrorConverting = "[%d] Error converting TIF directory %d: %s";
const char* const kCouldNotLoadFile = "[%d] Could not load TIF file into buffer: %s";
const char* const kCouldNotConvertFile = "[%d] Could not convert TIF file: %s";
const char* const kCouldNotLoadDirectory = "[%d] Could not load TIF directory %d into buffer: %s";
const char* const kDifferentSize = "[%d] TIF file has different size (%d, %d) from previous (%d, %d): %s";
const char* const kErrorConvertingFile = "[%d] Error converting TIF file: %s";
const char* const kSaving = "Saving image %d of %d";
const char* const kLoading = "Loading image %d of %d";
const char* const kDoneSaving = "Done saving image stack.";
const char* const kDoneLoading = "Done loading image stack.";

template <typename... Values>
Type::Result Failure(const char* function, const char* format, Values... values)
{
    return Type::Error().Set("", function, FormatToString(format, values...), -3);
}

ProgressManager& Progress(ProgressManager* progress)
{
    return progress ? *progress : NullProgressManager::GetInstance();
}

// A stack is allocated only within the pixel limit; otherwise, or when the allocation fails, it is left empty and
// the load ends at the first slice it cannot fill.
template <typename T>
void AllocateStack(Array3DLarge<T>& stack, uint32_t width, uint32_t height, uint64_t depth)
{
    // The limit is tested on the wide values first; the casts to int32_t are reached only when it
    // holds.
    if (!FitsImagePixelLimit(width, height, int64_t(depth)) ||
        !stack.Allocate(int32_t(width), int32_t(height), int32_t(depth)))
        stack.FreeMemory();
}

// Every directory or depth plane takes at least one byte of the file, so a count beyond its length is a damaged
// header, refused before slices are made for it.
uint64_t SlicesTheFileCanHold(const FilePath& path)
{
    std::error_code error;
    const uint64_t bytes = std::filesystem::file_size(path.GetFullPath(), error);
    // An unreadable size counts as 0, which refuses the load, because the caller's slice count is
    // at least 1.
    return error ? 0 : bytes;
}

// Slice i of the stack when it exists with the record's size.
template <typename T>
bool FillSlice(const TiffStackFile& file, Array3DLarge<T>& stack, uint32_t i)
{
    // The depth test also catches a stack that AllocateStack left empty, which is where a refused
    // allocation turns into an error.
    return i < uint32_t(stack.GetDepth()) && TiffBufferToSlice(file, stack.GetSlice(int32_t(i)));
}

// An unsigned 16-bit baseline TIFF from another program: its values are read offset by 32768 into a signed
// stack, which keeps every one of them, and moved back when all of them fit the signed range, so that a stack of
// 24 to 2024 opens as 24 to 2024 rather than far below zero. The stacks this library wrote before naming their
// PhotometricInterpretation held signed samples offset by 32768 and keep the offset.
bool HoldsOtherProgramsUnsignedWords(const TiffStackFile& file)
{
    // Sample format 1 is TIFF's unsigned integer. The photometric tag is what sets such files
    // apart from this library's older stacks, which must keep their offset.
    return file.HasPhotometric() && file.GetBitsPerSample() == 16 && file.GetSampleFormat() == 1 &&
           file.GetSamplesPerPixel() == 1;
}

// Whether the offset was taken back.
bool TakeBackUnsignedOffset(Array3DLarge<short>& stack)
{
    // An empty row has no largest element, and reading one would go out of bounds.
    if (stack.GetWidth() <= 0)
        return false;
    short highest = std::numeric_limits<short>::min();
    for (int32_t z = 0; z < stack.GetDepth(); ++z)
        for (int32_t y = 0; y < stack.GetHeight(); ++y) {
            const short* row = stack.GetSlice(z).GetRow(y);
            highest = std::max(highest, *std::max_element(row, row + stack.GetWidth()));
        }
    // A stored value v is held as v - 32768, so 2024 is held as -30744 and anything up to 32767 is
    // negative. A single 40000, held as 7232, does not fit the signed range once moved back, and
    // the whole stack keeps its offset.
    if (highest >= 0)
        return false;
    for (int32_t z = 0; z < stack.GetDepth(); ++z)
        for (int32_t y = 0; y < stack.GetHeight(); ++y) {
            short* row = stack.GetSlice(z).GetRow(y);
            // The sum is made in int, since 32768 does not fit a short. All values are negative
            // here, so the results run from 0 to 32767 and the cast loses nothing.
            for (int32_t x = 0; x < stack.GetWidth(); ++x)
                row[x] = short(int(row[x]) + 32768);
        }
    return true;
}

void TellOffsetTakenBack(bool* asStored, bool taken)
{
    // Callers that do not ask pass null.
    if (asStored != nullptr)
        *asStored = taken;
}

template <typename T>
Type::Result SaveStack(const FilePath& path, const Array3DLarge<T>& stack, ProgressManager& progress, int overload)
{
    const std::string name = path.GetFullPath();
    TiffStackFile file;
    if (!file.OpenForWrite(path, stack.GetSize(), std::is_signed_v<T>))
        return Failure(kSave, kCouldNotOpen, overload, name.c_str());
    if (file.GetNumberOfDirectories() == 0)
        return Failure(kSave, kNoDirectories, overload, name.c_str());
    // A file holds its slices either as separate directories or as planes of one directory, and
    // the larger count covers both.
    const int n = int(Max(file.GetNumberOfDirectories(), file.GetImageDepth()));
    progress.Reset(n);
    for (int i = 0; i < n; ++i) {
        progress.SetStatusText(kSaving, i + 1, n);
        // The outcome of the conversion is looked at only after the write, so when both fail the
        // save error is the one reported.
        const bool converted = SliceToTiffBuffer(stack.GetSlice(i), file);
        if (!file.WriteSlice())
            return Failure(kSave, kCouldNotSave, overload, i, name.c_str());
        if (!converted)
            return Failure(kSave, kErrorConverting, overload, i, name.c_str());
        file.NextWriteDirectory();
    }
    progress.SetStatusText("%s", kDoneSaving);
    return Type::True();
}

template <typename T>
Type::Result LoadDirectories(const FilePath& path, Array3DLarge<T>& stack, ProgressManager& progress, int overload,
                             bool* asStored)
{
    const std::string name = path.GetFullPath();
    TiffStackFile file;
    if (!file.OpenForRead(path))
        return Failure(kLoad, kCouldNotOpen, overload, name.c_str());
    const uint32_t directories = file.GetNumberOfDirectories();
    if (directories == 0)
        return Failure(kLoad, kNoDirectories, overload, name.c_str());
    const uint32_t n = Max(directories, file.GetImageDepth());
    // One directory with an image depth of 40 is a volume: n is 40 and ReadSlice(i) picks the
    // plane. With 40 directories of depth 1, ReadSlice(0) is called each time and
    // NextReadDirectory moves on.
    const bool volume = directories < file.GetImageDepth();
    // A refused size raises no error here; the empty stack makes FillSlice fail at slice 0
    // instead.
    if (n <= SlicesTheFileCanHold(path))
        AllocateStack(stack, file.GetWidth(), file.GetHeight(), n);
    else
        stack.FreeMemory();
    progress.Reset(int32_t(n));
    for (uint32_t i = 0; i < n; ++i) {
        progress.SetStatusText(kLoading, int(i + 1), int(n));
        if (!file.ReadSlice(volume ? int(i) : 0))
            return Failure(kLoad, kCouldNotLoadDirectory, overload, int(i), name.c_str());
        if (!FillSlice(file, stack, i))
            return Failure(kLoad, kErrorConverting, overload, int(i), name.c_str());
        // A directory that cannot be reached is not stood in for by the one before it.
        if (!volume && !file.NextReadDirectory() && i + 1 < n)
            return Failure(kLoad, kCouldNotLoadDirectory, overload, int(i + 1), name.c_str());
    }
    // Only a signed stack carries the offset, and the compile-time test keeps the unsigned
    // instance from calling a function that takes shorts. The shift runs only if the file
    // qualifies, so asStored is true only when values were really changed.
    if constexpr (std::is_same_v<T, short>)
        TellOffsetTakenBack(asStored, HoldsOtherProgramsUnsignedWords(file) && TakeBackUnsignedOffset(stack));
    progress.SetStatusText("%s", kDoneLoading);
    return Type::True();
}

}  // namespace

Type::Result SaveGrayScaleTiff(const FilePath& path, const Array3DLarge<short>& stack, ProgressManager* progress)
{
    return SaveStack(path, stack, Progress(progress), 1);
}

Type::Result SaveGrayScaleTiff(const FilePath& path, const Array3DLarge<unsigned short>& stack,
                               ProgressManager* progress)
{
    return SaveStack(path, stack, Progress(progress), 2);
}

Type::Result LoadGrayScaleTiff(const FilePath& path, Array2DLarge<unsigned short>& image)
{
    const std::string name = path.GetFullPath();
    TiffStackFile file;
    if (!file.OpenForRead(path))
        return Failure(kLoad, kCouldNotOpen, 1, name.c_str());
    // Only the first slice is read, whatever else the file holds.
    if (!file.ReadSlice(0))
        return Failure(kLoad, kCouldNotLoadFile, 1, name.c_str());
    Array2D<unsigned short> view;
    // The order matters: the size is checked before memory is taken, and view can take its rows
    // only from an allocated image. The first step that fails skips the others, and all share one
    // message.
    if (!FitsImagePixelLimit(file.GetWidth(), file.GetHeight()) ||
        !image.Allocate(int32_t(file.GetWidth()), int32_t(file.GetHeight())) || !view.SetRows(image) ||
        !TiffBufferToSlice(file, view))
        return Failure(kLoad, kCouldNotConvertFile, 1, name.c_str());
    return Type::True();
}

Type::Result LoadGrayScaleTiff(const FilePath& path, Array3DLarge<short>& stack, ProgressManager* progress,
                               bool* asStored)
{
    // Clearing the flag first means that a load which fails early still leaves it false.
    TellOffsetTakenBack(asStored, false);
    return LoadDirectories(path, stack, Progress(progress), 2, asStored);
}

Type::Result LoadGrayScaleTiff(const FilePath& path, Array3DLarge<unsigned short>& stack, ProgressManager* progress)
{
    return LoadDirectories(path, stack, Progress(progress), 3, nullptr);
}

Type::Result LoadGrayScaleTiff(const std::vector<FilePath>& paths, Array3DLarge<short>& stack,
                               ProgressManager* progressManager, bool* asStored)
{
    TellOffsetTakenBack(asStored, false);
    ProgressManager& progress = Progress(progressManager);
    const int n = int(paths.size());
    progress.Reset(n);
    // An empty list loads nothing, leaves the stack untouched and succeeds.
    bool otherProgramsWords = n > 0;
    for (int i = 0; i < n; ++i) {
        progress.SetStatusText(kLoading, i + 1, n);
        const std::string name = paths[size_t(i)].GetFullPath();
        TiffStackFile file;
        // A file that opens but whose slice cannot be read gets the same message as one that does
        // not open.
        if (!file.OpenForRead(paths[size_t(i)]) || !file.ReadSlice(0))
            return Failure(kLoad, kCouldNotOpen, 4, name.c_str());
        const int width = int(file.GetWidth());
        const int height = int(file.GetHeight());
        // The first file sets the size of an empty stack, and later files must match it. A stack
        // that arrives already allocated is filled in place, so even the first file must then
        // match its width and height.
        if (stack.GetWidth() != 0 && stack.GetHeight() != 0 && stack.GetDepth() != 0) {
            if (width != stack.GetWidth() || height != stack.GetHeight())
                return Failure(kLoad, kDifferentSize, 4, width, height, stack.GetWidth(), stack.GetHeight(),
                               name.c_str());
        } else {
            AllocateStack(stack, file.GetWidth(), file.GetHeight(), uint64_t(n));
        }
        if (!FillSlice(file, stack, uint32_t(i)))
            return Failure(kLoad, kErrorConvertingFile, 4, name.c_str());
        // The shift applies to the stack as a whole, so every file must qualify; a single one that
        // does not leaves the offset on all slices.
        otherProgramsWords = otherProgramsWords && HoldsOtherProgramsUnsignedWords(file);
    }
    TellOffsetTakenBack(asStored, otherProgramsWords && TakeBackUnsignedOffset(stack));
    progress.SetStatusText("%s", kDoneLoading);
    return Type::True();
}

bool IsMultiDirectoryTiff(const FilePath& path)
{
    TIFF* tiff = TIFFOpen(path.GetFullPath().c_str(), "r");
    if (!tiff)
        return false;
    // This counts directories only, so a volume kept as planes of one directory gives false, as
    // does a file that cannot be opened.
    const bool multiple = TIFFNumberOfDirectories(tiff) >= 2;
    TIFFClose(tiff);
    return multiple;
}

}  // namespace Tessarin::Tools
