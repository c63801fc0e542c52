#pragma once

#include "Tools/Array2D.h"
#include "Tools/ColorRgb.h"
#include "VR/KinectSensor.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"

#include "OniRecordingWriter.h"
#include "TempFolder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace LumivaneTest {

using KinectColour = Tessarin::Tools::Array2D<Tessarin::Tools::ColorRgb<unsigned char>>;
using KinectDepth = Tessarin::Tools::Array2D<uint16_t>;

// The depth and colour every pixel of a patterned test frame holds.
inline uint16_t PatternDepth(uint32_t x, uint32_t y)
{
    return uint16_t(200 + (x * 7 + y * 13) % 12000);
}
inline Tessarin::Tools::ColorRgb<unsigned char> PatternColour(uint32_t x, uint32_t y)
{
    return {uint8_t(x), uint8_t(y), uint8_t(x ^ y)};
}

// A recording of identical patterned frames, so that whichever frame a read gets, its pixels are known.
inline OniRecordingWriter PatternRecording(uint32_t width, uint32_t height, uint32_t colourWidth,
                                           uint32_t colourHeight, int frames)
{
    OniRecordingWriter writer(width, height, colourWidth, colourHeight);
    std::vector<uint16_t> depth(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            depth[y * width + x] = PatternDepth(x, y);
    std::vector<uint8_t> rgb(size_t(colourWidth) * colourHeight * 3);
    for (uint32_t y = 0; y < colourHeight; ++y)
        for (uint32_t x = 0; x < colourWidth; ++x) {
            const auto colour = PatternColour(x, y);
            uint8_t* pixel = &rgb[(size_t(y) * colourWidth + x) * 3];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    for (int i = 0; i < frames; ++i)
        writer.AddFrame(depth, rgb);
    return writer;
}

// Points the sensors at a recording (or at the camera, with an empty path) for one test.
class KinectSource {
public:
    explicit KinectSource(const std::string& recording) { Tessarin::VR::String_KinectSensor::Recording().Set(recording); }
    ~KinectSource() { Tessarin::VR::String_KinectSensor::Recording().Set(""); }
};

// An owner that writes down the commands it is given.
class KinectOwner : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(id.GetName());
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
};

}  // namespace LumivaneTest
