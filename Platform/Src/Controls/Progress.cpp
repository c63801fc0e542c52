// "msctls_progress32": a bar filled to its position within its range.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include "Platform/CommCtrl.h"

#include <algorithm>

namespace Platform::Detail {

namespace {

// The range is stored as given, so `low` may exceed `high`; MoveTo orders the two itself before
// limiting the position. CLR_DEFAULT stands for the system highlight colour, looked up at each
// painting.
struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
};

void PaintProgress(HWND window, HDC dc)
{
    ProgressState* state = StateOf<ProgressState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
    // At least 1, so an empty range does not divide by zero; the position then equals `low` and
    // nothing is filled.
    int span = std::max(1, state->high - state->low);
    double part = static_cast<double>(state->position - state->low) / span;
    RECT filled = client;
    // Keeps the bar inside the one-pixel frame. In a control 102 wide, 100 remain, and position 50
    // of 0 to 200 fills 25 of them.
    InflateRect(&filled, -1, -1);
    if (GetWindowLongA(window, GWL_STYLE) & PBS_VERTICAL)
        filled.top = filled.bottom - static_cast<int>((filled.bottom - filled.top) * part);
    else
        filled.right = filled.left + static_cast<int>((filled.right - filled.left) * part);
    COLORREF color = state->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : state->bar;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &filled, brush);
    DeleteObject(brush);
}

// Moves to the position, kept within the range; answers the previous one.
LRESULT MoveTo(HWND window, ProgressState& state, int position)
{
    int previous = state.position;
    // std::clamp needs its lower bound first, hence the ordering of a range that may be reversed.
    state.position = std::clamp(position, std::min(state.low, state.high), std::max(state.low, state.high));
    if (state.position != previous)
        Redraw(window);
    return previous;
}

LRESULT SetRange(HWND window, ProgressState& state, int low, int high)
{
    // Each limit is cut to 16 bits in this answer; PBM_GETRANGE gives them in full.
    LRESULT previous = MAKELRESULT(static_cast<WORD>(state.low), static_cast<WORD>(state.high));
    state.low = low;
    state.high = high;
    MoveTo(window, state, state.position);
    // Needed even when the position stays put: 50 drops from half to a quarter of the bar when 0
    // to 100 becomes 0 to 200.
    Redraw(window);
    return previous;
}

}  // namespace

LRESULT ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ProgressState>(window, message, wParam, lParam, result, PaintProgress))
        return result;
    ProgressState* state = StateOf<ProgressState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case PBM_SETRANGE:
        // The casts to short keep the sign, so a low word of 0xFFF6 means -10.
        return SetRange(window, *state, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case PBM_SETRANGE32:
        return SetRange(window, *state, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<PBRANGE*>(lParam);
            range->iLow = state->low;
            range->iHigh = state->high;
        }
        return wParam ? state->low : state->high;
    case PBM_SETPOS:
        return MoveTo(window, *state, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return MoveTo(window, *state, state->position + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        int previous = state->step;
        state->step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        int previous = state->position;
        int next = state->position + state->step;
        // With step 10 in 0 to 100, 90 goes to 100 and shows a full bar, and the next step gives
        // 110 and so 0. A negative step that falls below the range also lands on `low`.
        if (next > std::max(state->low, state->high) || next < std::min(state->low, state->high))
            next = state->low;  // stepping past the end starts again
        MoveTo(window, *state, next);
        return previous;
    }
    case PBM_GETPOS:
        return state->position;
    case PBM_SETBARCOLOR: {
        COLORREF previous = state->bar;
        state->bar = static_cast<COLORREF>(lParam);
        Redraw(window);
        return static_cast<LRESULT>(previous);
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
