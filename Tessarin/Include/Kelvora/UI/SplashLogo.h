#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/Folder.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/IGL/IGL2D.h"

#include <atomic>

namespace Tessarin::Kelvora {

// The large picture of the sign-in page: a background picture (or a generated tile pattern, faint and slightly
// turned), a light vignette, the splash picture centred and never enlarged, with a soft drop shadow when it came
// as PNG and a translucent band behind it, and a dark band along the bottom edge. Its pictures are looked for when
// its window is made: in the resource bundle first, then beside the executable.
class SplashLogo : public UI::GL2D {
public:
    static constexpr int kShadowMargin = 5;
    static constexpr int kShadowSmoothing = 5;
    static constexpr float kShadowAlpha = 0.75f;
    static constexpr float kTileAlpha = 0.125f;
    static constexpr float kTileDegrees = 0.25f;

    SplashLogo();
    ~SplashLogo() override;

    void OnCreate() override;
    void OnRender() override;
    bool IsTabStop() override { return false; }

    // The folder of the file sources; the executable's folder unless set.
    void SetPictureFolder(const Tools::Folder& folder) { m_pictureFolder = folder; }

    bool IsSplashLoaded() const { return m_splashLoaded.load(); }
    bool IsShadowBuilt() const { return m_shadowBuilt.load(); }
    bool IsBackgroundLoaded() const { return m_backgroundLoaded.load(); }
    // What the last frame drew: the splash picture's scale (0 when none) and the copies of the tile.
    float GetDrawnSplashScale() const { return m_drawnSplashScale.load(); }
    int GetDrawnTiles() const { return m_drawnTiles.load(); }
    const Tools::Image2DRgba& GetShadow() const { return m_imgShadow; }
    const Tools::Image2DRgba& GetBackground() const { return m_imgBackground; }

private:
    void RenderBackground(int cw, int ch);
    void RenderVignette(const Tools::Box2D<int>& client);
    void RenderSplash(int cw, int ch);

    std::atomic<bool> m_splashLoaded{false};
    std::atomic<bool> m_shadowBuilt{false};
    std::atomic<bool> m_backgroundLoaded{false};
    Tools::Image2DRgba m_imgSplash;
    Tools::Image2DRgba m_imgShadow;
    Corlune::Insight2D m_insightSplash;
    Corlune::Insight2D m_insightShadow;
    Tools::Image2DRgba m_imgBackground;
    Corlune::Insight2D m_insightBackground;
    Tools::Folder m_pictureFolder;
    std::atomic<float> m_drawnSplashScale{0.0f};
    std::atomic<int> m_drawnTiles{0};
};

}  // namespace Tessarin::Kelvora
