// "msctls_trackbar32": a thumb on a channel. It moves itself, then tells the parent with the TB_ codes through
// WM_HSCROLL / WM_VSCROLL.

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include "Platform/CommCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Platform::Detail {

namespace {

// Runs a trackbar window from one state per window: messages change the state, and painting
// derives channel, ticks and thumb from it. PixelOf and PositionAt map between position and pixel
// in opposite directions, both on the channel ends. Mouse and keyboard input goes through
// UserMove, which clamps and stores the position before it notifies the parent. TBM_SETPOS and the
// range messages change the state without notifying the parent.
constexpr int ThumbBreadth = 10;

// Holds minimum <= position <= maximum: MoveTo and SetRange are the two writers of position, and
// both clamp it.
struct TrackbarState : ControlState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int line = 1;
    int page = 20;
    // In position units, not pixels; TBM_SETTICFREQ keeps it at 1 or more.
    int ticFrequency = 1;
    // Set by a press on the thumb and cleared by the button's release; mouse moves are ignored
    // while it is false.
    bool dragging = false;
};

bool Vertical(HWND window)
{
    return (GetWindowLongA(window, GWL_STYLE) & TBS_VERT) != 0;
}

// The channel's first and last pixel along the bar, where the thumb's middle can be.
std::pair<int, int> Channel(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    int length = Vertical(window) ? client.bottom : client.right;
    // Half a thumb plus a small margin stays free at both ends, so a bar 100 pixels long gets 7
    // and 92. On a very short bar both ends become 7; last must not fall below first, because
    // PositionAt clamps between them.
    return {ThumbBreadth / 2 + 2, std::max(ThumbBreadth / 2 + 2, length - ThumbBreadth / 2 - 3)};
}

int PixelOf(HWND window, const TrackbarState& state)
{
    auto [first, last] = Channel(window);
    // An empty range would divide by zero; with a span of 1 the thumb then rests at the first
    // pixel.
    int span = std::max(1, state.maximum - state.minimum);
    // With ends 7 and 92 and a range of 0 to 100, position 20 lands on 7 + 20 * 85 / 100 = 24. The
    // product is taken in 64 bits because a wide range could overflow an int.
    return first + static_cast<int>(static_cast<long long>(state.position - state.minimum) * (last - first) / span);
}

int PositionAt(HWND window, const TrackbarState& state, int pixel)
{
    auto [first, last] = Channel(window);
    int length = std::max(1, last - first);
    // A drag beyond either end of the channel counts as its end, so it gives the minimum or the
    // maximum.
    long long offset = std::clamp(pixel, first, last) - first;
    // Adding half the length rounds to the nearest position. With ends 7 and 92 and a range of 0
    // to 100, pixel 50 has offset 43, and (4300 + 42) / 85 gives 51 where plain division would
    // give 50.
    return state.minimum + static_cast<int>((offset * (state.maximum - state.minimum) + length / 2) / length);
}

// TBS_AUTOTICKS: a mark every tick frequency below (or right of) the channel, never closer than two pixels.
void PaintTicks(HWND window, HDC dc, const TrackbarState& state, int offset)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    if (!(style & TBS_AUTOTICKS) || (style & TBS_NOTICKS))
        return;
    auto [first, last] = Channel(window);
    int span = std::max(1, state.maximum - state.minimum);
    int step = std::max(1, state.ticFrequency);
    // For a range of 0 to 1000 on 85 pixels, a frequency of 1 gives 0 pixels per step, so the step
    // becomes 2000 / 85 = 23. Widened marks need not fall on multiples of the frequency.
    if (static_cast<long long>(last - first) * step / span < 2)
        step = std::max(1, span * 2 / std::max(1, last - first));
    bool vertical = Vertical(window);
    for (int value = state.minimum; value <= state.maximum; value += step) {
        // The same formula as in PixelOf, so a mark lines up with the thumb's middle at that
        // value.
        int at = first + static_cast<int>(static_cast<long long>(value - state.minimum) * (last - first) / span);
        RECT mark = vertical ? RECT{offset, at, offset + 3, at + 1} : RECT{at, offset, at + 1, offset + 3};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
    }
}

void PaintTrackbar(HWND window, HDC dc)
{
    TrackbarState* state = StateOf<TrackbarState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    HBRUSH background = ControlColors(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    auto [first, last] = Channel(window);
    bool vertical = Vertical(window);
    int middle = (vertical ? client.right : client.bottom) / 2;
    RECT channel = vertical ? RECT{middle - 2, first, middle + 2, last} : RECT{first, middle - 2, last, middle + 2};
    FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &channel, GetSysColorBrush(COLOR_BTNSHADOW));
    PaintTicks(window, dc, *state, middle + 6);
    // The thumb is drawn last so that it covers the channel and ticks beneath it.
    int at = PixelOf(window, *state);
    int half = ThumbBreadth / 2;
    RECT thumb = vertical ? RECT{2, at - half, client.right - 2, at + half}
                          : RECT{at - half, 2, at + half, client.bottom - 2};
    FillRect(dc, &thumb, GetSysColorBrush(IsEnabled(window) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
}

// The position travels in the high word, so the parent gets 16 bits of it; wider values have to be
// read with TBM_GETPOS. The window handle in lParam tells the parent which control is speaking.
void Tell(HWND window, WORD code, int position)
{
    HWND parent = GetParent(window);
    if (parent)
        SendMessageA(parent, Vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                     reinterpret_cast<LPARAM>(window));
}

void MoveTo(HWND window, TrackbarState& state, int position)
{
    position = std::clamp(position, state.minimum, state.maximum);
    if (position == state.position)
        return;
    state.position = position;
    Redraw(window);
}

// A move made by the user: the thumb moves, then the parent hears of it.
void UserMove(HWND window, TrackbarState& state, WORD code, int position)
{
    MoveTo(window, state, position);
    // The parent is told even if clamping left the thumb where it was. The two thumb codes carry
    // the clamped position, not the requested one; the other codes carry 0.
    Tell(window, code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? state.position : 0);
}

int Along(HWND window, LPARAM lParam)
{
    // The signed macros matter during a captured drag, when the cursor can be left of or above the
    // window.
    return Vertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

void Press(HWND window, TrackbarState& state, LPARAM lParam)
{
    SetFocus(window);
    int at = Along(window, lParam);
    int thumb = PixelOf(window, state);
    // Within 5 pixels of the thumb's middle a press starts a drag; elsewhere it moves one page
    // towards the cursor.
    if (std::abs(at - thumb) <= ThumbBreadth / 2) {
        state.dragging = true;
        // Without capture, the moves and the release outside the window would not arrive here.
        SetCapture(window);
        return;
    }
    if (at < thumb)
        UserMove(window, state, TB_PAGEUP, state.position - state.page);
    else
        UserMove(window, state, TB_PAGEDOWN, state.position + state.page);
    // A page move is complete at once, so it ends here; the later button release finds no drag and
    // sends nothing.
    Tell(window, TB_ENDTRACK, 0);
}

void Drag(HWND window, TrackbarState& state, LPARAM lParam, bool release)
{
    // The cursor alone decides the position; no offset is kept from where the thumb was grabbed.
    int position = PositionAt(window, state, Along(window, lParam));
    UserMove(window, state, release ? TB_THUMBPOSITION : TB_THUMBTRACK, position);
    if (!release)
        return;
    state.dragging = false;
    ReleaseCapture();
    Tell(window, TB_ENDTRACK, 0);
}

// Has to list the same keys as Key, since the release of such a key sends the TB_ENDTRACK that
// closes its move.
bool IsMoveKey(int key)
{
    for (int move : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END})
        if (key == move)
            return true;
    return false;
}

// Returns false for a key it does not use, which the window procedure then passes to the default
// handler. Targets may lie outside the range because MoveTo clamps them.
bool Key(HWND window, TrackbarState& state, int key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        UserMove(window, state, TB_LINEUP, state.position - state.line);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        UserMove(window, state, TB_LINEDOWN, state.position + state.line);
        return true;
    case VK_PRIOR:
        UserMove(window, state, TB_PAGEUP, state.position - state.page);
        return true;
    case VK_NEXT:
        UserMove(window, state, TB_PAGEDOWN, state.position + state.page);
        return true;
    case VK_HOME:
        UserMove(window, state, TB_TOP, state.minimum);
        return true;
    case VK_END:
        UserMove(window, state, TB_BOTTOM, state.maximum);
        return true;
    default:
        return false;
    }
}

void SetRange(HWND window, TrackbarState& state, int minimum, int maximum, bool redraw)
{
    state.minimum = minimum;
    // A maximum below the minimum is raised to it, leaving a range of one position.
    state.maximum = std::max(minimum, maximum);
    // Position 80 becomes 50 when the maximum drops from 100 to 50.
    state.position = std::clamp(state.position, state.minimum, state.maximum);
    if (redraw)
        Redraw(window);
}

}  // namespace

LRESULT TrackbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<TrackbarState>(window, message, wParam, lParam, result, PaintTrackbar))
        return result;
    TrackbarState* state = StateOf<TrackbarState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case TBM_GETPOS:
        return state->position;
    case TBM_GETRANGEMIN:
        return state->minimum;
    case TBM_GETRANGEMAX:
        return state->maximum;
    case TBM_SETPOS:
        MoveTo(window, *state, static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        // Both halves are sign-extended, so a packed range such as -10 to 10 keeps its negative
        // end.
        SetRange(window, *state, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), wParam);
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(window, *state, static_cast<int>(lParam), state->maximum, wParam);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(window, *state, state->minimum, static_cast<int>(lParam), wParam);
        return 0;
    case TBM_SETTICFREQ:
        state->ticFrequency = std::max(1, static_cast<int>(wParam));
        Redraw(window);
        return 0;
    case TBM_SETPAGESIZE:
        return std::exchange(state->page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
        return state->page;
    case TBM_SETLINESIZE:
        return std::exchange(state->line, static_cast<int>(lParam));
    case TBM_GETLINESIZE:
        return state->line;
    case WM_LBUTTONDOWN:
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
    case WM_KEYDOWN:
        return Key(window, *state, static_cast<int>(wParam)) ? 0 : DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        if (IsMoveKey(static_cast<int>(wParam)))
            Tell(window, TB_ENDTRACK, 0);
        return 0;
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys to this control instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
