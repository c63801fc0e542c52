#pragma once

#include "Tools/FilePath.h"
#include "Type/BaseID.h"
#include "UI/ITopLevelWindow.h"

#include <cstdint>

// The splash's opacity, 0 to 255, as its fade goes on.
TESSARIN_SELECTION_SET(Splash, Opacity)

namespace Tessarin::UI {

// A splash window: a shaped, topmost window showing an image whose fully transparent pixels are cut away. It
// fades in and keeps repainting itself and the controls placed on it. An application derives from it, names
// the image and may colour the static texts on it.
class ISplash : public ITopLevelWindow {
public:
    ISplash() = default;
    explicit ISplash(ISplash* owner) : ITopLevelWindow(owner) {}
    ~ISplash() override;

    // The image shown: a bundle entry of that name, else the file. None here.
    virtual Tools::FilePath GetImagePath() { return Tools::FilePath(); }
    // Red, green and blue of the static texts' text and background; false leaves the system's.
    virtual bool GetTextColor(uint8_t (&rgb)[3]);
    virtual bool GetBackgroundColor(uint8_t (&rgb)[3]);
};

}  // namespace Tessarin::UI
