/*
 * Holds a table of RGBA colours and a list of opacity points, and bakes the points into the
 * table's alpha. SetNumberOfColors fixes the size first; SetPalette and SetColors fill the
 * existing entries and fail on an empty or differently sized table respectively. Both write alpha
 * as 1 and then call UpdateOpacity, so the points, not the colours, are the source of opacity.
 * GetColor reads the result with linear interpolation.
 */
#include "Corlune/Volume/TransferFunction1D.h"

#include "Corlune/Volume/Palette.h"
#include "Tools/Tolerance.h"

#include <algorithm>

namespace Tessarin::Corlune {

namespace {

// A NaN goes to 0, so that no index is formed from it.
float ClampUnit(float v)
{
    // Negated because a comparison with NaN is false: v <= 0.0f would let a NaN through to the
    // next line, which would turn it into 1.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

bool ColorsNear(const Tools::ColorRgba<float>& a, const Tools::ColorRgba<float>& b)
{
    const float scale = Math::ToleranceScale<float>();
    return Math::IsEqual(a.red, b.red, scale) && Math::IsEqual(a.green, b.green, scale) &&
           Math::IsEqual(a.blue, b.blue, scale) && Math::IsEqual(a.alpha, b.alpha, scale);
}

}  // namespace

TransferFunction1D::~TransferFunction1D()
{
    FreeMemory();
}

bool TransferFunction1D::IsEqual(const TransferFunction1D& other) const
{
    // Colours, baked alpha included, match within a tolerance, but points must match exactly: two
    // tables that look alike are unequal if their points differ.
    if (m_table.size() != other.m_table.size())
        return false;
    for (size_t i = 0; i < m_table.size(); ++i) {
        if (!ColorsNear(m_table[i], other.m_table[i]))
            return false;
    }
    return !OpacityDiffers(other);
}

bool TransferFunction1D::OpacityDiffers(const TransferFunction1D& other) const
{
    if (m_points.size() != other.m_points.size())
        return true;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (!(m_points[i].first == other.m_points[i].first) || !(m_points[i].second == other.m_points[i].second))
            return true;
    }
    return false;
}

void TransferFunction1D::SetNumberOfColors(int n)
{
    // A negative count gives an empty table. Growing keeps the old colours and adds opaque black,
    // while the opacity points are always replaced by a full ramp.
    m_table.resize(static_cast<size_t>(std::max(n, 0)), Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 1.0f));
    SetOpacityRamp(0.0f, 1.0f);
}

bool TransferFunction1D::SetPalette(const Palette& palette)
{
    const auto& stops = palette.GetStops();
    if (m_table.empty() || stops.empty())
        return false;
    const int n = static_cast<int>(m_table.size());
    const int m = static_cast<int>(stops.size());
    for (int i = 0; i < n; ++i) {
        // A one-entry table takes the first stop rather than dividing by zero.
        const float e = n > 1 ? static_cast<float>(m - 1) * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // Five entries over three stops: entry 1 has e = 2 * 1 / 4 = 0.5, halfway between stops 0
        // and 1. Entry 4 has e = 2, where g is clamped to 2 as well and t is 0, giving the last
        // stop.
        const int f = std::clamp(static_cast<int>(e), 0, m - 1);
        const int g = std::clamp(f + 1, 0, m - 1);
        const float t = e - static_cast<float>(f);
        const Tools::Point3D<float>& a = stops[static_cast<size_t>(f)];
        const Tools::Point3D<float>& b = stops[static_cast<size_t>(g)];
        m_table[static_cast<size_t>(i)].Set(b.x * t + a.x * (1.0f - t), b.y * t + a.y * (1.0f - t),
                                            b.z * t + a.z * (1.0f - t), 1.0f);
    }
    UpdateOpacity();
    return true;
}

void TransferFunction1D::SetOpacityRamp(float start, float end)
{
    m_points = {{0.0f, start}, {1.0f, end}};
    UpdateOpacity();
}

Tools::ColorRgba<float> TransferFunction1D::GetColor(float x) const
{
    if (m_table.empty())
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const int last = static_cast<int>(m_table.size()) - 1;
    // With 256 entries, x = 0.5 gives p = 127.5, an even mix of entries 127 and 128. Values
    // outside 0 .. 1 take the nearest end entry.
    const float p = static_cast<float>(last) * ClampUnit(x);
    const int i0 = std::clamp(static_cast<int>(p), 0, last);
    const int i1 = std::clamp(i0 + 1, 0, last);
    const float t = p - static_cast<float>(i0);
    return m_table[static_cast<size_t>(i1)] * t + m_table[static_cast<size_t>(i0)] * (1.0f - t);
}

bool TransferFunction1D::SetColors(const Colors& colors)
{
    if (colors.size() != m_table.size())
        return false;
    for (size_t i = 0; i < colors.size(); ++i)
        m_table[i].Set(colors[i].x, colors[i].y, colors[i].z, 1.0f);
    UpdateOpacity();
    return true;
}

TransferFunction1D::ColorTable& TransferFunction1D::GetColorTable(ColorTable& out) const
{
    out = m_table;
    return out;
}

void TransferFunction1D::GetColors(Colors& out) const
{
    out.resize(m_table.size());
    // Alpha is left out; passing the result back to SetColors restores opacity from the points.
    for (size_t i = 0; i < m_table.size(); ++i)
        out[i].Set(m_table[i].red, m_table[i].green, m_table[i].blue);
}

void TransferFunction1D::SetOpacityPoints(const OpacityPoints& points)
{
    // Points should ascend in position, as UpdateOpacity skips a pair that runs backwards.
    m_points = points;
    UpdateOpacity();
}

void TransferFunction1D::FreeMemory()
{
    m_table.clear();
    // clear() keeps the capacity; this asks for the memory to be given back.
    m_table.shrink_to_fit();
    m_points.clear();
    m_points.shrink_to_fit();
}

void TransferFunction1D::UpdateOpacity()
{
    if (m_table.empty())
        return;
    const float last = static_cast<float>(m_table.size() - 1);
    // Each pair of neighbouring points fills the entries between them, both ends included. With
    // 256 entries, a pair from 0 to 0.5 covers entries 0 to 128. Entries outside the points' span
    // keep their alpha, and fewer than two points change nothing.
    for (size_t k = 0; k + 1 < m_points.size(); ++k) {
        const int j0 = static_cast<int>(ClampUnit(m_points[k].first) * last + 0.5f);
        const int j1 = static_cast<int>(ClampUnit(m_points[k + 1].first) * last + 0.5f);
        if (j1 < j0)
            continue;
        const float y0 = ClampUnit(m_points[k].second);
        const float y1 = ClampUnit(m_points[k + 1].second);
        // Two points on one entry make a jump: the entry gets y0 without a division by zero, then
        // the next pair starts there and overwrites it with its own first value.
        const float step = j1 == j0 ? 0.0f : (y1 - y0) / static_cast<float>(j1 - j0);
        float value = y0;
        for (int j = j0; j <= j1; ++j) {
            m_table[static_cast<size_t>(j)].alpha = value;
            value += step;
        }
    }
}

}  // namespace Tessarin::Corlune
