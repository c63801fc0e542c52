#pragma once

#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"

#include <vector>

namespace Tessarin::Corlune {

// A primitive over a list of marks, landmark identifiers in order; -1 is a mark not yet set.
class LandmarkPrimitiveWithNMarks : public LandmarkPrimitive {
public:
    static constexpr int32_t kVersion = 256;

    bool IsValid() const override;
    // The same marks in any order, whatever the kind.
    bool IsSame(const LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    bool SetMark(int index, int landmark) override;

    virtual bool GetMark(int index, int32_t& landmark) const;
    virtual bool GetMarkPosition2D(int index, const LandmarkMap& map, Tools::Vector2D<float>& position) const;
    virtual bool GetMarkPosition3D(int index, const LandmarkMap& map, Tools::Point3D<float>& position) const;
    virtual void AppendMark(int landmark);

    int GetNumberOfMarks() const { return int(m_marks.size()); }
    int GetMarkIndex(int landmark) const;
    bool InsertMark(int landmark, int position);
    bool RemoveMark(int landmark);
    void ReverseMarks();
    const std::vector<int32_t>& GetMarks() const { return m_marks; }

protected:
    bool WriteMarksForm(Tools::IFile& file) const;
    bool ReadMarksForm(Tools::IFile& file);

private:
    bool Holds(int landmark) const;

    std::vector<int32_t> m_marks;
};

}  // namespace Tessarin::Corlune
