// "MDICLIENT": the document windows of a frame. Activation goes to one document at a time: the one left gets
// WM_NCACTIVATE (FALSE) and the one taken WM_NCACTIVATE (TRUE), then both WM_MDIACTIVATE (wParam the one left,
// lParam the one taken).

#include "ControlProcedures.h"
#include "ControlSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

// In pixels. Both users count steps modulo eight, so cascade offsets run from 0 to 168 and then
// start again at the corner.
constexpr int CascadeStep = 24;

// Belongs to one client window. `active` and `maximized` are set from handles held in `children`,
// and DestroyChild clears them before the window goes. The two are independent: activating another
// document leaves `maximized` as it was.
struct MdiClientState : ControlState {
    HMENU windowMenu = nullptr;
    UINT firstChildId = 0;
    // This order drives WM_MDINEXT, the cells in Arrange and the successor DestroyChild picks.
    // Activation does not reorder it.
    std::vector<HWND> children;  // in creation order
    HWND active = nullptr;
    HWND maximized = nullptr;  // fills the client until restored
    // In client coordinates, and meaningful only while `maximized` is set.
    RECT restored{};           // where the maximized document was before
};

void Activate(HWND client, MdiClientState& state, HWND child)
{
    // Also ends recursion: the SetFocus below can bring WM_SETFOCUS to DefMDIChildProcA, which
    // finds this document already active and asks for nothing more.
    if (child == state.active)
        return;
    HWND left = state.active && IsWindow(state.active) ? state.active : nullptr;
    // Recorded before any message goes out, so a handler that asks WM_MDIGETACTIVE is already
    // given the new document.
    state.active = child;
    if (left)
        SendMessageA(left, WM_NCACTIVATE, FALSE, 0);
    if (child) {
        SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (left)
        SendMessageA(left, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(left), reinterpret_cast<LPARAM>(child));
    if (child) {
        SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(left), reinterpret_cast<LPARAM>(child));
        // Focus on a control inside the document stays there. Taking it unconditionally would pull
        // it away from, say, an edit field the user has just clicked.
        HWND focus = GetFocus();
        if (focus != child && !IsChild(child, focus))
            SetFocus(child);
    }
    InvalidateRect(client, nullptr, TRUE);
}

// Each field is judged on its own, so a caller may fix the size and leave the position to default.
// It runs before the new document joins the list, so the count is its index: the third one goes to
// 48, 48, and in an 800 by 600 client it measures 600 by 450. The ninth is back at 0, 0.
RECT CascadePlace(HWND client, const MdiClientState& state, const MDICREATESTRUCTA& create)
{
    RECT area;
    GetClientRect(client, &area);
    int step = static_cast<int>(state.children.size() % 8) * CascadeStep;
    int x = create.x == CW_USEDEFAULT ? step : create.x;
    int y = create.y == CW_USEDEFAULT ? step : create.y;
    int width = create.cx == CW_USEDEFAULT ? std::max(100, static_cast<int>(area.right) * 3 / 4) : create.cx;
    int height = create.cy == CW_USEDEFAULT ? std::max(80, static_cast<int>(area.bottom) * 3 / 4) : create.cy;
    return {x, y, x + width, y + height};
}

LRESULT CreateChild(HWND client, MdiClientState& state, const MDICREATESTRUCTA* create)
{
    if (!create)
        return 0;
    RECT place = CascadePlace(client, state, *create);
    UINT id = state.firstChildId + static_cast<UINT>(state.children.size());
    // WS_POPUP cannot be combined with WS_CHILD, and WS_VISIBLE is held back so that the window
    // shows only once it is listed. For a child window the menu argument carries its id. The
    // MDICREATESTRUCTA travels as the creation parameter, where the document's WM_CREATE can read
    // it.
    HWND child = CreateWindowExA(0, create->szClass, create->szTitle,
                                 (create->style & ~(WS_POPUP | WS_VISIBLE)) | WS_CHILD, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, client,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), create->hOwner,
                                 const_cast<MDICREATESTRUCTA*>(create));
    if (!child)
        return 0;
    // The document joins the list only after creation has succeeded, so a failure changes nothing.
    // Until this point a WM_MDIACTIVATE naming it is ignored.
    state.children.push_back(child);
    ShowWindow(child, SW_SHOW);
    Activate(client, state, child);
    return reinterpret_cast<LRESULT>(child);
}

// Takes the document out of the state first and destroys the window last, so messages sent during
// destruction meet a client that no longer knows it. A handle that is not in the list is left
// alone.
void DestroyChild(HWND client, MdiClientState& state, HWND child)
{
    auto found = std::find(state.children.begin(), state.children.end(), child);
    if (found == state.children.end())
        return;
    state.children.erase(found);
    if (state.maximized == child)
        state.maximized = nullptr;
    if (state.active == child) {
        state.active = nullptr;  // the one going gets no more messages
        // The most recently created document takes over, not the one active before. With none
        // left, the null passed equals the null just stored, and Activate returns at once.
        Activate(client, state, state.children.empty() ? nullptr : state.children.back());
    }
    DestroyWindow(child);
}

// Cascade: each document a step further down and right, three quarters of the client in size. Tile: a grid of
// equal cells, as many columns as the square root of the count rounded up.
void Arrange(HWND client, MdiClientState& state, bool tile)
{
    // Every document gets a new place, the maximized one included, so the saved rectangle no
    // longer applies. Left set, the next WM_SIZE would stretch that document over the client
    // again.
    state.maximized = nullptr;
    RECT area;
    GetClientRect(client, &area);
    int count = static_cast<int>(state.children.size());
    int columns = 1;
    // Five documents: 1 and 4 are too few, 9 is enough, so three columns, and (5 + 2) / 3 gives
    // two rows. With none, one column and one row remain and the loop below does not run.
    while (columns * columns < count)
        ++columns;
    int rows = count ? (count + columns - 1) / columns : 1;
    for (int i = 0; i < count; ++i) {
        HWND child = state.children[static_cast<size_t>(i)];
        if (tile) {
            // Whole-number division leaves a remainder uncovered at the right and bottom: 800
            // pixels in three columns gives 266 each and 2 left over.
            int width = area.right / columns, height = area.bottom / rows;
            MoveWindow(child, (i % columns) * width, (i / columns) * height, width, height, TRUE);
        } else {
            int step = (i % 8) * CascadeStep;
            MoveWindow(child, step, step, std::max(100, static_cast<int>(area.right) * 3 / 4),
                       std::max(80, static_cast<int>(area.bottom) * 3 / 4), TRUE);
        }
    }
}

// A maximized document's client area covers the MDI client: its frame lies outside, where nothing shows.
void Fill(HWND client, HWND child)
{
    RECT area;
    GetClientRect(client, &area);
    DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE));
    // Grows the rectangle outwards by the frame the styles call for. If that were 4 pixels a side
    // plus a 20 pixel caption, the document would start at -4, -24 and its client area exactly at
    // 0, 0.
    AdjustWindowRectEx(&area, style, FALSE, exStyle);
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

// One document at a time can be maximized, because `restored` holds a single rectangle. The
// document is also made active, after it has been sized.
void Maximize(HWND client, MdiClientState& state, HWND child)
{
    if (state.maximized == child)
        return;
    // The earlier document must go back before its rectangle is overwritten below.
    if (state.maximized)
        MoveWindow(state.maximized, state.restored.left, state.restored.top, state.restored.right - state.restored.left,
                   state.restored.bottom - state.restored.top, TRUE);
    GetWindowRect(child, &state.restored);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child relative to its
    // parent. The RECT is converted as two points.
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&state.restored), 2);
    state.maximized = child;
    Fill(client, child);
    Activate(client, state, child);
}

// Does nothing unless this very document is the maximized one. It does not change which document
// is active.
void Restore(MdiClientState& state, HWND child)
{
    if (state.maximized != child)
        return;
    state.maximized = nullptr;
    MoveWindow(child, state.restored.left, state.restored.top, state.restored.right - state.restored.left,
               state.restored.bottom - state.restored.top, TRUE);
}

// A null handle leaves that menu as it is, so either can be changed alone. The answer is the menu
// the frame had before the call, or null without a frame.
LRESULT SetFrameMenu(HWND client, MdiClientState& state, WPARAM frameMenu, LPARAM windowMenu)
{
    HWND frame = GetParent(client);
    HMENU previous = frame ? GetMenu(frame) : nullptr;
    if (frameMenu && frame)
        SetMenu(frame, reinterpret_cast<HMENU>(frameMenu));
    if (windowMenu)
        state.windowMenu = reinterpret_cast<HMENU>(windowMenu);
    return reinterpret_cast<LRESULT>(previous);
}

void PaintClient(HWND window, HDC dc)
{
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
}

}  // namespace

LRESULT MdiClientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<MdiClientState>(window, message, wParam, lParam, result, PaintClient))
        return result;
    MdiClientState* state = StateOf<MdiClientState>(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // Without creation data the window menu stays null and child ids count from 0.
        if (create && create->lpCreateParams) {
            auto* clientCreate = static_cast<CLIENTCREATESTRUCT*>(create->lpCreateParams);
            state->windowMenu = clientCreate->hWindowMenu;
            state->firstChildId = clientCreate->idFirstChild;
        }
        return 0;
    }
    case WM_MDICREATE:
        return CreateChild(window, *state, reinterpret_cast<const MDICREATESTRUCTA*>(lParam));
    case WM_MDIDESTROY:
        DestroyChild(window, *state, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_MDIACTIVATE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        // A null or unknown handle is ignored, so this message cannot leave the client without an
        // active document.
        if (std::find(state->children.begin(), state->children.end(), child) != state->children.end())
            Activate(window, *state, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        // The flag is optional and tells whether the active document is the maximized one, not
        // whether some document is.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = state->active && state->active == state->maximized;
        return reinterpret_cast<LRESULT>(state->active);
    case WM_MDINEXT: {
        if (state->children.size() < 2)
            return 0;
        auto at = std::find(state->children.begin(), state->children.end(), state->active);
        size_t index = at == state->children.end() ? 0 : static_cast<size_t>(at - state->children.begin());
        // A nonzero lParam goes backwards. Adding the size before subtracting keeps the unsigned
        // index from wrapping below zero: of three documents, from index 0 this gives 2, and the
        // remainder keeps it at 2.
        size_t next = lParam ? (index + state->children.size() - 1) : (index + 1);
        Activate(window, *state, state->children[next % state->children.size()]);
        return 0;
    }
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (std::find(state->children.begin(), state->children.end(), child) == state->children.end())
            return 0;
        if (message == WM_MDIMAXIMIZE)
            Maximize(window, *state, child);
        else
            Restore(*state, child);
        return 0;
    }
    case WM_MDICASCADE:
    case WM_MDITILE:
        Arrange(window, *state, message == WM_MDITILE);
        return TRUE;
    case WM_MDISETMENU:
        return SetFrameMenu(window, *state, wParam, lParam);
    case WM_PARENTNOTIFY:
        return 0;
    case WM_SIZE:
        // Keeps the maximized document covering the client as the frame is resized: DefFrameProcA
        // moves the client, which brings this message.
        if (state->maximized)
            Fill(window, state->maximized);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail

namespace {

// Answers null unless the parent's class is MDICLIENT. A longer class name is cut to 15 characters
// by the buffer and still cannot match.
HWND ClientOf(HWND child)
{
    HWND client = GetParent(child);
    char name[16] = "";
    return client && GetClassNameA(client, name, sizeof name) && std::string(name) == "MDICLIENT" ? client : nullptr;
}

}  // namespace

HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                      HWND client, HINSTANCE instance, LPARAM parameter)
{
    // May live on the stack, because SendMessageA returns only after the client has finished
    // creating the document.
    MDICREATESTRUCTA create{className, title, instance, x, y, width, height, style, parameter};
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM parameter)
{
    return CreateMDIWindowA(className, title, style, x, y, width, height, client, instance, parameter);
}

// WM_SIZE and WM_SETFOCUS end here when there is a client to pass them to. WM_NCACTIVATE goes on
// to the default procedure as well, so that the frame's own caption changes too.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && client && IsWindow(client)) {
        RECT area;
        GetClientRect(frame, &area);
        MoveWindow(client, 0, 0, area.right, area.bottom, TRUE);
        return 0;
    }
    if (message == WM_SETFOCUS && client && IsWindow(client)) {
        SetFocus(client);
        return 0;
    }
    // The active document's caption follows its frame's.
    if (message == WM_NCACTIVATE && client && IsWindow(client))
        if (HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)))
            SendMessageA(active, WM_NCACTIVATE, wParam, 0);
    return DefWindowProcA(frame, message, wParam, lParam);
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefFrameProcA(frame, client, message, wParam, lParam);
}

LRESULT DefMDIChildProcA(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND client = ClientOf(child);
    if (!client)
        return DefWindowProcA(child, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_SETFOCUS:
    case WM_CHILDACTIVATE:
        // A click or focus arriving in a document makes it the active one. The question first
        // avoids a needless request when it already is.
        if (reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != child)
            SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return message == WM_CHILDACTIVATE ? 0 : DefWindowProcA(child, message, wParam, lParam);
    case WM_CLOSE:
        // The default handling of WM_CLOSE would destroy the window directly and leave its handle
        // in the client's list. Going through the client unlinks it and activates a successor.
        SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        return 0;
    default:
        return DefWindowProcA(child, message, wParam, lParam);
    }
}

LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefMDIChildProcA(child, message, wParam, lParam);
}
