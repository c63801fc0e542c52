#pragma once

#include "Tools/Vector2D.h"

#include <cstdint>

namespace Tessarin::UI {

class IWindow;

// Event flag bits of the input records, the same bits as a window's key mask.
enum EventFlag : int32_t {
    kControlFlag = 1,
    kShiftFlag = 2,
    kLeftButtonFlag = 0x10,
    kMiddleButtonFlag = 0x20,
    kRightButtonFlag = 0x40,
    kButtonFlags = 0x70,
};

// The window an input event happened in (the portable window), the size of its client area less docked toolbars
// and the event flags.
struct MouseEventBase {
    IWindow* window = nullptr;
    Tools::Vector2D<float> windowSize;
    int32_t flags = 0;
};

// A mouse event at a position in client pixels.
struct MouseEvent : MouseEventBase {
    Tools::Vector2D<int> position;
};

// A wheel turn: the signed delta; its position stays (0, 0).
struct MouseWheelEvent : MouseEvent {
    int32_t delta = 0;
};

// A key with the window's key mask as its flags.
struct KeyEvent : MouseEventBase {
    int32_t key = 0;
};

}  // namespace Tessarin::UI
