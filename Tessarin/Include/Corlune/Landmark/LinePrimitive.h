#pragma once

#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Corlune/Themes/LineTheme.h"

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(LinePrimitive)

// The straight segment between two landmarks, mark A and mark B, reaching beyond both ends by the theme's fixed
// amount and fraction of its length.
class LinePrimitive : public LandmarkPrimitive {
public:
    static constexpr int32_t kVersion = 256;

    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<LinePrimitive>(*this); }
    Type::ClassID GetClassID() const override { return ClassID_LinePrimitive(); }
    bool IsValid() const override { return m_marks[0] != -1 && m_marks[1] != -1; }
    // Another line that holds each of this line's two marks, in either order.
    bool IsSame(const LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    void Render2D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    // Index 0 is mark A, 1 mark B.
    bool SetMark(int index, int landmark) override;
    virtual void SetTheme(const LineTheme& theme);
    virtual const LineTheme& GetTheme() const { return m_theme; }

    int32_t GetMarkA() const { return m_marks[0]; }
    int32_t GetMarkB() const { return m_marks[1]; }

private:
    // Marks A and B.
    std::array<int32_t, 2> m_marks{-1, -1};
    LineTheme m_theme;
};

}  // namespace Tessarin::Corlune
