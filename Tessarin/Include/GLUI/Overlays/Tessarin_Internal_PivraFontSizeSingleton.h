#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Image2DRgba.h"

namespace Tessarin::UI {

TESSARIN_CLASS_ID(Tessarin_Internal_PivraFontSizeSingleton)

// The two 60 x 60 button pictures that every PivraFontSize of the process draws: decoded once, with their chains
// of reduced levels, when the first font-size frame asks for them.
class Tessarin_Internal_PivraFontSizeSingleton
    : public Tools::Singleton<Tessarin_Internal_PivraFontSizeSingleton,
                              ClassID_Tessarin_Internal_PivraFontSizeSingleton, 0> {
public:
    Tessarin_Internal_PivraFontSizeSingleton() = default;
    // Forgets the cached instance when it is this one.
    ~Tessarin_Internal_PivraFontSizeSingleton() override;

    // The singleton, made on first use (destruction sequence 0); null only when memory runs out.
    static Tessarin_Internal_PivraFontSizeSingleton* GetInstance();

    void OnCreate() override;
    void OnDestroy() override {}

    const Tools::Image2DRgba& GetLargerImage() const { return m_largerImage; }
    const Tools::Image2DRgba& GetSmallerImage() const { return m_smallerImage; }
    Corlune::Insight2D& GetLargerRenderer() { return m_largerRenderer; }
    Corlune::Insight2D& GetSmallerRenderer() { return m_smallerRenderer; }

private:
    Tools::Image2DRgba m_largerImage;
    Tools::Image2DRgba m_smallerImage;
    Corlune::Insight2D m_largerRenderer;
    Corlune::Insight2D m_smallerRenderer;
};

}  // namespace Tessarin::UI
