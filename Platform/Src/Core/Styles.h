#pragma once

#include "Platform/User.h"

namespace Platform::Detail {

// A window is a child only with WS_CHILD alone: WS_POPUP together with it makes a pop-up owned by the window
// given as its parent, which is how owned dialogs are made.
inline bool IsChildStyle(DWORD style)
{
    return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
}

}  // namespace Platform::Detail
