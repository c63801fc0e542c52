/*
 * Runs a popup menu and delivers the choice. The choice comes from a queued answer if there is
 * one, else from the popup window if one can be shown; failing both, the menu is reported and
 * counts as dismissed.
 */
#include "MenuTable.h"

#include "PopupMenuWindow.h"

#include "../Dialogs/ModalAnswers.h"

#include <string>

namespace Platform::Detail {

namespace {

// Whether the menu tree holds an enabled command item with the id.
bool IsChoosable(HMENU menu, UINT id)
{
    // An unknown id gives false too, as does the id of an item that opens a submenu.
    return WithMenuItem(menu, id, MF_BYCOMMAND, false,
                        [](MenuTable&, const MenuItem& entry) { return (entry.state & MFS_GRAYED) == 0; });
}

std::string Describe(HMENU menu)
{
    std::string text;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char label[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
        text += i ? ", " : "";
        // Submenus are marked, as in "Open, Recent >, Exit".
        text += GetSubMenu(menu, i) ? std::string(label) + " >" : label;
    }
    return text;
}

// The id chosen, 0 when the menu was dismissed.
UINT Choose(HMENU menu, int x, int y, HWND owner)
{
    std::optional<ModalAnswer> answer = TakeModalAnswer();
    if (!answer && CanShowModalWindow())
        return RunPopupMenuWindow(menu, x, y, owner);
    if (!answer) {
        ReportModal("Popup menu [" + Describe(menu) + "]: nothing chosen");
        return 0;
    }
    if (answer->kind == ModalAnswer::Kind::Cancel)
        return 0;
    if (answer->kind != ModalAnswer::Kind::Menu || !IsChoosable(menu, answer->menuId)) {
        ReportModal("Popup menu [" + Describe(menu) + "]: the queued answer names no enabled item; dismissed");
        return 0;
    }
    return answer->menuId;
}

}  // namespace

}  // namespace Platform::Detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu) || !IsWindow(owner))
        return FALSE;
    // Sent before the choice, so the owner can still update items that are then shown or checked.
    if (!(flags & TPM_NONOTIFY))
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = Platform::Detail::Choose(menu, x, y, owner);
    // The id is the result and nothing is posted; 0 stands for a dismissal as well as a failure.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // Posted, so the command is handled after this call has returned.
    if (chosen)
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}
