#pragma once

#include "Corlune/Volume/Insight2D.h"
#include "Tools/Folder.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/IGL/IGL2D.h"

#include <atomic>

namespace Tessarin::Kelvora {

// The library's logo at its natural size in the top-right corner, 10 pixels from the right edge; a window
// narrower than the logo cuts it on the left. The picture is looked for when the window is made: in the resource
// bundle first, then beside the executable.
class TessarinLogo : public UI::GL2D {
public:
    static constexpr int kRightMargin = 10;

    TessarinLogo();
    ~TessarinLogo() override;

    void OnCreate() override;
    void OnRender() override;
    bool IsTabStop() override { return false; }

    // The folder of the file source; the executable's folder unless set.
    void SetPictureFolder(const Tools::Folder& folder) { m_pictureFolder = folder; }
    bool IsLogoLoaded() const { return m_logoLoaded.load(); }

private:
    std::atomic<bool> m_logoLoaded{false};
    Tools::Image2DRgba m_imgLogo;
    Corlune::Insight2D m_insightLogo;
    Tools::Folder m_pictureFolder;
};

}  // namespace Tessarin::Kelvora
