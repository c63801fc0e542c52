/*
 * Shows a titled box with text and buttons and blocks its caller until the box is answered.
 * RunModalWindow keeps a ModalState on its stack and hands its address to the window, where
 * ModalProcedure turns clicks, keys and the close box into a result and sets done. RunNestedLoop
 * pumps messages until it sees that flag, steering Tab to MoveFocus and other keys to the window.
 * The state and the icon brush must outlive the window, so clean-up comes after DestroyWindow.
 */
#include "ModalWindow.h"

#include "Platform/Gdi.h"

#include <algorithm>

namespace Platform::Detail {

namespace {

constexpr char ModalClassName[] = "PlatformModalWindow";
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;
constexpr int Margin = 12;
// The two static ids sit above the range for buttons, and IconId is the lower of them, so a test
// for "below IconId" leaves out both.
constexpr int TextId = 0xFFFF;
constexpr int IconId = 0xFFFE;
constexpr int IconSize = 32;

struct ModalState {
    HBRUSH iconBrush = nullptr;
    int defaultButton = 0;
    int closeAnswer = 0;
    int result = 0;
    // RunNestedLoop holds a reference to this flag; setting it ends the loop once the current
    // message has been dispatched.
    bool done = false;
};

// Works on the ModalState stored in the window's user data. Messages that come before WM_NCCREATE
// find no state there and fall through to DefWindowProcA.
LRESULT ModalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<ModalState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The glyph is drawn white, and the brush handed back paints the square behind it. The brush
    // still belongs to RunModalWindow.
    if (state && message == WM_CTLCOLORSTATIC && state->iconBrush &&
        GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IconId) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(state->iconBrush);
    }
    // The button's id becomes the answer as it stands, so a button needs an id from 1 to 0xFFFD; 0
    // would look like WM_QUIT to the caller.
    if (state && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) < IconId) {
        state->result = LOWORD(wParam);
        state->done = true;
        return 0;
    }
    if (state && message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // Enter presses the focused button (the default one at first); Escape closes the box where closing is allowed.
        int focused = GetDlgCtrlID(GetFocus());
        // The keys were redirected to this window, but the focus did not move, so GetFocus still
        // tells which button is meant. With the focus on button 6, Enter answers 6; with it
        // elsewhere, Enter answers defaultButton.
        bool onButton = GetParent(GetFocus()) == window && focused > 0 && focused < IconId;
        int answer = wParam == VK_RETURN ? (onButton ? focused : state->defaultButton) : state->closeAnswer;
        if (answer) {
            state->result = answer;
            state->done = true;
        }
        return 0;
    }
    // Handled without DefWindowProcA, which would destroy the window while the loop still waits
    // for done.
    if (state && message == WM_CLOSE) {
        if (state->closeAnswer) {
            state->result = state->closeAnswer;
            state->done = true;
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterModalClass()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ModalProcedure;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = ModalClassName;
    RegisterClassA(&windowClass);  // already registered on later calls
}

// Counts line breaks plus one: "a\nb" gives 2 and an empty text gives 1.
int TextLines(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Wide enough for the longest line of the text (a file's path, say), within the screen.
int TextWidth(const std::string& text)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    // The same font that CreateChild gives the controls, so the measured width fits what is shown.
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    int widest = 0;
    // start may equal the size, for an empty text or after a trailing break; that pass sees an
    // empty line, and end + 1 then ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        std::replace(line.begin(), line.end(), '\t', ' ');
        SIZE size{};
        if (!line.empty() && GetTextExtentPoint32A(screen, line.c_str(), static_cast<int>(line.size()), &size))
            widest = std::max(widest, static_cast<int>(size.cx));
        start = end + 1;
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return widest;
}

// Centres the box on the owner's rectangle: on a screen 1920 wide without an owner, a box 320 wide
// starts at 800.
RECT PlaceOver(HWND owner, int width, int height)
{
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindow(owner))
        GetWindowRect(owner, &area);
    int left = area.left + (area.right - area.left - width) / 2;
    int top = area.top + (area.bottom - area.top - height) / 2;
    return {left, top, left + width, top + height};
}

HWND CreateChild(HWND parent, const char* className, const std::string& text, DWORD style, RECT rect, int id)
{
    HWND child = CreateWindowExA(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

void LayOut(HWND window, const std::string& text, const std::vector<ModalButton>& buttons, int defaultButton,
            ModalIcon icon)
{
    RECT client{};
    GetClientRect(window, &client);
    int textLeft = Margin;
    // The icon takes 32 pixels and a margin, which moves the text's left edge from 12 to 56.
    if (icon.glyph) {
        CreateChild(window, "STATIC", std::string(1, icon.glyph), SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
                    {Margin, Margin, Margin + IconSize, Margin + IconSize}, IconId);
        textLeft += IconSize + Margin;
    }
    RECT textRect{textLeft, Margin, client.right - Margin, client.bottom - 2 * Margin - ButtonHeight};
    CreateChild(window, "STATIC", text, SS_LEFT, textRect, TextId);
    // Right-aligns the row, with half a margin between buttons. Two buttons in a client width of
    // 320 start at 142 and 228, and the second ends at 308, one margin from the edge.
    int x = client.right - Margin - static_cast<int>(buttons.size()) * (ButtonWidth + Margin / 2) + Margin / 2;
    int y = client.bottom - Margin - ButtonHeight;
    for (const ModalButton& button : buttons) {
        DWORD style = WS_TABSTOP | (button.id == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND child = CreateChild(window, "BUTTON", button.text, style, {x, y, x + ButtonWidth, y + ButtonHeight},
                                 button.id);
        if (button.id == defaultButton)
            SetFocus(child);
        x += ButtonWidth + Margin / 2;
    }
}

}  // namespace

// Tab and Shift+Tab move the focus among the window's children with WS_TABSTOP, in the order they were made.
void MoveFocus(HWND window, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(child) && IsWindowEnabled(child))
            stops.push_back(child);
    if (stops.empty())
        return;
    HWND focus = GetFocus();
    // A stop may be a control with children of its own; focus in one of them counts as focus on
    // the stop.
    auto holdsFocus = [focus](HWND stop) { return stop == focus || IsChild(stop, focus); };
    auto at = std::find_if(stops.begin(), stops.end(), holdsFocus);
    size_t count = stops.size();
    // When no stop has the focus, the start is chosen so that the step lands on an end: with 3
    // stops, forwards (2 + 1) % 3 is 0 and backwards (0 + 2) % 3 is 2. Adding count - 1 steps back
    // without an unsigned value going below zero.
    size_t index = at == stops.end() ? (backwards ? 0 : count - 1) : static_cast<size_t>(at - stops.begin());
    SetFocus(stops[(index + (backwards ? count - 1 : 1)) % count]);
}

bool RunNestedLoop(const bool& done, HWND keys, bool allKeys)
{
    MSG message{};
    while (!done) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
            // wParam holds the exit code, so the outer loop receives the same one.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (keys && message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
            MoveFocus(keys, GetKeyState(VK_SHIFT) < 0);
            continue;
        }
        bool key = message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
        bool enterOrEscape =
            message.message == WM_KEYDOWN && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE);
        // The target is changed before translating and dispatching, since both work from
        // message.hwnd.
        if (keys && key && (allKeys || enterOrEscape))
            message.hwnd = keys;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

int RunModalWindow(HWND owner, const std::string& caption, const std::string& text,
                   const std::vector<ModalButton>& buttons, int defaultButton, int closeAnswer, ModalIcon icon)
{
    RegisterModalClass();
    ModalState state;
    state.defaultButton = defaultButton;
    state.closeAnswer = closeAnswer;
    if (icon.glyph)
        state.iconBrush = CreateSolidBrush(icon.color);
    // Room for the button row, at least 320: two buttons need 208 and get 320, four get 392.
    int width = std::max(320, static_cast<int>(buttons.size()) * (ButtonWidth + Margin) + 2 * Margin);
    const int textRoom = TextWidth(text) + 4 * Margin + (icon.glyph ? IconSize + Margin : 0);
    // The screen limits the text's share only; a wider button row still wins.
    width = std::max(width, std::min(textRoom, GetSystemMetrics(SM_CXSCREEN) - 2 * Margin));
    int height = 3 * Margin + ButtonHeight + 18 * TextLines(text) + 40;
    RECT place = PlaceOver(owner, width, height);
    HWND window = CreateWindowExA(0, ModalClassName, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  place.left, place.top, width, height, owner, nullptr, nullptr, &state);
    if (!window)
        return 0;
    LayOut(window, text, buttons, defaultButton, icon);
    // Remembered so that an owner already disabled, by an outer box for instance, is not enabled
    // when this one closes.
    bool ownerWasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    bool quit = !RunNestedLoop(state.done, window);
    // The owner is enabled before the box goes; a disabled owner could not take the activation,
    // which would pass to some other window.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    DestroyWindow(window);
    if (state.iconBrush)
        DeleteObject(state.iconBrush);
    return quit ? 0 : state.result;
}

}  // namespace Platform::Detail
