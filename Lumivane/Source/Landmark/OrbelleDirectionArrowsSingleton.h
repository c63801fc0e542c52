#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Point3D.h"

#include <array>
#include <atomic>

namespace Tessarin::Corlune {
class RenderingCompanion;
}

TESSARIN_CLASS_ID(OrbelleDirectionArrowsSingleton)

// The four arrow images that curves and patches draw to show their direction of travel, loaded once from the
// application's resources.
class OrbelleDirectionArrowsSingleton
    : public Tessarin::Tools::Singleton<OrbelleDirectionArrowsSingleton, ClassID_OrbelleDirectionArrowsSingleton, 100> {
public:
    static constexpr const char* kCurveArrow = "//Resources/Images/CurveArrow.png";
    static constexpr const char* kPatchArrow = "//Resources/Images/PatchArrow.png";
    static constexpr const char* kCurveArrowSelected = "//Resources/Images/CurveArrowSelected.png";
    static constexpr const char* kPatchArrowSelected = "//Resources/Images/PatchArrowSelected.png";

    OrbelleDirectionArrowsSingleton() = default;
    ~OrbelleDirectionArrowsSingleton() override;
    // Loads each image whose renderer holds none yet.
    void OnCreate() override;

    // The instance, made (and its images loaded) on first use.
    static OrbelleDirectionArrowsSingleton* Get();

    Tessarin::Corlune::Insight2D& GetCurveArrow(bool selected)
    {
        return selected ? m_curveArrowSelected : m_curveArrow;
    }
    Tessarin::Corlune::Insight2D& GetPatchArrow(bool selected)
    {
        return selected ? m_patchArrowSelected : m_patchArrow;
    }
    // Draws the arrow image onto the quadrilateral (c0 the picture's origin corner; its rows run from c0 towards
    // c3) through the GL interface of the companion's frame; nothing without a companion.
    static void RenderArrow(Tessarin::Corlune::Insight2D& image, Tessarin::Corlune::RenderingCompanion* companion,
                            const std::array<Tessarin::Tools::Point3D<float>, 4>& corners);
    // The images handed to the renderers so far.
    int GetNumberOfImageLoads() const { return m_loads.load(); }

private:
    Tessarin::Corlune::Insight2D m_curveArrow;
    Tessarin::Corlune::Insight2D m_patchArrow;
    Tessarin::Corlune::Insight2D m_curveArrowSelected;
    Tessarin::Corlune::Insight2D m_patchArrowSelected;
    std::atomic<int> m_loads{0};
};
