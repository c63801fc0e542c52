#pragma once

#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "Tools/MathFunctions.h"
#include "Tools/Point3D.h"
#include "Tools/Templates.h"

#include <cmath>

namespace Tessarin::Tools {

namespace VoxelAccess {

template <typename T>
const T* Row(const Array3DLarge<T>& volume, int j, int k)
{
    return volume.GetSlice(k).GetRow(j);
}

template <typename T>
const T* Row(const Array3D<T>& volume, int j, int k)
{
    return volume.GetSlice(k)[j];
}

}  // namespace VoxelAccess

// Reads a voxel volume at world positions: the volume fills the world box from its first to its last voxel
// centre, and values between voxel centres are interpolated trilinearly. The sampler never changes the
// volume, which must outlive it and keep its size. A missing or empty volume samples as the outside value.
template <typename V>
class VolumeSampler {
public:
    VolumeSampler(const V* volume, const Box3D<float>& bounds, float outsideValue)
    {
        Set(volume, bounds, outsideValue);
    }

    void Set(const V* volume, const Box3D<float>& bounds, float outsideValue)
    {
        m_volume = volume;
        m_bounds = bounds;
        m_outsideValue = outsideValue;
        m_size = volume ? volume->GetSize() : Point3D<int>();
        m_spacing.x = m_size.x < 2 ? 1.0f : bounds.GetWidth() / float(m_size.x - 1);
        m_spacing.y = m_size.y < 2 ? 1.0f : bounds.GetHeight() / float(m_size.y - 1);
        m_spacing.z = m_size.z < 2 ? 1.0f : bounds.GetDepth() / float(m_size.z - 1);
    }

    // The outside value for points outside the half-open box; the distance is written only inside.
    float Sample(const Point3D<float>& p, float* distance = nullptr) const
    {
        float value = 0.0f;
        return SampleInside(p, value, distance) ? value : m_outsideValue;
    }

    // Minimum faces are inclusive within the box tolerance, maximum faces exclusive.
    bool SampleInside(const Point3D<float>& p, float& value, float* distance = nullptr) const
    {
        if (!m_bounds.Contains(p, 21))
            return false;
        const Point3D<float> v((p.x - m_bounds.GetX()) / m_spacing.x, (p.y - m_bounds.GetY()) / m_spacing.y,
                               (p.z - m_bounds.GetZ()) / m_spacing.z);
        return Interpolate(v, value, distance);
    }

    // v in voxel coordinates, voxel (i, j, k) sitting at (i, j, k). Coordinates outside [0, size - 1], NaN
    // included, leave the outputs alone.
    bool Interpolate(const Point3D<float>& v, float& value, float* distance = nullptr) const
    {
        if (!WithinVoxels(v.x, m_size.x) || !WithinVoxels(v.y, m_size.y) || !WithinVoxels(v.z, m_size.z))
            return false;
        // On the last voxel plane the base index steps back one, so the fraction is 1 there.
        const int i = Clamp(int(v.x), 0, Max(0, m_size.x - 2));
        const int j = Clamp(int(v.y), 0, Max(0, m_size.y - 2));
        const int k = Clamp(int(v.z), 0, Max(0, m_size.z - 2));
        const float fx = v.x - float(i);
        const float fy = v.y - float(j);
        const float fz = v.z - float(k);
        // The base indices lie inside the volume, so of the clamped corner reads only the upper indices can
        // clamp, on an axis one voxel thick; the four rows are fetched once.
        const int i1 = Min(i + 1, m_size.x - 1);
        const int j1 = Min(j + 1, m_size.y - 1);
        const int k1 = Min(k + 1, m_size.z - 1);
        const auto* r00 = VoxelAccess::Row(*m_volume, j, k);
        const auto* r10 = VoxelAccess::Row(*m_volume, j1, k);
        const auto* r01 = VoxelAccess::Row(*m_volume, j, k1);
        const auto* r11 = VoxelAccess::Row(*m_volume, j1, k1);
        const float a = float(r00[i]) * (1 - fx) + float(r00[i1]) * fx;
        const float b = float(r10[i]) * (1 - fx) + float(r10[i1]) * fx;
        const float c = float(r01[i]) * (1 - fx) + float(r01[i1]) * fx;
        const float d = float(r11[i]) * (1 - fx) + float(r11[i1]) * fx;
        const float e = a * (1 - fy) + b * fy;
        const float f = c * (1 - fy) + d * fy;
        value = e * (1 - fz) + f * fz;
        if (distance) {
            const float dx = Min(fx, 1 - fx) * m_spacing.x;
            const float dy = Min(fy, 1 - fy) * m_spacing.y;
            const float dz = Min(fz, 1 - fz) * m_spacing.z;
            *distance = Math::Sqrt(dx * dx + dy * dy + dz * dz);
        }
        return true;
    }

    // Indices are clamped into the volume; a volume without voxels reads as the outside value.
    float GetVoxel(int i, int j, int k) const
    {
        if (m_size.x < 1 || m_size.y < 1 || m_size.z < 1)
            return m_outsideValue;
        return float(VoxelAccess::Row(*m_volume, Clamp(j, 0, m_size.y - 1), Clamp(k, 0, m_size.z - 1))[Clamp(
            i, 0, m_size.x - 1)]);
    }

    // Central differences over the full step; probes are clamped onto the box, and one that lands on a
    // maximum face reads the outside value.
    bool ComputeGradient(const Point3D<float>& p, const Point3D<float>& step, Point3D<float>& gradient) const
    {
        if (!m_bounds.Contains(p, 21))
            return false;
        Point3D<float> q = p;
        Point3D<float> g;
        g.x = Difference(q, q.x, p.x, step.x, m_bounds.GetX(), m_bounds.GetMaxX());
        g.y = Difference(q, q.y, p.y, step.y, m_bounds.GetY(), m_bounds.GetMaxY());
        g.z = Difference(q, q.z, p.z, step.z, m_bounds.GetZ(), m_bounds.GetMaxZ());
        g.x /= 2 * step.x;
        g.y /= 2 * step.y;
        g.z /= 2 * step.z;
        gradient = g;
        return true;
    }

    const Point3D<int>& GetSize() const { return m_size; }
    const Point3D<float>& GetSpacing() const { return m_spacing; }
    const Box3D<float>& GetBounds() const { return m_bounds; }
    float GetOutsideValue() const { return m_outsideValue; }

private:
    static bool WithinVoxels(float v, int size) { return v >= 0 && v <= float(size - 1); }

    // Samples q forward and backward along one coordinate of it, then restores the coordinate.
    float Difference(Point3D<float>& q, float& coordinate, float centre, float step, float low, float high) const
    {
        coordinate = Clamp(centre + step, low, high);
        float difference = Sample(q);
        coordinate = Clamp(centre - step, low, high);
        difference -= Sample(q);
        coordinate = centre;
        return difference;
    }

    const V* m_volume = nullptr;
    Point3D<int> m_size;
    Point3D<float> m_spacing;
    Box3D<float> m_bounds;
    float m_outsideValue = 0.0f;
};

}  // namespace Tessarin::Tools
