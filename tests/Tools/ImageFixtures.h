#pragma once

// Small image files made at run time through libjpeg, libpng and libtiff themselves, and readers of what a saved
// file holds, for the tests of the image readers and writers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ImageFixtures {

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Samples row after row, components side by side; colour space 1 grey, 2 RGB, 4 CMYK (libjpeg's J_COLOR_SPACE).
void WriteJpeg(const std::string& path, int width, int height, int components, int colourSpace,
               const std::vector<uint8_t>& samples, int quality = 95);

struct PngFixture {
    int width = 1;
    int height = 1;
    int depth = 8;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;  // each row as stored (packed below 8 bits)
    std::vector<uint8_t> palette;            // red, green, blue per entry
    std::vector<uint8_t> transparency;       // a tRNS chunk when not empty
};
void WritePng(const std::string& path, const PngFixture& fixture);
// The chunk types of a PNG file in order.
std::vector<std::string> PngChunks(const std::string& path);

struct TiffPage {
    int width = 1;
    int height = 1;
    int samples = 1;
    int bits = 8;
    int sampleFormat = 1;
    int photometric = 1;            // PHOTOMETRIC_MINISBLACK; 2 RGB; below 0 no tag, as earlier saves wrote
    int tileWidth = 0;              // tiled when not 0
    int tileLength = 0;
    int imageDepth = 0;             // ImageDepth tag when not 0 (planes of a tiled volume)
    int planar = 1;
    std::vector<uint8_t> bytes;     // rows top first, samples side by side; all planes for a volume
};
// One directory per page.
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages);

// The tags of the first directory of a little-endian TIFF as the file holds them: tag to its first value.
std::map<int, uint32_t> TiffTags(const std::string& path);

}  // namespace ImageFixtures
