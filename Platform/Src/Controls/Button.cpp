// "BUTTON": push buttons (also push-like and flat), check boxes, radio buttons and group boxes.

#include "ControlProcedures.h"
#include "ControlSupport.h"

namespace Platform::Detail {

namespace {

struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;    // pressed by the mouse or the space bar and not yet released
    bool tracking = false;  // the mouse went down on the button and holds the capture
};

DWORD Kind(HWND window)
{
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsCheckKind(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
           kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsPushLike(HWND window)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
}

void SetCheck(HWND window, WPARAM check)
{
    ButtonState* state = StateOf<ButtonState>(window);
    if (!state || state->check == check)
        return;
    state->check = check;
    Redraw(window);
}

// Automatic radio buttons uncheck the other automatic radio buttons of their group.
void CheckRadioInGroup(HWND window)
{
    HWND parent = GetParent(window);
    for (HWND sibling = parent ? GetWindow(parent, GW_CHILD) : nullptr; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != window && Kind(sibling) == BS_AUTORADIOBUTTON && StateOf<ButtonState>(sibling) &&
            GetWindowLongPtrA(sibling, GWLP_WNDPROC) == GetWindowLongPtrA(window, GWLP_WNDPROC))
            SetCheck(sibling, BST_UNCHECKED);
    }
    SetCheck(window, BST_CHECKED);
}

void Click(HWND window)
{
    ButtonState* state = StateOf<ButtonState>(window);
    if (!state)
        return;
    switch (Kind(window)) {
    case BS_AUTOCHECKBOX:
        SetCheck(window, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        SetCheck(window, (state->check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        CheckRadioInGroup(window);
        break;
    default:
        break;
    }
    NotifyParent(window, BN_CLICKED);
}

// A round mark with a dot in it for a choice of one, so that it is told apart from the square of a check box.
void PaintRadioMark(HDC dc, const RECT& box, WPARAM check)
{
    HPEN rim = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, rim);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    HPEN dotRim = nullptr;
    if (check != BST_UNCHECKED) {
        int color = check == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
        dotRim = CreatePen(PS_SOLID, 1, GetSysColor(color));
        SelectObject(dc, dotRim);
        SelectObject(dc, GetSysColorBrush(color));
        Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(rim);
    if (dotRim)
        DeleteObject(dotRim);
}

void PaintCheckMark(HDC dc, const RECT& box, bool radio, WPARAM check)
{
    if (radio) {
        PaintRadioMark(dc, box, check);
        return;
    }
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    if (check == BST_UNCHECKED)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int offset = 0; offset < 2; ++offset) {
        MoveToEx(dc, box.left + 3, box.top + 6 + offset, nullptr);
        LineTo(dc, box.left + 5, box.top + 8 + offset);
        LineTo(dc, box.left + 10, box.top + 3 + offset);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintButton(HWND window, HDC dc)
{
    ButtonState* state = StateOf<ButtonState>(window);
    if (!state)
        return;
    RECT client;
    GetClientRect(window, &client);
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    DWORD kind = style & BS_TYPEMASK;
    std::string text = WindowText(window);
    SetBkMode(dc, TRANSPARENT);
    if (IsPushLike(window)) {
        ControlColors(window, dc, WM_CTLCOLORBTN);
        bool down = state->pushed || (IsCheckKind(kind) && state->check == BST_CHECKED);
        FillRect(dc, &client, GetSysColorBrush(down ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        FrameRect(dc, &client, GetSysColorBrush((style & BS_FLAT) ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
        if (GetFocus() == window) {
            RECT focus = client;
            InflateRect(&focus, -2, -2);
            DrawFocusRect(dc, &focus);
        }
        DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    HBRUSH background = ControlColors(window, dc, WM_CTLCOLORSTATIC);
    if (background)
        FillRect(dc, &client, background);
    if (kind == BS_GROUPBOX) {
        RECT frame = client;
        frame.top += LineHeight(window, dc) / 2;
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
        SIZE extent;
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        RECT label{client.left + 8, client.top, client.left + 12 + extent.cx, client.top + extent.cy};
        if (background)
            FillRect(dc, &label, background);
        label.left += 2;
        DrawTextA(dc, text.c_str(), -1, &label, DT_SINGLELINE);
        return;
    }
    constexpr int Box = 13;
    int top = client.top + (client.bottom - client.top - Box) / 2;
    RECT box{client.left, top, client.left + Box, top + Box};
    PaintCheckMark(dc, box, kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON, state->check);
    RECT label{box.right + 4, client.top, client.right, client.bottom};
    DrawTextA(dc, text.c_str(), -1, &label, DT_VCENTER | DT_SINGLELINE);
}

bool InsideClient(HWND window, LPARAM lParam)
{
    RECT client;
    GetClientRect(window, &client);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, point) != 0;
}

void Press(HWND window, bool pushed)
{
    ButtonState* state = StateOf<ButtonState>(window);
    if (state && state->pushed != pushed) {
        state->pushed = pushed;
        Redraw(window);
    }
}

}  // namespace

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleControlBasics<ButtonState>(window, message, wParam, lParam, result, PaintButton))
        return result;
    ButtonState* state = StateOf<ButtonState>(window);
    switch (message) {
    case BM_GETCHECK:
        return state ? static_cast<LRESULT>(state->check) : 0;
    case BM_SETCHECK:
        SetCheck(window, wParam);
        return 0;
    case BM_GETSTATE:
        return state ? static_cast<LRESULT>(state->check) | (state->pushed ? BST_PUSHED : 0) |
                           (GetFocus() == window ? BST_FOCUS : 0)
                     : 0;
    case BM_SETSTATE:
        Press(window, wParam != 0);
        return 0;
    case BM_CLICK:
        Click(window);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(window);
        SetCapture(window);
        if (state)
            state->tracking = true;
        Press(window, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state && state->tracking)
            Press(window, InsideClient(window, lParam));
        return 0;
    case WM_LBUTTONUP: {
        bool click = state && state->tracking && InsideClient(window, lParam);
        if (state)
            state->tracking = false;
        Press(window, false);
        ReleaseCapture();
        if (click)
            Click(window);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (state && reinterpret_cast<HWND>(lParam) != window) {
            state->tracking = false;
            Press(window, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            Press(window, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && state && state->pushed) {
            Press(window, false);
            Click(window);
        }
        return 0;
    case WM_SETTEXT:
        result = DefWindowProcA(window, message, wParam, lParam);
        Redraw(window);
        return result;
    case WM_GETDLGCODE: {
        DWORD kind = Kind(window);
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON | (kind == BS_PUSHBUTTON ? DLGC_UNDEFPUSHBUTTON : 0);
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace Platform::Detail
