/*
 * Ties a portable frame to the platform implementation that CreateFrameImp() makes.
 */
#include "UI/Frame.h"

#include "UI/PlatformFactory.h"

namespace Tessarin::UI {

Frame::Frame()
{
    SetBridge(CreateFrameImp(this), true);
}

Frame::~Frame() = default;

}  // namespace Tessarin::UI
