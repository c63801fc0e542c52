/*
 * Reads a window's pixels from the X server by running xwd and decoding its dump into COLORREF
 * values. Take collects the tool's whole output and passes it to Parse, which checks the header,
 * finds the first row and turns each pixel into a colour with the masks the dump supplies. Only
 * when Take returns true do the size and the pixels belong together; after a false result the
 * picture must not be used.
 */
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace PlatformDisplayTest {

// A window's pixels as the X server has them, taken with the xwd tool (an outside view of what is on screen).
struct XwdImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    // Rows lie one after the other from the top. The coordinates are not checked, so callers
    // compare the size first.
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    static bool Take(unsigned long window, XwdImage& image)
    {
        std::string command = "xwd -silent -id " + std::to_string(window);
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return false;
        std::vector<unsigned char> data;
        unsigned char buffer[65536];
        for (size_t got; (got = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
            data.insert(data.end(), buffer, buffer + got);
        // pclose comes first and in every case, as it waits for the tool to end; the data is
        // parsed only if the tool reported success.
        return pclose(pipe) == 0 && image.Parse(data);
    }

private:
    static uint32_t BigEndian(const std::vector<unsigned char>& data, size_t offset)
    {
        return (uint32_t{data[offset]} << 24) | (uint32_t{data[offset + 1]} << 16) |
               (uint32_t{data[offset + 2]} << 8) | data[offset + 3];
    }
    // Counts the zero bits below the mask: 0x00FF0000 gives 16. An empty mask gives 0 instead of
    // looping for ever.
    static int Shift(uint32_t mask)
    {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    // The header is 25 big-endian words; then the window name, the colour map and the rows.
    bool Parse(const std::vector<unsigned char>& data)
    {
        // 25 words of 4 bytes: below 100 bytes the fields cannot all be read.
        if (data.size() < 100)
            return false;
        auto field = [&](int index) { return BigEndian(data, static_cast<size_t>(index) * 4); };
        uint32_t headerSize = field(0), format = field(2), byteOrder = field(7), bitsPerPixel = field(11);
        uint32_t bytesPerLine = field(12), red = field(14), green = field(15), blue = field(16);
        uint32_t colors = field(19);
        width = static_cast<int>(field(4));
        height = static_cast<int>(field(5));
        // A colour map entry takes 12 bytes, so a header of 120 bytes with 256 colours puts the
        // first row at 120 + 3072 = 3192.
        size_t start = headerSize + static_cast<size_t>(colors) * 12;
        if (format != 2 || bitsPerPixel != 32 || data.size() < start + static_cast<size_t>(bytesPerLine) * height)
            return false;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows are stepped by bytesPerLine, not by width * 4, because a row may be padded.
                size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
                uint32_t value = byteOrder == 0 ? (uint32_t{data[at]} | (uint32_t{data[at + 1]} << 8) |
                                                   (uint32_t{data[at + 2]} << 16) | (uint32_t{data[at + 3]} << 24))
                                                : BigEndian(data, at);
                // With the red mask 0x00FF0000, the value 0x00C81E28 gives 0xC8, which is 200.
                pixels[static_cast<size_t>(y) * width + x] =
                    RGB(static_cast<BYTE>((value & red) >> Shift(red)), static_cast<BYTE>((value & green) >> Shift(green)),
                        static_cast<BYTE>((value & blue) >> Shift(blue)));
            }
        return true;
    }
};

}  // namespace PlatformDisplayTest
