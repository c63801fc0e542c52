#pragma once

#include "Tools/LowMemoryNotice.h"
#include "Tools/NullProgressManager.h"
#include "Tools/Point3D.h"
#include "Tools/ProgressManager.h"
#include "Tools/Tolerance.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Helpers shared by the Rondel's sources; nothing here is part of its public face.
namespace Tessarin::Tools::RondelSupport {

inline bool IsZeroValue(float v)
{
    return Math::IsZero(v, Math::ToleranceScale<float>());
}

inline bool IsNearly(float a, float b)
{
    return Math::IsEqual(a, b, Math::ToleranceScale<float>());
}

inline ProgressManager& OrNull(ProgressManager* progress)
{
    return progress != nullptr ? *progress : NullProgressManager::GetInstance();
}

// One step of a multi-step operation: its status text and its work, which receives the step's own manager.
struct ProgressStep {
    const char* text;
    std::function<void(ProgressManager*)> work;
};

// Reset(count), then each step after its status text; once a status call asks to stop, that step still runs and
// the later ones do not. Ends with "Done." and Finish.
void RunProgressSteps(ProgressManager* progress, const std::vector<ProgressStep>& steps);

// Whether an array of this many elements of this size can be held: counted in 64 bits against the machine's
// memory, so that a huge or overflowing count is refused before anything is allocated.
bool FitsInMemory(double elements, int64_t elementBytes);

// Allocates the array to the counts, or empties it with the low-memory notice when they cannot be held.
template <typename Array>
bool AllocateChecked(Array& array, double nx, double ny, double nz, int64_t elementBytes)
{
    constexpr double kLargestSide = 2147483647.0;
    const bool sane = nx >= 0 && ny >= 0 && nz >= 0 && nx <= kLargestSide && ny <= kLargestSide && nz <= kLargestSide;
    if (!sane || !FitsInMemory(nx * ny * nz, elementBytes)) {
        array.FreeMemory();
        ShowLowMemoryNotice();
        return false;
    }
    return array.Allocate(int32_t(nx), int32_t(ny), int32_t(nz));
}

inline float AtomicLoad(float& value)
{
    return std::atomic_ref<float>(value).load(std::memory_order_relaxed);
}

inline void AtomicStore(float& value, float v)
{
    std::atomic_ref<float>(value).store(v, std::memory_order_relaxed);
}

inline void AtomicMin(int& target, int v)
{
    std::atomic_ref<int> ref(target);
    int old = ref.load(std::memory_order_relaxed);
    while (v < old && !ref.compare_exchange_weak(old, v, std::memory_order_relaxed)) {
    }
}

inline void AtomicMax(int& target, int v)
{
    std::atomic_ref<int> ref(target);
    int old = ref.load(std::memory_order_relaxed);
    while (v > old && !ref.compare_exchange_weak(old, v, std::memory_order_relaxed)) {
    }
}

inline bool IsInside(const Point3D<int>& v, const Point3D<int>& size)
{
    return v.x >= 0 && v.y >= 0 && v.z >= 0 && v.x < size.x && v.y < size.y && v.z < size.z;
}

}  // namespace Tessarin::Tools::RondelSupport
