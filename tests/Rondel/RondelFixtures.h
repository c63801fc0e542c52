#pragma once

#include "Tools/Array3DLarge.h"
#include "Tools/NullProgressManager.h"
#include "Tools/ProgressManager.h"
#include "Rondel/Rondel.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace RondelTest {

using namespace Tessarin::Tools;

// A tool whose acceptance is a function of the press statistics; its members are open to the tests.
class TestRondel : public Rondel {
public:
    using Accept = std::function<bool(const PressStatistics&)>;

    explicit TestRondel(Accept accept = [](const PressStatistics&) { return true; }) : m_accept(std::move(accept)) {}
    ~TestRondel() override { GetPressThread().Stop(); }

    bool AcceptPress(const PressStatistics& statistics) override { return m_accept(statistics); }

    // Counts the refreshes; with countOnly, extracts nothing.
    bool ExtractSurface(float isoValue) override
    {
        ++extractions;
        return countOnly ? true : Rondel::ExtractSurface(isoValue);
    }

    using Rondel::GetPressThread;
    using Rondel::kernel;
    using Rondel::kernelCache;
    using Rondel::levels;
    using Rondel::limitBox;
    using Rondel::refreshInterval;
    using Rondel::renderMesh;
    using Rondel::subVolumeBox;
    using Rondel::suppressExtraction;
    using Rondel::surfaceVolume;

    Level& Current() { return levels[size_t(GetCurrentLevel())]; }

    std::atomic<int> extractions{0};
    bool countOnly = false;

private:
    Accept m_accept;
};

// Records the calls of an operation on its own level; sub-managers report nothing.
class RecordingProgress : public ProgressManager {
public:
    RecordingProgress() : ProgressManager(1, false, 100) {}
    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { calls.push_back("Reset(" + std::to_string(total) + ")"); }
    bool SetStatusText(const char* format, ...) override
    {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        calls.push_back(text);
        return calls.size() < stopAfter;
    }
    bool Increment() override
    {
        calls.push_back("Increment");
        return true;
    }
    void Finish() override { calls.push_back("Finish"); }
    ProgressManager* GetSubProgressManager() override { return &NullProgressManager::GetInstance(); }

    std::vector<std::string> calls;
    size_t stopAfter = size_t(-1);
};

// A cube of n voxels on each side whose values come from a function of the voxel.
template <typename T = short>
Array3DLarge<T> MakeVolume(int nx, int ny, int nz, const std::function<std::type_identity_t<T>(int, int, int)>& value)
{
    Array3DLarge<T> volume;
    volume.Allocate(nx, ny, nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                volume.GetSlice(z).GetRow(y)[x] = value(x, y, z);
    return volume;
}

inline Box3D<float> BoxOf(int nx, int ny, int nz)
{
    return Box3D<float>(0, 0, 0, float(nx - 1), float(ny - 1), float(nz - 1));
}

// Prepares the volume whole, without resampling, and defines the default kernel.
inline void PrepareWhole(Rondel& rondel, const Array3DLarge<short>& volume, int mode = 1)
{
    const Box3D<float> box = BoxOf(volume.GetWidth(), volume.GetHeight(), volume.GetDepth());
    rondel.PrepareVolume(volume, box, box, mode, nullptr, Point3D<float>());
    rondel.DefineKernel("", nullptr);
}

inline float& At(Array3DLarge<float>& array, int x, int y, int z)
{
    return array.GetSlice(z).GetRow(y)[x];
}

}  // namespace RondelTest
