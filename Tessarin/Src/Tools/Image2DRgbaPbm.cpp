// The PBM operations of Image2DRgba. The files are raw portable pixmaps ("P6", a text header, then 8-bit red,
// green and blue samples); both directions work on a whole-file copy in memory.
#include "Tools/File.h"
#include "Tools/Image2DRgba.h"
#include "Tools/ImagePixelLimit.h"
#include "Tools/MemoryFile.h"
#include "Tools/StringUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Tessarin::Tools {

namespace {

const char* const kFormatLine = "P6";
const char* const kCommentLine = "# Created by Quorvalen Tessarin(TM)";

// atoi's reading (leading white space, a sign, then digits up to the first other character, nothing read as 0)
// without its undefined overflow: a value outside 32 bits refuses the header.
bool ReadHeaderNumber(const std::string& text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    int64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = int32_t(signedValue);
    return true;
}

bool CopyFileToMemory(const FilePath& path, MemoryFile& memory)
{
    File file;
    if (!file.OpenForRead(path))
        return false;
    if (!file.ReadIntoBuffer(memory, file.GetLength()))
        return false;
    return memory.Rewind();
}

// Comment lines start with '#'; an empty line also ends them. The stream is left at the first line after them.
bool SkipComments(IFile& file)
{
    std::string line;
    for (;;) {
        const int64_t start = file.Tell();
        if (!file.ReadLine(line))
            return false;
        if (line.empty() || line[0] != '#')
            return file.SeekTo(start);
    }
}

// Width and height are words; the rest of that line is the maximum sample value, which changes nothing: samples are
// single bytes whatever it says.
bool ReadSize(IFile& file, int32_t& width, int32_t& height)
{
    std::string widthWord;
    std::string heightWord;
    std::string maximumLine;
    int32_t maximum = 0;
    return file.ReadWord(widthWord) && file.ReadWord(heightWord) && file.ReadLine(maximumLine) &&
           ReadHeaderNumber(widthWord, width) && ReadHeaderNumber(heightWord, height) &&
           ReadHeaderNumber(maximumLine, maximum);
}

// Fills the pixels in order from the bytes there are; false when they run out first, the pixels read kept. The
// row buffer is no larger than the bytes the file holds.
bool ReadPixels(IFile& file, Image2DRgba& image)
{
    const size_t rowBytes = size_t(image.GetWidth()) * 3;
    std::vector<uint8_t> row(size_t(std::min<uint64_t>(rowBytes, file.GetBytesLeft())));
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        const size_t bytes = size_t(std::min<uint64_t>(rowBytes, file.GetBytesLeft()));
        if (bytes > 0 && !file.ReadUCharArray(row.data(), bytes))
            return false;
        Image2DRgba::Pixel* out = image.GetRow(y);
        for (size_t x = 0; x + 2 < bytes; x += 3)
            out[x / 3] = Image2DRgba::Pixel(row[x], row[x + 1], row[x + 2], 255);
        if (bytes < rowBytes)
            return false;
    }
    return true;
}

}  // namespace

bool Image2DRgba::LoadPBM(const FilePath& path)
{
    MemoryFile memory;
    if (!memory.OpenForReadWrite("Image2DRgba::LoadPBM") || !CopyFileToMemory(path, memory))
        return false;
    std::string line;
    if (!memory.ReadLine(line) || !EqualsIgnoreCase(line, kFormatLine) || !SkipComments(memory))
        return false;
    int32_t width = 0;
    int32_t height = 0;
    if (!ReadSize(memory, width, height))
        return false;
    // A picture without pixels is refused: it would be read as a success that holds nothing.
    if (width <= 0 || height <= 0 || !FitsImagePixelLimit(width, height) || !Allocate(width, height))
        return false;
    return ReadPixels(memory, *this);
}

bool Image2DRgba::SavePBM(const FilePath& path)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    MemoryFile memory;
    if (!memory.OpenForReadWrite("Image2DRgba::SavePBM"))
        return false;
    bool ok = memory.WriteLine(kFormatLine, "format") && memory.WriteLine(kCommentLine, "comment") &&
              memory.WriteLine(FormatToString("%d %d 255", width, height), "size");
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int32_t y = 0; ok && y < height; ++y) {
        const Pixel* in = GetRow(y);
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3] = in[x].red;
            row[size_t(x) * 3 + 1] = in[x].green;
            row[size_t(x) * 3 + 2] = in[x].blue;
        }
        ok = memory.WriteBytes(row.data(), row.size());
    }
    if (!ok)
        return false;
    File file;
    return file.OpenForWrite(path) && file.WriteFrom(memory) && file.Close();
}

}  // namespace Tessarin::Tools
