#pragma once

#include "Platform/User.h"

#include <string>
#include <vector>

namespace Platform::Detail {

struct ModalButton {
    int id;
    std::string text;
};

// Dispatches the thread's messages until done is set; answers false when WM_QUIT ended the loop, which is then posted
// again for the loop outside. Key messages go to keys when it is given: all of them, or with allKeys false only
// Enter and Escape (the others stay with the focused control).
bool RunNestedLoop(const bool& done, HWND keys = nullptr, bool allKeys = true);

// A sign beside the text: a white glyph on a coloured square; glyph 0 shows none.
struct ModalIcon {
    char glyph = 0;
    COLORREF color = 0;
};

// A window with a text and a row of buttons over the owner (or the screen's middle), shown while a nested message
// loop runs; the owner is disabled meanwhile. Answers the id of the button clicked, closeAnswer when the window is
// closed (the close box is refused while closeAnswer is 0), 0 when WM_QUIT ended the loop (it is posted again).
int RunModalWindow(HWND owner, const std::string& caption, const std::string& text,
                   const std::vector<ModalButton>& buttons, int defaultButton, int closeAnswer, ModalIcon icon = {});

}  // namespace Platform::Detail
