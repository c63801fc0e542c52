/*
 * Builds a small scan in memory from the fields of one struct and saves it to a path. Tests change
 * the fields before calling Write, which fills a new ring on each call.
 */
#pragma once

// OCT frame files of a rectangular scan made through the frame ring and its loader, for the tests of the scan's
// OCT volumes.
#include "Oct/FrameLoader.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OctFixtures {

struct OctFixture {
    int32_t lines = 3;
    int32_t samples = 4;
    int32_t frames = 2;
    int32_t scanType = 1;
    double xmin = -1.0, xmax = 2.0, ymin = 0.5, ymax = 4.5, elevation = 6.0;
    // Samples differ while lines is at most 10 and samples at most 50, so a swapped index shows;
    // sums past 65535 wrap.
    std::function<uint16_t(int32_t frame, int32_t line, int32_t sample)> value = [](int32_t z, int32_t x, int32_t y) {
        return uint16_t(1000 * z + 100 * x + 2 * y + 1);
    };

    void Write(const std::string& path) const
    {
        Frames ring(false);
        ring.SetXMin(xmin);
        ring.SetXMax(xmax);
        ring.SetYMin(ymin);
        ring.SetYMax(ymax);
        ring.SetDim2(elevation);
        ring.SetScanPattern(scanType);
        ring.SetScans(1);
        ring.SetVolumes(1);
        ring.SetFrames(1);
        ring.Init(samples, lines, 2, false, frames);
        for (int32_t z = 0; z < frames; ++z) {
            Frame* frame = ring.GetNextFrameForWrite();
            uint8_t* data = frame->GetBScanData();
            for (int32_t x = 0; x < lines; ++x)
                for (int32_t y = 0; y < samples; ++y) {
                    const uint16_t sample = value(z, x, y);
                    data[2 * (x * samples + y)] = uint8_t(sample & 0xFF);
                    data[2 * (x * samples + y) + 1] = uint8_t(sample >> 8);
                }
            frame->SetValidLines(lines);
            // The flag is true for the last frame alone.
            ring.FrameWriteComplete(z == frames - 1);
        }
        FrameLoader(ring).Save(path, 0, -1, -1);
    }
};

}  // namespace OctFixtures
