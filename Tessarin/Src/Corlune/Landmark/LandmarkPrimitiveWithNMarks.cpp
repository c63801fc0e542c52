/*
 * Holds an ordered list of landmark identifiers, the marks, in which -1 stands for a mark without
 * a landmark. Editing methods check the index or look for the landmark first, then change the list
 * and report to the listener through the base class. Positions are not kept here but looked up in
 * a LandmarkMap passed in. The stored form wraps that of the base class.
 */
#include "Corlune/Landmark/LandmarkPrimitiveWithNMarks.h"

#include "Corlune/Landmark/LandmarkMap.h"
#include "Tools/IFile.h"

#include <algorithm>

namespace Tessarin::Corlune {

bool LandmarkPrimitiveWithNMarks::Holds(int landmark) const
{
    return std::find(m_marks.begin(), m_marks.end(), landmark) != m_marks.end();
}

// Valid means that no mark is -1; an empty list passes as well.
bool LandmarkPrimitiveWithNMarks::IsValid() const
{
    return !Holds(-1);
}

// Order does not matter: marks 3, 5, 7 equal 7, 3, 5. Equal sizes plus one-way membership suffice
// as long as the marks are distinct.
bool LandmarkPrimitiveWithNMarks::IsSame(const LandmarkPrimitive& other) const
{
    const auto* marks = dynamic_cast<const LandmarkPrimitiveWithNMarks*>(&other);
    if (marks == nullptr || marks->m_marks.size() != m_marks.size())
        return false;
    return std::all_of(m_marks.begin(), m_marks.end(), [marks](int32_t mark) { return marks->Holds(mark); });
}

void LandmarkPrimitiveWithNMarks::GetLandmarksInUse(std::set<int32_t>& landmarks) const
{
    // The set merges repeated marks but does not filter out -1, so callers have to cope with an
    // identifier that has no landmark.
    landmarks.clear();
    landmarks.insert(m_marks.begin(), m_marks.end());
}

// Replaces a mark in place, reporting the old landmark before the change and the new one after it.
// Setting the landmark already there succeeds without a report.
bool LandmarkPrimitiveWithNMarks::SetMark(int index, int landmark)
{
    if (index < 0 || index >= GetNumberOfMarks())
        return false;
    const int32_t old = m_marks[size_t(index)];
    if (old == landmark)
        return true;
    NotifyMarkRemoved(old);
    m_marks[size_t(index)] = landmark;
    SetModified(true);
    NotifyMarkAdded(landmark);
    return true;
}

bool LandmarkPrimitiveWithNMarks::GetMark(int index, int32_t& landmark) const
{
    if (index < 0 || index >= GetNumberOfMarks())
        return false;
    landmark = m_marks[size_t(index)];
    return true;
}

// False covers three cases: an index out of range, an identifier unknown to the map and a landmark
// that is not 2-D.
bool LandmarkPrimitiveWithNMarks::GetMarkPosition2D(int index, const LandmarkMap& map,
                                                    Tools::Vector2D<float>& position) const
{
    int32_t landmark = -1;
    return GetMark(index, landmark) && map.GetPosition2D(landmark, position);
}

bool LandmarkPrimitiveWithNMarks::GetMarkPosition3D(int index, const LandmarkMap& map,
                                                    Tools::Point3D<float>& position) const
{
    int32_t landmark = -1;
    return GetMark(index, landmark) && map.GetPosition3D(landmark, position);
}

void LandmarkPrimitiveWithNMarks::AppendMark(int landmark)
{
    // A landmark already in the list keeps its place and is not reported again.
    if (Holds(landmark))
        return;
    m_marks.push_back(landmark);
    NotifyMarkAdded(landmark);
}

int LandmarkPrimitiveWithNMarks::GetMarkIndex(int landmark) const
{
    const auto found = std::find(m_marks.begin(), m_marks.end(), landmark);
    return found == m_marks.end() ? -1 : int(found - m_marks.begin());
}

bool LandmarkPrimitiveWithNMarks::InsertMark(int landmark, int position)
{
    // A position equal to the number of marks is allowed and appends: with marks 4 and 8, position
    // 2 puts the new one after 8.
    if (position < 0 || position > GetNumberOfMarks() || Holds(landmark))
        return false;
    m_marks.insert(m_marks.begin() + position, landmark);
    NotifyMarkAdded(landmark);
    return true;
}

bool LandmarkPrimitiveWithNMarks::RemoveMark(int landmark)
{
    const int index = GetMarkIndex(landmark);
    if (index < 0)
        return false;
    // The mark is gone before the listener hears of it, unlike in SetMark, where the old one is
    // still in place during the report.
    m_marks.erase(m_marks.begin() + index);
    NotifyMarkRemoved(landmark);
    return true;
}

void LandmarkPrimitiveWithNMarks::ReverseMarks()
{
    std::reverse(m_marks.begin(), m_marks.end());
}

bool LandmarkPrimitiveWithNMarks::WriteMarksForm(Tools::IFile& file) const
{
    int32_t section = 0;
    file.BeginSection("Corlune::LandmarkPrimitiveWithNMarks", &section);
    // Two versions are written, this class's own and then the base form's, followed by the marks.
    // ReadMarksForm has to take them in the same order.
    const bool ok = file.WriteInt(kVersion, "Corlune::LandmarkPrimitiveWithNMarks::VERSION") &&
                    WritePrimitiveForm(file) && file.WriteVector(m_marks, "Landmark IDs");
    file.EndSection(section);
    return ok;
}

bool LandmarkPrimitiveWithNMarks::Write(Tools::IFile& file)
{
    // Calls the form writer rather than the base Write, which would lower the modified flag before
    // the marks were stored.
    const bool ok = WriteMarksForm(file);
    if (ok)
        SetModified(false);
    return ok;
}

bool LandmarkPrimitiveWithNMarks::ReadMarksForm(Tools::IFile& file)
{
    int32_t version = 0;
    // Refuses forms newer than this class knows before the base form is touched.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    return ReadPrimitiveForm(file) && file.ReadVector(m_marks);
}

bool LandmarkPrimitiveWithNMarks::Read(Tools::IFile& file)
{
    return ReadMarksForm(file);
}

}  // namespace Tessarin::Corlune
