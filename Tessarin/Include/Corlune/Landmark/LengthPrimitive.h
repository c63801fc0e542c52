#pragma once

#include "Corlune/DerivedValue.h"
#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Corlune/Themes/LengthTheme.h"
#include "Tools/Measurement.h"

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(LengthPrimitive)

// The distance between two landmarks, mark A and mark B, dimensioned as in a technical drawing: two extension
// lines, a dimension line between them broken for the label, the distance in the theme's unit. Not a line.
class LengthPrimitive : public LandmarkPrimitive {
public:
    static constexpr int32_t kVersion = 256;

    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<LengthPrimitive>(*this); }
    Type::ClassID GetClassID() const override { return ClassID_LengthPrimitive(); }
    bool IsValid() const override { return m_marks[0] != -1 && m_marks[1] != -1; }
    // Another length that holds each of this length's two marks, in either order.
    bool IsSame(const LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    void Render2D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    // The distance of the transformed positions and its label.
    void Update2D(LandmarkManager& manager, Workflow::SelectionContextState* state) override;
    void Update3D(LandmarkManager& manager, Workflow::SelectionContextState* state) override;
    // Index 0 is mark A, 1 mark B.
    bool SetMark(int index, int landmark) override;
    virtual void SetTheme(const LengthTheme& theme);
    virtual const LengthTheme& GetTheme() const { return m_theme; }

    int32_t GetMarkA() const { return m_marks[0]; }
    int32_t GetMarkB() const { return m_marks[1]; }
    void SetMarks(int a, int b);
    // In landmark units, as the last update found it; not stored.
    float GetLength() const { return m_length.Get(); }
    bool HasCalibrationLength() const;
    const Tools::Measurement& GetCalibrationLength() const { return m_calibration; }
    void SetCalibrationLength(const Tools::Measurement& calibration);

private:
    void UpdateLength(float length, const LandmarkManager& manager);

    DerivedValue<float> m_length;
    // Marks A and B.
    std::array<int32_t, 2> m_marks{-1, -1};
    Tools::Measurement m_calibration;
    LengthTheme m_theme;
};

}  // namespace Tessarin::Corlune
