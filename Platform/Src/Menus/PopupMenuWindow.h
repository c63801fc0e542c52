#pragma once

#include "Platform/User.h"

namespace Platform::Detail {

// Shows the menu at the screen point and answers the id of the item clicked, 0 when dismissed.
UINT RunPopupMenuWindow(HMENU menu, int x, int y, HWND owner);

}  // namespace Platform::Detail
