#pragma once

// The program's input: where the display back end hands over the X server's pointer and key events. Each call
// takes its event as the window manager of the platform layer sees a person's input (hit-testing, capture, double
// clicks, key state) and posts the message to the window it goes to. The tests' seams (Platform/Testing.h) enter
// their input through these same calls.

#include "Platform/User.h"

namespace Platform::Input {

enum class MouseButton { Left, Right, Middle };

// Mouse input at a point in screen coordinates. The message goes to the window that has the capture, else to the
// visible, enabled window under the point; a press activates its top-level window. Presses on a window whose class
// has CS_DBLCLKS within the double-click time and distance of the previous press become double clicks.
void DeliverMouseMove(POINT screen);
void DeliverMouseButton(MouseButton button, bool down, POINT screen);
void DeliverMouseWheel(POINT screen, int delta);

// Key input goes to the window with the focus (else to the active window). The key state that GetKeyState reports
// changes when the window's thread takes the key message from its queue; GetAsyncKeyState changes at once.
void DeliverKey(int virtualKey, bool down);
// Each byte of the text as a WM_CHAR, as typing it would give after TranslateMessage.
void DeliverText(const char* text);

}  // namespace Platform::Input
