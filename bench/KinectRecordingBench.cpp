// Recording Kinect frames into the sensor's 90-slot ring: each 640 x 480 frame's colour (RGB24) and depth (16-bit
// millimetres, a sphere cap over a plane with 5 % holes) copied into its slot and its depth cut to the clip
// (600 to 1400 mm), 90 frames a run, beside numpy doing the same copy and clip into a preallocated ring
// (python3-numpy, timed inside the Python process, in the same run).
#include "PeerTools.h"
#include "RatioReporter.h"
#include "VR/KinectSensor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace Tessarin;

namespace {

constexpr int kBenchWidth = 640;
constexpr int kBenchHeight = 480;
constexpr int kBenchFrames = 90;
constexpr uint16_t kBenchClipMin = 600;
constexpr uint16_t kBenchClipMax = 1400;

struct BenchFrame {
    std::vector<uint16_t> depth;
    std::vector<uint8_t> rgb;
};

const BenchFrame& SceneFrame()
{
    static const BenchFrame frame = [] {
        BenchFrame f;
        f.depth.resize(size_t(kBenchWidth) * kBenchHeight);
        f.rgb.resize(f.depth.size() * 3);
        uint32_t noise = 12345;
        for (int y = 0; y < kBenchHeight; ++y)
            for (int x = 0; x < kBenchWidth; ++x) {
                const size_t i = size_t(y) * kBenchWidth + x;
                const double dx = x - 320.0, dy = y - 240.0, r2 = dx * dx + dy * dy;
                double d = 1500.0;
                if (r2 < 200.0 * 200.0)
                    d = 1500.0 - std::sqrt(200.0 * 200.0 - r2) * 4.0;
                noise = noise * 1664525u + 1013904223u;
                f.depth[i] = (noise >> 24) < 13 ? 0 : uint16_t(d);
                f.rgb[i * 3] = uint8_t(x);
                f.rgb[i * 3 + 1] = uint8_t(y);
                f.rgb[i * 3 + 2] = uint8_t(noise >> 16);
            }
        return f;
    }();
    return frame;
}

// A sensor whose frames come from memory, as OpenNI's frame records would hand them over.
class MemoryKinect : public VR::KinectSensor {
public:
    MemoryKinect() : KinectSensor(nullptr) { SetDepthClip(kBenchClipMin, kBenchClipMax); }
    bool GetColourAndDepth(Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                           Tools::Array2D<uint16_t>& depth) override
    {
        if (!colour.Allocate(kBenchWidth, kBenchHeight) || !depth.Allocate(kBenchWidth, kBenchHeight))
            return false;
        std::memcpy(colour.GetData(), SceneFrame().rgb.data(), SceneFrame().rgb.size());
        std::memcpy(depth.GetData(), SceneFrame().depth.data(), SceneFrame().depth.size() * 2);
        return true;
    }
};

void BM_RecordFrames(benchmark::State& state)
{
    MemoryKinect sensor;
    sensor.RecordFrame();  // the ring is allocated once, before the timing
    for (auto _ : state)
        for (int i = 0; i < kBenchFrames; ++i)
            sensor.RecordFrame();
}

double NumpyRecordSeconds()
{
    static const double seconds = [] {
        LumivaneBench::ScratchFolder folder;
        folder.Write("depth.raw", SceneFrame().depth.data(), SceneFrame().depth.size() * 2);
        folder.Write("rgb.raw", SceneFrame().rgb.data(), SceneFrame().rgb.size());
        const std::string script = R"(
import time
import numpy as np
depth = np.fromfile('depth.raw', dtype=np.uint16).reshape(480, 640)
rgb = np.fromfile('rgb.raw', dtype=np.uint8).reshape(480, 640, 3)
ring_depth = np.zeros((90, 480, 640), dtype=np.uint16)
ring_rgb = np.zeros((90, 480, 640, 3), dtype=np.uint8)
def record(slot):
    np.copyto(ring_rgb[slot], rgb)
    d = ring_depth[slot]
    np.copyto(d, depth)
    d[(d < 600) | (d > 1400)] = 0
record(0)
runs = []
for run in range(5):
    start = time.perf_counter()
    for slot in range(90):
        record(slot)
    runs.append(time.perf_counter() - start)
runs.sort()
open('seconds.txt', 'w').write('%f\n' % runs[len(runs) // 2])
)";
        folder.Write("peer.py", script.data(), script.size());
        double s = 0;
        if (LumivaneBench::RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("seconds.txt"));
            in >> s;
        }
        return s;
    }();
    return seconds;
}

void BM_PeerNumpyRecordFrames(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(NumpyRecordSeconds());
    if (NumpyRecordSeconds() <= 0)
        state.SkipWithError("python3-numpy is not installed");
}

}  // namespace

BENCHMARK(BM_RecordFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeerNumpyRecordFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"recording 90 frames of 640 x 480 with the depth clip",
                                          "BM_RecordFrames/iterations:5",
                                          "BM_PeerNumpyRecordFrames/iterations:1/manual_time", "numpy"}});
}
