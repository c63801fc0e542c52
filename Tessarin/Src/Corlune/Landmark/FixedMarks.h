#pragma once

// The marks of the kinds with a fixed number of them (lines, lengths, angles), held in an array in their order.

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Tools/IFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

namespace Tessarin::Corlune::FixedMarks {

template <size_t N>
void Insert(const std::array<int32_t, N>& marks, std::set<int32_t>& landmarks)
{
    landmarks.clear();
    landmarks.insert(marks.begin(), marks.end());
}

// Each of one's marks is one of the other's, however often it occurs there.
template <size_t N>
bool EachAmong(const std::array<int32_t, N>& marks, const std::array<int32_t, N>& others)
{
    for (int32_t mark : marks)
        if (std::find(others.begin(), others.end(), mark) == others.end())
            return false;
    return true;
}

template <size_t N>
bool Write(Tools::IFile& file, const std::array<int32_t, N>& marks, const std::array<const char*, N>& labels)
{
    bool ok = true;
    for (size_t i = 0; ok && i < N; ++i)
        ok = file.WriteInt(marks[i], labels[i]);
    return ok;
}

// The first count marks; the others keep their values.
template <size_t N>
bool Read(Tools::IFile& file, std::array<int32_t, N>& marks, size_t count = N)
{
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i)
        ok = file.ReadInt(marks[i]);
    return ok;
}

// The transformed positions of the landmarks of marks A and B in 2-D or in 3-D; false when either is missing or
// of the other dimension.
inline bool TransformedPositions(const LandmarkManager& manager, const std::array<int32_t, 2>& marks,
                                 Tools::Vector2D<float>& a, Tools::Vector2D<float>& b)
{
    const Landmark2D* first = manager.GetLandmark2D(marks[0]);
    const Landmark2D* second = manager.GetLandmark2D(marks[1]);
    if (first == nullptr || second == nullptr)
        return false;
    manager.GetTransformedPosition2D(a, marks[0], *first);
    manager.GetTransformedPosition2D(b, marks[1], *second);
    return true;
}

inline bool TransformedPositions(const LandmarkManager& manager, const std::array<int32_t, 2>& marks,
                                 Tools::Point3D<float>& a, Tools::Point3D<float>& b)
{
    const Landmark3D* first = manager.GetLandmark3D(marks[0]);
    const Landmark3D* second = manager.GetLandmark3D(marks[1]);
    if (first == nullptr || second == nullptr)
        return false;
    manager.GetTransformedPosition3D(a, marks[0], *first);
    manager.GetTransformedPosition3D(b, marks[1], *second);
    return true;
}

}  // namespace Tessarin::Corlune::FixedMarks
