#pragma once

#include "Corlune/Themes/AngleTheme.h"
#include "Corlune/DerivedValue.h"
#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Corlune/TextToken.h"
#include "Tools/Measurement.h"

#include <array>
#include <vector>

namespace Tessarin::Corlune {

TESSARIN_CLASS_ID(AnglePrimitive)

// The angle between line 1, from mark B towards mark A, and line 2, from mark C towards mark D (B = C for an
// angle at one vertex). The manager's full updates measure it; 3-D views show it as an arc between the lines
// with its value as the label. Nothing is drawn in 2-D views or on slices.
class AnglePrimitive : public LandmarkPrimitive {
public:
    // Version 256 held three marks, A, B and C of an angle at B.
    static constexpr int32_t kVersion = 257;
    static constexpr int kMarks = 4;

    // What the last drawing computed, and the angle of the last update.
    struct Geometry {
        std::array<Tools::Ray3D<float>, kMarks> rays;
        std::vector<Tools::Point3D<float>> arc;
        std::vector<Tools::Point3D<float>> narrowArc1;
        std::vector<Tools::Point3D<float>> narrowArc2;
        // The two ends of the tick on line 1, then those on line 2.
        std::array<Tools::Point3D<float>, 4> tickEnds;
        bool tick1Shown = false;
        bool tick2Shown = false;
        // Above 10 degrees one arc joins the lines; else two short arcs run out from them.
        bool wide = true;
        TextToken label;
        Tools::Measurement angle;
    };

    std::unique_ptr<LandmarkPrimitive> Clone() const override { return std::make_unique<AnglePrimitive>(*this); }
    Type::ClassID GetClassID() const override { return ClassID_AnglePrimitive(); }
    bool IsValid() const override;
    // Another angle over the same four marks in any order, each mark counted as often as it occurs.
    bool IsSame(const LandmarkPrimitive& other) const override;
    void GetLandmarksInUse(std::set<int32_t>& landmarks) const override;
    void Render3D(LandmarkManager& manager, const LandmarkRenderParams& params) override;
    bool Read(Tools::IFile& file) override;
    bool Write(Tools::IFile& file) override;
    // Measures on every update, the deferred ones of a new angle or a drag included, so that the value shown is
    // always that of the landmarks' places.
    void Update3D(LandmarkManager& manager, Workflow::SelectionContextState* state) override;
    // Index 0 to 3: marks A to D.
    bool SetMark(int index, int landmark) override;
    virtual void SetTheme(const AngleTheme& theme);
    virtual const AngleTheme& GetTheme() const { return m_theme; }

    int32_t GetMarkA() const { return m_marks[0]; }
    int32_t GetMarkB() const { return m_marks[1]; }
    int32_t GetMarkC() const { return m_marks[2]; }
    int32_t GetMarkD() const { return m_marks[3]; }
    void SetMarks(int a, int b, int c, int d);
    // A copy, taken under the primitive's lock.
    Geometry GetGeometry() const { return m_geometry.Get(); }

    // The unsigned angle between A - B and D - C, 0 to pi; 0 when either has no length.
    static float ComputeAngle(const Tools::Point3D<float>& a, const Tools::Point3D<float>& b,
                              const Tools::Point3D<float>& c, const Tools::Point3D<float>& d);

private:
    // The rays of the four 3-D landmarks at their transformed positions; false when one is missing.
    bool GetRays(const LandmarkManager& manager, std::array<Tools::Ray3D<float>, kMarks>& rays) const;
    // Computes the arc, ticks and label into the geometry and draws them.
    void DrawAngle(const LandmarkRenderParams& params, const std::array<Tools::Ray3D<float>, kMarks>& rays,
                   int state);

    DerivedValue<Geometry> m_geometry;
    std::array<int32_t, kMarks> m_marks{-1, -1, -1, -1};
    AngleTheme m_theme;
};

}  // namespace Tessarin::Corlune
