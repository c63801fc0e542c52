// "SCROLLBAR" controls and the scroll-bar values of windows with WS_HSCROLL or WS_VSCROLL.

#include "ControlProcedures.h"
#include "ControlSupport.h"
#include "ScrollGeometry.h"

#include "Platform/CommCtrl.h"
#include "Platform/Testing.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Platform::Detail {

namespace {

// The values of a bar, kept as a full SCROLLINFO (range 0 to 100 until set).
SCROLLINFO InitialValues()
{
    // Controls and window bars both start from this, so a bar nobody has set reads as position 0.
    return SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
}

// During a drag only `nTrackPos` follows the mouse. `nPos` stays until someone sets it, normally
// the parent in answer to the notifications.
struct ScrollBarState : ControlState {
    SCROLLINFO values = InitialValues();
    bool dragging = false;
    int grab = 0;  // where in the thumb the mouse took it
};

// Values of the bars that windows draw in their frames, by window and bar.
std::mutex g_windowBarsMutex;
// Entries appear on first use, reading included. Hold g_windowBarsMutex for every access.
std::map<std::pair<HWND, int>, SCROLLINFO> g_windowBars;

// The order matters: the page is limited by the new range, and the position by both. A maximum
// below the minimum is raised to it, and a page of 500 in 0 to 99 becomes 100. The position is
// limited even when it was not given, since a new range or page may have left it outside.
void Apply(SCROLLINFO& values, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        values.nMin = info.nMin;
        values.nMax = std::max(info.nMax, info.nMin);
    }
    if (info.fMask & SIF_PAGE)
        values.nPage = std::min<UINT>(info.nPage, static_cast<UINT>(values.nMax - values.nMin + 1));
    if (info.fMask & SIF_POS)
        values.nPos = info.nPos;
    values.nPos = ClampPosition(values, values.nPos);
}

// Fills just the fields the mask asks for and leaves the caller's others untouched.
void Read(const SCROLLINFO& values, SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = values.nMin;
        info.nMax = values.nMax;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = values.nPage;
    if (info.fMask & SIF_POS)
        info.nPos = values.nPos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = values.nTrackPos;
}

bool Vertical(HWND window)
{
    return (GetWindowLongA(window, GWL_STYLE) & SBS_VERT) != 0;
}

// Passes the length along the bar first and its thickness second. Painting, pressing and dragging
// all take their layout from here, so what is drawn and what is hit agree.
ScrollGeometry LayoutOf(HWND window, const SCROLLINFO& values)
{
    RECT client;
    GetClientRect(window, &client);
    bool vertical = Vertical(window);
    return GeometryOf(vertical ? client.bottom : client.right, vertical ? client.right : client.bottom, values);
}

// The message has room for 16 bits of position, so 70000 arrives as 4464. A parent with larger
// ranges has to ask for the values with SBM_GETSCROLLINFO.
void Tell(HWND window, WORD code, int position)
{
    HWND parent = GetParent(window);
    if (parent)
        SendMessageA(parent, Vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                     reinterpret_cast<LPARAM>(window));
}

// A stretch of the bar from one offset to another along its length, across its whole thickness.
RECT Part(HWND window, int from, int to)
{
    RECT client;
    GetClientRect(window, &client);
    return Vertical(window) ? RECT{0, from, client.right, to} : RECT{from, 0, to, client.bottom};
}

void PaintScrollBar(HWND window, HDC dc)
{
    ScrollBarState* state = StateOf<ScrollBarState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    ControlColors(window, dc, WM_CTLCOLORSCROLLBAR);
    FillRect(dc, &client, GetSysColorBrush(COLOR_SCROLLBAR));
    ScrollGeometry layout = LayoutOf(window, state->values);
    for (RECT arrow : {Part(window, 0, layout.arrow), Part(window, layout.length - layout.arrow, layout.length)}) {
        FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &arrow, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    RECT thumb = Part(window, layout.thumbStart, layout.thumbStart + layout.thumbLength);
    FillRect(dc, &thumb, GetSysColorBrush(IsEnabled(window) ? COLOR_BTNSHADOW : COLOR_BTNFACE));
}

// The thumb starts a drag and reports nothing yet. Any other part is reported once, followed by
// SB_ENDSCROLL, and the control leaves its own position alone.
void Press(HWND window, ScrollBarState& state, LPARAM lParam)
{
    int at = Vertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    ScrollGeometry layout = LayoutOf(window, state.values);
    WORD part = PartAt(layout, at);
    if (part == SB_THUMBTRACK) {
        state.dragging = true;
        // Keeps the thumb from jumping to the mouse: pressed at 40 with the thumb starting at 30,
        // this is 10, and a move to 55 asks for a start of 45.
        state.grab = at - layout.thumbStart;
        state.values.nTrackPos = state.values.nPos;
        // Brings the moves and the release here even when the mouse leaves the control.
        SetCapture(window);
        return;
    }
    Tell(window, part, state.values.nPos);
    Tell(window, SB_ENDSCROLL, 0);
}

void Drag(HWND window, ScrollBarState& state, LPARAM lParam, bool release)
{
    int at = Vertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    ScrollGeometry layout = LayoutOf(window, state.values);
    // Stored before the parent is told, so a parent that reads SIF_TRACKPOS while handling the
    // message gets the current value in full.
    state.values.nTrackPos = PositionForThumb(layout, state.values, at - state.grab);
    if (!release) {
        Tell(window, SB_THUMBTRACK, state.values.nTrackPos);
        return;
    }
    // Cleared before the parent is told, so mouse moves handled during its reply no longer count
    // as dragging.
    state.dragging = false;
    ReleaseCapture();
    Tell(window, SB_THUMBPOSITION, state.values.nTrackPos);
    Tell(window, SB_ENDSCROLL, 0);
}

// The values of a bar: the control's own for SB_CTL, else those kept for the window.
template <typename Function>
auto WithValues(HWND window, int bar, Function function)
{
    // A control without state gets throwaway initial values, so the function has something to work
    // on.
    if (bar == SB_CTL) {
        ScrollBarState* state = StateOf<ScrollBarState>(window);
        SCROLLINFO none = InitialValues();
        return function(state ? state->values : none);
    }
    // Held while the function runs. The mutex is not recursive, so the function must not call back
    // into the window-bar functions or send messages that might.
    std::lock_guard<std::mutex> lock(g_windowBarsMutex);
    auto found = g_windowBars.try_emplace({window, bar}, InitialValues()).first;
    return function(found->second);
}

}  // namespace

LRESULT ScrollBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ScrollBarState>(window, message, wParam, lParam, result, PaintScrollBar))
        return result;
    ScrollBarState* state = StateOf<ScrollBarState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    SCROLLINFO& values = state->values;
    switch (message) {
    // Answers the old position, whereas SBM_SETSCROLLINFO and SBM_SETRANGE answer the one now in
    // force.
    case SBM_SETPOS: {
        int old = values.nPos;
        values.nPos = ClampPosition(values, static_cast<int>(wParam));
        if (lParam)
            Redraw(window);
        return old;
    }
    case SBM_GETPOS:
        return values.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        Apply(values, info);
        Redraw(window);
        return values.nPos;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = values.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = values.nMax;
        return 0;
    case SBM_SETSCROLLINFO:
        if (lParam)
            Apply(values, *reinterpret_cast<const SCROLLINFO*>(lParam));
        if (wParam)
            Redraw(window);
        return values.nPos;
    case SBM_GETSCROLLINFO:
        if (!lParam)
            return FALSE;
        Read(values, *reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(window, *state, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (state->dragging)
            Drag(window, *state, lParam, false);
        return 0;
    case WM_LBUTTONUP:
        if (state->dragging)
            Drag(window, *state, lParam, true);
        return 0;
    case WM_KEYDOWN: {
        bool vertical = Vertical(window);
        int key = static_cast<int>(wParam);
        // Arrow keys across the bar's direction match nothing and leave through the last branch,
        // without an SB_ENDSCROLL.
        if (key == (vertical ? VK_UP : VK_LEFT))
            Tell(window, SB_LINEUP, values.nPos);
        else if (key == (vertical ? VK_DOWN : VK_RIGHT))
            Tell(window, SB_LINEDOWN, values.nPos);
        else if (wParam == VK_PRIOR)
            Tell(window, SB_PAGEUP, values.nPos);
        else if (wParam == VK_NEXT)
            Tell(window, SB_PAGEDOWN, values.nPos);
        else if (wParam == VK_HOME)
            Tell(window, SB_TOP, values.nPos);
        else if (wParam == VK_END)
            Tell(window, SB_BOTTOM, values.nPos);
        else
            return 0;
        Tell(window, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between controls.
        return DLGC_WANTARROWS;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail

using namespace Platform::Detail;

// Accepts SB_HORZ, SB_VERT and SB_CTL; SB_BOTH lies above them and is refused. A control keeps its
// own values and is asked by message, while a window's bars are kept in the map. The answer is the
// position after limiting.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (!info || !IsWindow(window) || bar < SB_HORZ || bar > SB_CTL)
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    int position = WithValues(window, bar, [info](SCROLLINFO& values) {
        Apply(values, *info);
        return values.nPos;
    });
    // Comes after WithValues has released the mutex, so frame painting that reads these values can
    // take it.
    if (redraw)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    return position;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(window) || bar < SB_HORZ || bar > SB_CTL)
        return FALSE;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageA(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    return WithValues(window, bar, [info](SCROLLINFO& values) {
        Read(values, *info);
        return TRUE;
    });
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    // Starts at 0, which is therefore the answer when the values cannot be read.
    SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &old);
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return old.nPos;
}

int GetScrollPos(HWND window, int bar)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
    // The comma discards the position SetScrollInfo answers, as a valid position of 0 would
    // otherwise look like failure.
    return IsWindow(window) && (SetScrollInfo(window, bar, &info, redraw), TRUE);
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    // On failure neither output is written.
    if (!GetScrollInfo(window, bar, &info))
        return FALSE;
    if (minimum)
        *minimum = info.nMin;
    if (maximum)
        *maximum = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!IsWindow(window))
        return FALSE;
    if (bar == SB_CTL)
        return ShowWindow(window, show ? SW_SHOWNA : SW_HIDE), TRUE;
    // A value other than SB_HORZ or SB_VERT, such as SB_BOTH, means both bars.
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    DWORD next = show ? (style | bits) : (style & ~bits);
    if (next != style) {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(next));
        // SWP_FRAMECHANGED has the frame worked out anew; the changed style bits alone would not
        // make room for the bar or take it away.
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

namespace {

std::mutex s_initializationMutex;
// In call order, repeats included, guarded by the mutex above.
std::vector<DWORD> s_initializations;

}  // namespace

// The size must match exactly. The requested classes are recorded here and nothing is registered.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    std::lock_guard<std::mutex> lock(s_initializationMutex);
    s_initializations.push_back(init->dwICC);
    return TRUE;
}

std::vector<DWORD> Platform::Testing::CommonControlsInitializations()
{
    std::lock_guard<std::mutex> lock(s_initializationMutex);
    // The copy is made while the lock is held, so the caller can read it freely afterwards.
    return s_initializations;
}
