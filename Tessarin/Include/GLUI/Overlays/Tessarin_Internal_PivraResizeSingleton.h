#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/SingletonAccess.h"
#include "Tools/Image2DRgba.h"

namespace Tessarin::UI {

TESSARIN_CLASS_ID(Tessarin_Internal_PivraResizeSingleton)

// The grip picture that every PivraResize of the process draws: decoded once, when the first grip frame asks for
// it, and kept as one renderer whose texture is uploaded at its first drawing.
class Tessarin_Internal_PivraResizeSingleton
    : public Tools::Singleton<Tessarin_Internal_PivraResizeSingleton, ClassID_Tessarin_Internal_PivraResizeSingleton,
                              0> {
public:
    Tessarin_Internal_PivraResizeSingleton() = default;
    // Forgets the cached instance when it is this one.
    ~Tessarin_Internal_PivraResizeSingleton() override;

    // The singleton, made on first use (destruction sequence 0); null only when memory runs out.
    static Tessarin_Internal_PivraResizeSingleton* GetInstance();

    // Decodes the grip and hands it to the renderer, drawn at its own size from (0, 0).
    void OnCreate() override;
    void OnDestroy() override {}

    const Tools::Image2DRgba& GetImage() const { return m_image; }
    Corlune::Insight2D& GetRenderer() { return m_renderer; }

private:
    Tools::Image2DRgba m_image;
    Corlune::Insight2D m_renderer;
};

}  // namespace Tessarin::UI
