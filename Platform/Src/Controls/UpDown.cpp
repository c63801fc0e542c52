// "msctls_updown32": two arrows that step a position within a range, shown in a buddy window when asked.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include "Platform/CommCtrl.h"

#include <algorithm>
#include <string>

namespace Platform::Detail {

namespace {

// An arrow held down steps again after a pause, then at a steady pace.
constexpr UINT_PTR RepeatTimer = 1;
// Five times the steady interval, so that a short click gives a single step.
constexpr UINT FirstRepeatMilliseconds = 400;
constexpr UINT RepeatMilliseconds = 80;

struct UpDownState : ControlState {
    // May be greater than maximum: a reversed range is allowed and swaps the arrows' direction.
    // Low and High give the ordered bounds.
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    // Null when there is none; the control moves and labels this window but does not destroy it.
    HWND buddy = nullptr;
    int pressed = 0;  // +1 up arrow, -1 down arrow, 0 none
};

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

void PaintArrow(HDC dc, RECT rect, bool pressed)
{
    FillRect(dc, &rect, GetSysColorBrush(pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
}

// The up (increasing) arrow's half and the other one: top and bottom, or right and left for UDS_HORZ.
std::pair<RECT, RECT> Arrows(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    if (StyleOf(window) & UDS_HORZ) {
        int middle = client.right / 2;
        return {RECT{middle, 0, client.right, client.bottom}, RECT{0, 0, middle, client.bottom}};
    }
    // RECT excludes its right and bottom edges, so the shared middle line belongs to one arrow
    // alone. A height of 17 gives the upper arrow 8 pixels and the lower one 9.
    int middle = client.bottom / 2;
    return {RECT{0, 0, client.right, middle}, RECT{0, middle, client.right, client.bottom}};
}

void PaintUpDown(HWND window, HDC dc)
{
    UpDownState* state = StateOf<UpDownState>(window);
    if (!state)
        return;
    auto [up, down] = Arrows(window);
    PaintArrow(dc, up, state->pressed > 0);
    PaintArrow(dc, down, state->pressed < 0);
}

// std::clamp needs its bounds in order, so a reversed range must go through Low and High.
int Low(const UpDownState& state)
{
    return std::min(state.minimum, state.maximum);
}

int High(const UpDownState& state)
{
    return std::max(state.minimum, state.maximum);
}

// Replaces the buddy's text with the plain decimal position, provided UDS_SETBUDDYINT is set.
void ShowInBuddy(HWND window, const UpDownState& state)
{
    if (state.buddy && (StyleOf(window) & UDS_SETBUDDYINT))
        SetWindowTextA(state.buddy, std::to_string(state.position).c_str());
}

// One step of an arrow: the parent may refuse it through UDN_DELTAPOS, else the position moves and the parent
// gets WM_VSCROLL / WM_HSCROLL with SB_THUMBPOSITION.
void Step(HWND window, UpDownState& state, int direction)
{
    // Up means towards maximum: with minimum 100 and maximum 0, the up arrow gives -1.
    int delta = state.maximum >= state.minimum ? direction : -direction;
    HWND parent = GetParent(window);
    NMUPDOWN notice{};
    notice.hdr.hwndFrom = window;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    notice.hdr.code = UDN_DELTAPOS;
    notice.iPos = state.position;
    notice.iDelta = delta;
    if (parent && SendMessageA(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice)))
        return;
    // The step is read back from the notice because the parent may have changed iDelta while
    // handling UDN_DELTAPOS.
    int next = state.position + notice.iDelta;
    // In a range of 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and stays
    // at 10 without it. Wrapping lands on the far bound itself, however large the overshoot.
    if (next > High(state))
        next = (StyleOf(window) & UDS_WRAP) ? Low(state) : High(state);
    else if (next < Low(state))
        next = (StyleOf(window) & UDS_WRAP) ? High(state) : Low(state);
    state.position = next;
    // Before the scroll messages, so a parent that reads the buddy while handling them finds the
    // new number.
    ShowInBuddy(window, state);
    if (!parent)
        return;
    UINT scroll = (StyleOf(window) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(state.position)),
                 reinterpret_cast<LPARAM>(window));
    // Sent after each step, including the repeats of a held arrow, not once at release.
    SendMessageA(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(state.position)),
                 reinterpret_cast<LPARAM>(window));
}

void Press(HWND window, UpDownState& state, LPARAM lParam)
{
    auto [up, down] = Arrows(window);
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    state.pressed = PtInRect(&up, at) ? 1 : (PtInRect(&down, at) ? -1 : 0);
    if (!state.pressed)
        return;
    // Keeps the button's release coming here even if the cursor has left the arrows.
    SetCapture(window);
    Redraw(window);
    Step(window, state, state.pressed);
    // Started after the first step, so time the parent spends handling that step does not shorten
    // the pause.
    SetTimer(window, RepeatTimer, FirstRepeatMilliseconds, nullptr);
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control takes the buddy's height and sits inside its right or left edge,
// and the buddy gives up that width.
void AlignWithBuddy(HWND window, const UpDownState& state)
{
    DWORD style = StyleOf(window);
    if (!state.buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    RECT own, buddy;
    GetWindowRect(window, &own);
    GetWindowRect(state.buddy, &buddy);
    HWND parent = GetParent(window);
    // GetWindowRect gives screen coordinates, while MoveWindow on a child window expects the
    // parent's; the two points are the rectangle's corners.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&buddy), 2);
    // A control created without a width gets 16 pixels.
    int width = own.right > own.left ? static_cast<int>(own.right - own.left) : 16;
    int height = buddy.bottom - buddy.top;
    bool right = (style & UDS_ALIGNRIGHT) != 0;
    // With UDS_ALIGNRIGHT, a buddy from 100 to 200 and a width of 16, the buddy shrinks to 100 to
    // 184 and the control takes 184 to 200.
    MoveWindow(state.buddy, right ? buddy.left : buddy.left + width, buddy.top, buddy.right - buddy.left - width,
               height, TRUE);
    MoveWindow(window, right ? buddy.right - width : buddy.left, buddy.top, width, height, TRUE);
}

void SetBuddy(HWND window, UpDownState& state, HWND buddy)
{
    // A handle that is not a window counts as no buddy, and both calls below then do nothing.
    state.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    AlignWithBuddy(window, state);
    ShowInBuddy(window, state);
}

// Moves without telling the parent and returns the old position, as the set messages must. The
// range messages call it with the current position to pull that into the new bounds.
LRESULT SetPosition(HWND window, UpDownState& state, int position)
{
    int previous = state.position;
    state.position = std::clamp(position, Low(state), High(state));
    ShowInBuddy(window, state);
    return previous;
}

}  // namespace

LRESULT UpDownProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<UpDownState>(window, message, wParam, lParam, result, PaintUpDown))
        return result;
    UpDownState* state = StateOf<UpDownState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (StyleOf(window) & UDS_AUTOBUDDY)
            SetBuddy(window, *state, GetWindow(window, GW_HWNDPREV));
        return 0;
    case UDM_SETRANGE:
        // The minimum is in the high word here, the reverse of the trackbar's TBM_SETRANGE. Both
        // words are signed.
        state->minimum = static_cast<short>(HIWORD(lParam));
        state->maximum = static_cast<short>(LOWORD(lParam));
        SetPosition(window, *state, state->position);
        return 0;
    case UDM_SETRANGE32:
        state->minimum = static_cast<int>(wParam);
        state->maximum = static_cast<int>(lParam);
        SetPosition(window, *state, state->position);
        return 0;
    case UDM_GETRANGE:
        // Carries 16 bits per bound; a range set through UDM_SETRANGE32 may need UDM_GETRANGE32 to
        // be read whole.
        return MAKELRESULT(static_cast<WORD>(state->maximum), static_cast<WORD>(state->minimum));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = state->minimum;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = state->maximum;
        return 0;
    case UDM_SETPOS:
        return SetPosition(window, *state, static_cast<short>(LOWORD(lParam)));
    case UDM_SETPOS32:
        return SetPosition(window, *state, static_cast<int>(lParam));
    case UDM_GETPOS:
        // The zero high word tells the caller that there was no error.
        return MAKELRESULT(static_cast<WORD>(state->position), 0);
    case UDM_GETPOS32:
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = FALSE;
        return state->position;
    case UDM_SETBUDDY: {
        // Saved first because SetBuddy overwrites the handle the caller is to get back.
        HWND previous = state->buddy;
        SetBuddy(window, *state, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(state->buddy);
    case WM_LBUTTONDOWN:
    // In quick clicking, every second press can arrive as a double click, so it has to step as
    // well.
    case WM_LBUTTONDBLCLK:
        Press(window, *state, lParam);
        return 0;
    case WM_LBUTTONUP:
        KillTimer(window, RepeatTimer);
        if (state->pressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
            // procedure before it returns.
            state->pressed = 0;
            ReleaseCapture();
            Redraw(window);
        }
        return 0;
    case WM_TIMER:
        // A timer message already queued at release is ignored because pressed is 0 by then.
        if (wParam == RepeatTimer && state->pressed) {
            // Setting the same timer id replaces the running timer, which turns the 400
            // millisecond pause into the 80 millisecond pace.
            SetTimer(window, RepeatTimer, RepeatMilliseconds, nullptr);
            Step(window, *state, state->pressed);
        }
        return 0;
    case WM_CAPTURECHANGED:
        KillTimer(window, RepeatTimer);
        // Capture lost to another window ends the press, since the button's release may no longer
        // arrive here.
        if (reinterpret_cast<HWND>(lParam) != window)
            state->pressed = 0;
        return 0;
    case WM_KEYDOWN:
        if ((StyleOf(window) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
            Step(window, *state, wParam == VK_UP ? 1 : -1);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
