// "ToolbarWindow32": a row (or rows, when wrapping) of buttons with images of image lists and texts, sized to its
// parent's width; tool tips come from the parent when the pointer rests on a button.

#include "ControlProcedures.h"
#include "../Gdi/AcceleratorText.h"
#include "ControlSupport.h"
#include "ImageLists.h"

#include "Platform/CommCtrl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Detail {

namespace {

constexpr UINT_PTR HoverTimer = 1;
// While a button is hot the pointer is looked at now and then: leaving the toolbar sends it no more moves.
constexpr UINT_PTR LeaveTimer = 2;
// Short enough that the hot frame and the tip go soon after the pointer has left.
constexpr UINT LeaveMilliseconds = 200;
// How long the pointer must rest on one button before its tip is asked for.
constexpr UINT HoverMilliseconds = 400;
constexpr int SeparatorWidth = 8;
constexpr int Padding = 4;
constexpr int TipBufferSize = 1024;

// One button as the program gave it, with its own copy of the text. The rectangle is in client
// coordinates and comes from LayOutButtons; it is empty while the button is hidden.
struct ToolbarButton {
    TBBUTTON data{};
    std::string text;
    RECT rect{};
};

struct ToolbarState : ControlState {
    std::vector<ToolbarButton> buttons;
    // Indexed by the high word of a button's image number, see ListOf.
    std::array<HIMAGELIST, 4> lists{};
    // The size the program states with TB_BUTTONSTRUCTSIZE; AddButtons refuses buttons while it
    // differs from this TBBUTTON.
    size_t structSize = sizeof(TBBUTTON);
    LRESULT version = 0;
    // Index into buttons of the one under the pointer, or -1. Like pressed, it has to be reset
    // when buttons are removed.
    int hot = -1;
    // Index of the button held down by the mouse, or -1. It is set by Press and not by
    // TB_PRESSBUTTON, which changes the state bit alone.
    int pressed = -1;
    // Rows and buttonHeight are results of LayOutButtons, and SizeToParent derives the window's
    // height from them.
    int rows = 1;
    int buttonHeight = 22;
    // Created by ShowTip when first needed, then hidden and shown again until WM_DESTROY.
    HWND tip = nullptr;
};

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

bool IsSeparator(const ToolbarButton& button)
{
    return (button.data.fsStyle & BTNS_SEP) != 0;
}

bool Hidden(const ToolbarButton& button)
{
    return (button.data.fsState & TBSTATE_HIDDEN) != 0;
}

// Splits an image number into list and index: 0x00010003 is image 3 of list 1. Returns null for a
// button without an image or a list number beyond the array; a negative number leaves index
// untouched.
HIMAGELIST ListOf(const ToolbarState& state, int image, int& index)
{
    if (image == I_IMAGENONE || image < 0)
        return nullptr;
    index = LOWORD(static_cast<DWORD>(image));
    WORD list = HIWORD(static_cast<DWORD>(image));
    return list < state.lists.size() ? state.lists[list] : nullptr;
}

// List 0 sets the size for the whole toolbar, also for buttons whose image comes from another
// list.
SIZE ImageSize(const ToolbarState& state)
{
    int width = 16, height = 16;
    ListImageSize(state.lists[0], width, height);
    return {width, height};
}

int TextWidth(HWND window, const std::string& text)
{
    if (text.empty())
        return 0;
    HDC dc = GetDC(window);
    // Measures with the control's own font where one is set, or the layout would not fit the text
    // as painted.
    ControlState* state = StateOf<ControlState>(window);
    if (state && state->font)
        SelectObject(dc, state->font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ReleaseDC(window, dc);
    return extent.cx;
}

// Places the buttons from the left, starting a new row where a wrapping toolbar runs out of width.
void LayOutButtons(HWND window, ToolbarState& state)
{
    RECT client;
    GetClientRect(window, &client);
    SIZE image = ImageSize(state);
    // Images 16 high give 24, images 24 high give 32; very small ones still get 22.
    state.buttonHeight = std::max(22, static_cast<int>(image.cy) + 2 * Padding);
    bool wrap = (StyleOf(window) & TBSTYLE_WRAPABLE) != 0;
    int x = 0, y = 0;
    state.rows = 1;
    for (ToolbarButton& button : state.buttons) {
        // An empty rectangle takes a hidden button out of the row, and those after it close the
        // gap.
        if (Hidden(button)) {
            button.rect = {};
            continue;
        }
        int width = SeparatorWidth;
        if (!IsSeparator(button)) {
            int text = TextWidth(window, button.text);
            int index = 0;
            bool hasImage = ListOf(state, button.data.iBitmap, index) != nullptr;
            // An image 16 wide with a text of 30 gives 8 + 16 + 30 + 4 = 58; the text alone gives
            // 38. PaintButton advances by the same paddings, so change both together.
            width = 2 * Padding + (hasImage ? image.cx : 0) + (text ? text + (hasImage ? Padding : 0) : 0);
            // A button is at least as wide as it is high, which keeps those with just an image
            // square.
            width = std::max(width, state.buttonHeight);
        }
        // The test for x > 0 keeps a button wider than the window at the start of its row instead
        // of leaving an empty row before it.
        if (wrap && x > 0 && x + width > client.right) {
            x = 0;
            y += state.buttonHeight;
            ++state.rows;
        }
        button.rect = {x, y, x + width, y + state.buttonHeight};
        x += width;
    }
}

// Takes the parent's width and sits at its top or bottom, as tall as its rows.
void SizeToParent(HWND window, ToolbarState& state)
{
    HWND parent = GetParent(window);
    DWORD style = StyleOf(window);
    // Without a parent, or when the program sizes the toolbar itself, the window stays put and
    // just the buttons are placed.
    if (!parent || (style & CCS_NORESIZE)) {
        LayOutButtons(window, state);
        return;
    }
    RECT area;
    GetClientRect(parent, &area);
    RECT own;
    GetWindowRect(window, &own);
    // The width has to be set before the layout, because LayOutButtons wraps at the client width.
    // The old height is kept for now, as the number of rows is not known yet, and nothing is
    // repainted.
    MoveWindow(window, 0, 0, area.right, std::max(1, static_cast<int>(own.bottom - own.top)), FALSE);
    LayOutButtons(window, state);
    // Two rows of 24 make a window 50 high.
    int height = state.rows * state.buttonHeight + 2;
    // CCS_BOTTOM consists of two bits that other CCS_ styles use singly, so testing for a nonzero
    // result would also match those.
    int top = (style & CCS_BOTTOM) == CCS_BOTTOM ? area.bottom - height : 0;
    MoveWindow(window, 0, top, area.right, height, TRUE);
}

// For changes that can alter the number of rows or the height of a button: the window is resized,
// then repainted.
void Relayout(HWND window, ToolbarState& state)
{
    SizeToParent(window, state);
    Redraw(window);
}

void PaintButton(HDC dc, const ToolbarState& state, const ToolbarButton& button, int index)
{
    RECT rect = button.rect;
    if (IsSeparator(button)) {
        int middle = (rect.left + rect.right) / 2;
        RECT line{middle, rect.top + 3, middle + 1, rect.bottom - 3};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        return;
    }
    bool enabled = (button.data.fsState & TBSTATE_ENABLED) != 0;
    // Checked or pressed outranks hot, so such a button keeps its filled look under the pointer.
    if (button.data.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) {
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
    } else if (index == state.hot && enabled) {
        FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    int x = rect.left + Padding;
    int imageIndex = 0;
    if (HIMAGELIST list = ListOf(state, button.data.iBitmap, imageIndex)) {
        SIZE image = ImageSize(state);
        DrawListImage(list, imageIndex, dc, x, rect.top + (rect.bottom - rect.top - image.cy) / 2, !enabled);
        // The text starts after the image; without an image it starts at the left padding.
        x += image.cx + Padding;
    }
    if (button.text.empty())
        return;
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT text{x, rect.top, rect.right, rect.bottom};
    DrawTextA(dc, button.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void PaintToolbar(HWND window, HDC dc)
{
    ToolbarState* state = StateOf<ToolbarState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    // The index goes along because PaintButton compares it with the hot one.
    for (size_t i = 0; i < state->buttons.size(); ++i)
        if (!Hidden(state->buttons[i]))
            PaintButton(dc, *state, state->buttons[i], static_cast<int>(i));
}

// Finds the first button with the command id, hidden ones included, so TB_HIDEBUTTON can bring a
// button back. Separators are passed over even if their id matches.
int IndexOfCommand(const ToolbarState& state, WPARAM id)
{
    for (size_t i = 0; i < state.buttons.size(); ++i)
        if (!IsSeparator(state.buttons[i]) && state.buttons[i].data.idCommand == static_cast<int>(id))
            return static_cast<int>(i);
    return -1;
}

// Takes client coordinates packed as in a mouse message. Disabled buttons are found too; Press
// turns them away itself.
int ButtonAt(const ToolbarState& state, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (size_t i = 0; i < state.buttons.size(); ++i)
        if (!Hidden(state.buttons[i]) && !IsSeparator(state.buttons[i]) && PtInRect(&state.buttons[i].rect, point))
            return static_cast<int>(i);
    return -1;
}

// Sets or clears state bits of the button with the command id; FALSE without one.
LRESULT ChangeState(HWND window, ToolbarState& state, WPARAM id, BYTE bits, bool set)
{
    int index = IndexOfCommand(state, id);
    if (index < 0)
        return FALSE;
    BYTE& current = state.buttons[static_cast<size_t>(index)].data.fsState;
    BYTE before = current;
    current = set ? (current | bits) : (current & ~bits);
    // Programs often set the same state again and again; without a change there is no repaint,
    // which avoids flicker.
    if (current != before) {
        // The exclusive or leaves the bits that changed. Of these, hiding alone moves other
        // buttons.
        if ((before ^ current) & TBSTATE_HIDDEN)
            LayOutButtons(window, state);
        Redraw(window);
    }
    return TRUE;
}

// Copies the text, so painting and measuring do not depend on the program's string. The data keeps
// iString as it was passed, and TB_GETBUTTON gives that back.
ToolbarButton FromStruct(const TBBUTTON& data)
{
    ToolbarButton button;
    button.data = data;
    // Values that fit a word are string indices of TB_ADDSTRING, which this toolbar does not keep.
    if (data.iString > 0xFFFF)
        button.text = reinterpret_cast<const char*>(data.iString);
    return button;
}

// Serves both adding and inserting. Returns FALSE without an array or with a foreign structure
// size, since the array is stepped through in units of this TBBUTTON.
LRESULT AddButtons(HWND window, ToolbarState& state, size_t at, WPARAM count, LPARAM lParam)
{
    if (!lParam || state.structSize != sizeof(TBBUTTON))
        return FALSE;
    const auto* data = reinterpret_cast<const TBBUTTON*>(lParam);
    std::vector<ToolbarButton> added;
    for (WPARAM i = 0; i < count; ++i)
        added.push_back(FromStruct(data[i]));
    // An index past the end appends: inserting at 10 into 3 buttons places the new one at 3.
    at = std::min(at, state.buttons.size());
    // All new buttons go in at once, so there is one layout for the whole array.
    state.buttons.insert(state.buttons.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    Relayout(window, state);
    return TRUE;
}

// Serves the small and large standard sets of the common controls; other bitmaps or instances give
// 0. On success returns the number of images now in list 0.
LRESULT LoadImages(HWND window, ToolbarState& state, WPARAM which, LPARAM instance)
{
    if (reinterpret_cast<HINSTANCE>(instance) != HINST_COMMCTRL ||
        (which != IDB_STD_SMALL_COLOR && which != IDB_STD_LARGE_COLOR))
        return 0;
    int size = which == IDB_STD_SMALL_COLOR ? 16 : 24;
    if (!state.lists[0])
        state.lists[0] = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 15, 0);
    // A list that was already set keeps its own size, and the drawings are made to fit its smaller
    // side: a list of 24 by 16 gets images of 16.
    int width = size, height = size;
    ListImageSize(state.lists[0], width, height);
    AddListImages(state.lists[0], StandardImages(std::min(width, height)));
    Relayout(window, state);
    return ImageList_GetImageCount(state.lists[0]);
}

// The header must be the first member of its structure, because the parent casts the pointer it
// gets to the full notification. Returns the parent's answer, or 0 without a parent.
LRESULT Notify(HWND window, NMHDR& header, UINT_PTR id, UINT code)
{
    header.hwndFrom = window;
    header.idFrom = id;
    header.code = code;
    HWND parent = GetParent(window);
    return parent ? SendMessageA(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header)) : 0;
}

// The tip of a button: what the parent answers to TBN_GETINFOTIPA, else to TTN_GETDISPINFOA.
std::string AskTip(HWND window, const ToolbarButton& button)
{
    // Starts out zeroed, so a parent that does not answer leaves an empty text and the second
    // question follows.
    std::vector<char> buffer(TipBufferSize, '\0');
    NMTBGETINFOTIPA info{};
    info.pszText = buffer.data();
    info.cchTextMax = TipBufferSize;
    info.iItem = button.data.idCommand;
    info.lParam = static_cast<LPARAM>(button.data.dwData);
    Notify(window, info.hdr, static_cast<UINT_PTR>(GetDlgCtrlID(window)), TBN_GETINFOTIPA);
    // Ends the text even if the parent filled the buffer to its last character.
    buffer.back() = '\0';
    std::string text = buffer.data();
    if (!text.empty())
        return text;
    NMTTDISPINFOA display{};
    // This notification carries the command id as its sender, where the first one carried the
    // toolbar's own id and named the button in iItem.
    Notify(window, display.hdr, static_cast<UINT_PTR>(button.data.idCommand), TTN_GETDISPINFOA);
    display.szText[sizeof display.szText - 1] = '\0';
    // The parent may answer with a pointer to its own text or fill szText. Either is copied into
    // the returned string before display goes away.
    if (display.lpszText && display.lpszText != display.szText)
        return display.lpszText;
    return display.szText;
}

// A tip's text is the command's description, and after a tab its accelerator, set apart as a menu item's.
int TipTextWidth(HWND tip, const std::string& text)
{
    // Uses the tip's font and the same DT_NOPREFIX as the tip's painting, so the measured width
    // fits what is drawn.
    HDC dc = GetDC(tip);
    if (auto font = reinterpret_cast<HFONT>(SendMessageA(tip, WM_GETFONT, 0, 0)))
        SelectObject(dc, font);
    const int width = AcceleratorTextWidth(dc, SplitAtTab(text), DT_NOPREFIX);
    ReleaseDC(tip, dc);
    return width;
}

// Hides without destroying, so the next tip reuses the window. The handle is checked because the
// window may already be gone.
void HideTip(ToolbarState& state)
{
    if (state.tip && IsWindow(state.tip))
        ShowWindow(state.tip, SW_HIDE);
}

void ShowTip(HWND window, ToolbarState& state)
{
    // The hover timer can still fire after TB_DELETEBUTTON has reset hot to -1.
    if (state.hot < 0 || !(StyleOf(window) & TBSTYLE_TOOLTIPS))
        return;
    std::string text = AskTip(window, state.buttons[static_cast<size_t>(state.hot)]);
    if (text.empty())
        return;
    // The toolbar is the owner of the popup, which keeps the tip above it.
    if (!state.tip || !IsWindow(state.tip))
        state.tip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP, 0, 0, 10, 10, window, nullptr,
                                    nullptr, nullptr);
    // The text goes in before the window is shown, as ToolTipProcedure paints the window text.
    SetWindowTextA(state.tip, text.c_str());
    RECT rect = state.buttons[static_cast<size_t>(state.hot)].rect;
    POINT below{rect.left, rect.bottom + 2};
    ClientToScreen(window, &below);
    // One padding on each side, matching the inset the tip's painting takes off.
    int width = TipTextWidth(state.tip, text) + 2 * Padding;
    // SWP_NOACTIVATE leaves the focus with the window the user is working in.
    SetWindowPos(state.tip, nullptr, below.x, below.y, width, 20, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Follows the pointer for both WM_MOUSEMOVE and the leave timer. Moves within the same button
// return early and do not restart the wait for the tip.
void Hover(HWND window, ToolbarState& state, LPARAM lParam)
{
    int under = ButtonAt(state, lParam);
    if (under == state.hot)
        return;
    state.hot = under;
    HideTip(state);
    // Stops the wait begun on the previous button; the new one gets its full delay.
    KillTimer(window, HoverTimer);
    if (under >= 0) {
        SetTimer(window, HoverTimer, HoverMilliseconds, nullptr);
        // Repeats until the pointer is on no button, when the branch below stops it.
        SetTimer(window, LeaveTimer, LeaveMilliseconds, nullptr);
    } else {
        KillTimer(window, LeaveTimer);
    }
    Redraw(window);
}

void Press(HWND window, ToolbarState& state, LPARAM lParam)
{
    // A press ends the tip even where it hits no button or a disabled one.
    HideTip(state);
    int under = ButtonAt(state, lParam);
    if (under < 0 || !(state.buttons[static_cast<size_t>(under)].data.fsState & TBSTATE_ENABLED))
        return;
    state.pressed = under;
    state.buttons[static_cast<size_t>(under)].data.fsState |= TBSTATE_PRESSED;
    // With the capture the button-up arrives here even when the pointer is let go outside the
    // toolbar; without it the button would stay pressed.
    SetCapture(window);
    Redraw(window);
}

void Release(HWND window, ToolbarState& state, LPARAM lParam)
{
    // A button-up whose press was not taken here does nothing.
    if (state.pressed < 0)
        return;
    ToolbarButton& button = state.buttons[static_cast<size_t>(state.pressed)];
    // Has to be worked out before pressed is reset. Letting go elsewhere cancels the click: the
    // button comes up and no command is sent.
    bool inside = ButtonAt(state, lParam) == state.pressed;
    state.pressed = -1;
    button.data.fsState &= ~TBSTATE_PRESSED;
    ReleaseCapture();
    Redraw(window);
    if (!inside)
        return;
    // Toggled before the command goes out, so a parent that asks TB_ISBUTTONCHECKED in its handler
    // sees the new state.
    if (button.data.fsStyle & BTNS_CHECK)
        button.data.fsState ^= TBSTATE_CHECKED;
    // Sent last, because the parent's handler may add or delete buttons, after which the reference
    // to this one is no longer valid.
    if (HWND parent = GetParent(window))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.data.idCommand), BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
}

// Returns FALSE for an index out of range, which covers the -1 that TB_GETRECT passes on for an
// unknown command. A hidden button gives an empty rectangle and TRUE.
LRESULT ButtonRect(const ToolbarState& state, int index, LPARAM lParam)
{
    if (index < 0 || static_cast<size_t>(index) >= state.buttons.size() || !lParam)
        return FALSE;
    *reinterpret_cast<RECT*>(lParam) = state.buttons[static_cast<size_t>(index)].rect;
    return TRUE;
}

// Handles the messages programs send to a toolbar. Some name a button by command id and others by
// index; the id goes through IndexOfCommand first.
LRESULT ToolbarMessage(HWND window, ToolbarState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TB_ENABLEBUTTON:
        return ChangeState(window, state, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return ChangeState(window, state, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return ChangeState(window, state, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return ChangeState(window, state, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
        int index = IndexOfCommand(state, wParam);
        BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        // Gives 1 or 0 and not the bit itself; an unknown command counts as 0.
        return index >= 0 && (state.buttons[static_cast<size_t>(index)].data.fsState & bit);
    }
    case TB_GETSTATE: {
        int index = IndexOfCommand(state, wParam);
        // An unknown command gives -1, which cannot be mistaken for a state byte.
        return index < 0 ? -1 : state.buttons[static_cast<size_t>(index)].data.fsState;
    }
    case TB_SETSTATE: {
        int index = IndexOfCommand(state, wParam);
        if (index < 0)
            return FALSE;
        // Replaces all state bits at once, the hidden one among them, hence the full layout.
        state.buttons[static_cast<size_t>(index)].data.fsState = static_cast<BYTE>(LOWORD(lParam));
        Relayout(window, state);
        return TRUE;
    }
    case TB_BUTTONSTRUCTSIZE:
        state.structSize = wParam;
        return 0;
    case TB_ADDBUTTONSA:
        return AddButtons(window, state, state.buttons.size(), wParam, lParam);
    case TB_INSERTBUTTONA:
        return AddButtons(window, state, wParam, 1, lParam);
    case TB_DELETEBUTTON:
        if (wParam >= state.buttons.size())
            return FALSE;
        state.buttons.erase(state.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
        // Buttons behind the deleted one move down by one, so stored indices could point at the
        // wrong button or past the end.
        state.hot = state.pressed = -1;
        Relayout(window, state);
        return TRUE;
    case TB_GETBUTTON:
        if (wParam >= state.buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = state.buttons[wParam].data;
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(state.buttons.size());
    case TB_COMMANDTOINDEX:
        return IndexOfCommand(state, wParam);
    case TB_GETITEMRECT:
        return ButtonRect(state, static_cast<int>(wParam), lParam);
    case TB_GETRECT:
        return ButtonRect(state, IndexOfCommand(state, wParam), lParam);
    case TB_AUTOSIZE:
        Relayout(window, state);
        return 0;
    case TB_GETROWS:
        return state.rows;
    case TB_GETBUTTONSIZE:
        return MAKELRESULT(static_cast<WORD>(state.buttonHeight), static_cast<WORD>(state.buttonHeight));
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(state.tip);
    case TB_SETIMAGELIST: {
        if (wParam >= state.lists.size())
            return 0;
        // The previous list is handed back to the caller and not destroyed here.
        HIMAGELIST previous = std::exchange(state.lists[wParam], reinterpret_cast<HIMAGELIST>(lParam));
        Relayout(window, state);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TB_GETIMAGELIST:
        return wParam < state.lists.size() ? reinterpret_cast<LRESULT>(state.lists[wParam]) : 0;
    case TB_LOADIMAGES:
        return LoadImages(window, state, wParam, lParam);
    case CCM_SETVERSION:
        return std::exchange(state.version, static_cast<LRESULT>(wParam));
    case CCM_GETVERSION:
        return state.version;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT ToolbarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ToolbarState>(window, message, wParam, lParam, result, PaintToolbar))
        return result;
    ToolbarState* state = StateOf<ToolbarState>(window);
    // Messages that come while the window has no state go to the default procedure.
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        if (!(StyleOf(window) & CCS_NORESIZE) && GetParent(window)) {
            // The parent tells of its own size through the toolbar's WM_SIZE; the move below sends one too.
            static thread_local bool sizing = false;
            // MoveWindow in SizeToParent sends WM_SIZE back here; without this the calls would
            // nest again and again.
            if (sizing)
                return 0;
            sizing = true;
            SizeToParent(window, *state);
            sizing = false;
        } else {
            LayOutButtons(window, *state);
        }
        Redraw(window);
        return 0;
    case WM_MOUSEMOVE:
        Hover(window, *state, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == HoverTimer) {
            // Timers repeat until killed, and the tip is to be asked for once per rest on a
            // button.
            KillTimer(window, HoverTimer);
            ShowTip(window, *state);
        } else if (wParam == LeaveTimer) {
            POINT pointer{};
            GetCursorPos(&pointer);
            ScreenToClient(window, &pointer);
            // Packs the point as a mouse message would. Negative coordinates survive, as ButtonAt
            // reads the words as signed: -5 goes in as 0xFFFB and comes out as -5.
            Hover(window, *state, MAKELPARAM(static_cast<WORD>(pointer.x), static_cast<WORD>(pointer.y)));
        }
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treated as a press, it makes
    // fast clicking count each time.
    case WM_LBUTTONDBLCLK:
        Press(window, *state, lParam);
        return 0;
    case WM_LBUTTONUP:
        Release(window, *state, lParam);
        return 0;
    case WM_DESTROY:
        KillTimer(window, HoverTimer);
        KillTimer(window, LeaveTimer);
        if (state->tip && IsWindow(state->tip))
            DestroyWindow(state->tip);
        // Cleared so that TB_GETTOOLTIPS and ShowTip do not meet a stale handle.
        state->tip = nullptr;
        return 0;
    default:
        return ToolbarMessage(window, *state, message, wParam, lParam);
    }
}

// "tooltips_class32": a small popup that shows its window text.
LRESULT ToolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    auto paint = [](HWND tip, HDC dc) {
        RECT client;
        GetClientRect(tip, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(dc, &client, GetSysColorBrush(COLOR_INFOTEXT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        // Insets the text after background and frame have used the whole client area.
        InflateRect(&client, -Padding, 0);
        DrawAcceleratorText(dc, SplitAtTab(WindowText(tip)), client, DT_NOPREFIX);
    };
    if (HandleControlBasics<ControlState>(window, message, wParam, lParam, result, paint))
        return result;
    // Passes the mouse on to the window beneath, so a tip lying over a control does not take its
    // clicks.
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace Platform::Detail
