/*
 * Window procedure of the common-control tests' parent: it turns each WM_NOTIFY, WM_COMMAND and
 * scroll message into a Heard entry in the static log, answering tool-tip requests on the way. The
 * tests read that log after the messages have run.
 */
#include "CommonControlFixture.h"

#include <cstring>

namespace PlatformTest {

namespace {

void AnswerTip(NMHDR* header, Heard& entry)
{
    if (header->code == TBN_GETINFOTIPA) {
        auto* info = reinterpret_cast<NMTBGETINFOTIPA*>(header);
        entry.value = info->iItem;
        // Without this check a cchTextMax of 0 would make the count -1, which becomes a huge
        // size_t.
        if (info->cchTextMax > 0)
            std::strncpy(info->pszText, CommonControlTest::InfoTipText().c_str(),
                         static_cast<size_t>(info->cchTextMax - 1));
    }
    if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        entry.value = static_cast<int>(header->idFrom);
        std::strncpy(info->szText, CommonControlTest::DisplayTipText().c_str(), sizeof info->szText - 1);
    }
}

}  // namespace

LRESULT CommonControlTest::ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        Heard entry{message, header->code, 0, wParam, {}};
        if (header->code == UDN_DELTAPOS)
            entry.value = reinterpret_cast<NMUPDOWN*>(lParam)->iDelta;
        if (header->code == TVN_SELCHANGED)
            entry.value = static_cast<int>(
                reinterpret_cast<UINT_PTR>(reinterpret_cast<NMTREEVIEWA*>(lParam)->itemNew.hItem));
        AnswerTip(header, entry);
        Log().push_back(entry);
        // The result is 1 only for a UDN_DELTAPOS while RefuseSteps is set; other notifications
        // get 0 and do not reach DefWindowProcA.
        return header->code == UDN_DELTAPOS && RefuseSteps();
    }
    // For WM_COMMAND the low word stored as code is the control id, and the notification code
    // lands in value.
    if (message == WM_HSCROLL || message == WM_VSCROLL || message == WM_COMMAND)
        Log().push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), wParam, {}});
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace PlatformTest
