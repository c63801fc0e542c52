#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/ISingleton.h"
#include "Tools/Image2DRgba.h"

namespace Tessarin::UI {

// The grip picture that every PivraResize of the process draws: decoded once, when the first grip frame asks for
// it, and kept as one renderer whose texture is uploaded at its first drawing.
class Tessarin_Internal_PivraResizeSingleton : public Tools::ISingleton {
public:
    Tessarin_Internal_PivraResizeSingleton() = default;
    // Forgets the cached instance when it is this one.
    ~Tessarin_Internal_PivraResizeSingleton() override;

    // The singleton, made on first use (destruction sequence 0); null only when memory runs out.
    static Tessarin_Internal_PivraResizeSingleton* GetInstance();

    Type::ClassID GetClassID() override;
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
