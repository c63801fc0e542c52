#pragma once

#include "Platform/User.h"

#include <optional>

namespace Platform::Detail {

// Shows the menu at the screen point and answers the id of the item clicked, 0 when dismissed.
UINT RunPopupMenuWindow(HMENU menu, int x, int y, HWND owner);
// Where the press outside the menu that dismissed the thread's last menu was (screen coordinates), once; none
// when a choice, a key or the loss of the capture ended it.
std::optional<POINT> TakeDismissingPress();

}  // namespace Platform::Detail
