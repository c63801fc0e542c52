#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/FilePath.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/IGL/IGL2D.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tessarin::UI {

// A GL-drawn view of one picture from a file or from the application's resource bundle (a path of more than two
// characters that starts with "//"; a bundle miss falls back to the file of that name), read once when its window
// is made and scaled into the window in one of four ways. Its background is the picture's top-left pixel when
// that is not transparent, the button face otherwise and whenever the picture did not load. It never takes the
// keyboard focus.
class Image : public GL2D {
public:
    // Scale modes; any other value draws the picture once at its own size.
    static constexpr int32_t kStretch = 0;
    static constexpr int32_t kFit = 1;
    static constexpr int32_t kFill = 2;
    static constexpr int32_t kTile = 3;

    explicit Image(int32_t scaleMode);
    Image(const std::string& path, int32_t scaleMode);
    Image(const Tools::FilePath& path, int32_t scaleMode);
    ~Image() override;

    // The first creation only: loads the picture.
    void OnCreate() override;
    void OnRender() override;
    bool IsTabStop() override { return false; }

    bool IsLoaded() const { return m_loaded.load(); }
    bool IsLoadAttempted() const { return m_loadAttempted; }
    const Tools::FilePath& GetPath() const { return m_path; }
    // What the last frame drew: the scale of x and y, and the copies of the picture.
    float GetDrawnScaleX() const { return m_drawnScaleX.load(); }
    float GetDrawnScaleY() const { return m_drawnScaleY.load(); }
    int32_t GetDrawnCopies() const { return m_drawnCopies.load(); }

private:
    void LoadPicture();

    int32_t m_scaleMode;
    std::atomic<bool> m_loaded{false};
    bool m_loadAttempted = false;
    Tools::FilePath m_path;
    Tools::Image2DRgba m_picture;
    Corlune::Insight2D m_renderer;
    bool m_rendererFilled = false;
    std::atomic<float> m_drawnScaleX{0.0f};
    std::atomic<float> m_drawnScaleY{0.0f};
    std::atomic<int32_t> m_drawnCopies{0};
};

}  // namespace Tessarin::UI
