// The way input enters the program: the display back end hands each of the X server's pointer and key events to
// these calls, and the tests' input seams call them too, so that a test's click takes the road a person's does.

#include "Platform/Input.h"
#include "../Core/Styles.h"

#include "../Core/MessageRetrieval.h"
#include "../Core/Metrics.h"
#include "../Core/WindowManager.h"

#include <cstdlib>

using namespace Platform::Detail;

namespace Platform::Input {

namespace {

// Ties one mouse button to its virtual key and to its six window messages, three for the client
// area and three for the frame. Press, release and double-click handling can then be written once
// for all three buttons.
struct ButtonMessages {
    int key;
    UINT down;
    UINT up;
    UINT doubleClick;
    UINT ncDown;
    UINT ncUp;
    UINT ncDoubleClick;
};

// Left shares its case with default, so an unexpected value is treated as the left button.
ButtonMessages MessagesOf(MouseButton button)
{
    switch (button) {
    case MouseButton::Right:
        return {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK};
    case MouseButton::Middle:
        return {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK};
    case MouseButton::Left:
    default:
        return {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK};
    }
}

// Bit 0x80 means held, bit 0x01 is the toggle. The toggle flips only on the change from up to
// down, so auto-repeat leaves it alone: from 0x00, press gives 0x81, a repeat 0x81, release 0x01,
// the next press 0x80. The caller holds the manager's mutex.
void SetKeyLocked(BYTE* keys, int key, bool down)
{
    BYTE& state = keys[key & 0xFF];
    if (down && !(state & 0x80))
        state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

// Builds the MK_ flags from the current key state. DeliverMouseButton updates that state first, so
// a left press carries MK_LBUTTON and its release does not.
WPARAM MouseKeysLocked(const WindowManager& manager)
{
    WPARAM flags = 0;
    if (manager.asyncKeys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (manager.asyncKeys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (manager.asyncKeys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (manager.asyncKeys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (manager.asyncKeys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM PointParameter(POINT point)
{
    // Each coordinate keeps its low 16 bits, so negative ones survive as two's complement: (-5,
    // 10) becomes 0x000AFFFB, and a reader must sign-extend the halves.
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

// Every input event here ends in this call, made with the mutex held. The key change travels
// beside the message; moves, wheel turns and characters pass key 0 because they change none. The
// queue is woken only after the message is in it.
void PostInputLocked(WindowRecord& target, UINT message, WPARAM wParam, LPARAM lParam, int key, bool down,
                     POINT screen)
{
    PostedMessage posted;
    posted.msg = MSG{target.handle, message, wParam, lParam, GetTickCount(), screen};
    posted.keyChanged = key;
    posted.keyDown = down;
    target.queue->posted.push_back(posted);
    target.queue->Wake();
}

// Where the mouse message goes: the capture, else the window under the point.
WindowRecord* MouseTargetLocked(WindowManager& manager, POINT screen)
{
    HWND window = manager.capture ? manager.capture : manager.WindowFromPointLocked(screen);
    // The bare desktop takes no mouse input, so callers must expect null and drop the event.
    if (window == manager.desktop)
        return nullptr;
    WindowRecord* record = manager.FindLocked(window);
    return record && record->queue ? record : nullptr;
}

// Names the frame part for a point in client coordinates outside the client area. The order
// matters: the menu strip is tested before the caption, since both lie at negative y.
LRESULT NonClientHitLocked(const WindowManager& manager, const WindowRecord& record, POINT client)
{
    RECT clientRect = manager.ClientRectLocked(record);
    if ((record.style & WS_VSCROLL) && client.x >= clientRect.right && client.y >= 0 && client.y < clientRect.bottom)
        return HTVSCROLL;
    if ((record.style & WS_HSCROLL) && client.y >= clientRect.bottom && client.x >= 0 && client.x < clientRect.right)
        return HTHSCROLL;
    // A top-level window's id is its menu, drawn in the strip above the client area.
    if (!Platform::Detail::IsChildStyle(record.style) && record.id != 0 && client.y < 0 && client.y >= -Metrics::MenuBarHeight)
        return HTMENU;
    // WS_CAPTION is made of two style bits, so both must be set; a plain border alone must not
    // count as a caption.
    if ((record.style & WS_CAPTION) == WS_CAPTION && client.y < 0)
        return HTCAPTION;
    return HTBORDER;
}

// Whether a mouse message at the screen point goes to the client area, as it always does while the mouse is
// captured; client gets the point in client coordinates either way.
bool InClientAreaLocked(const WindowManager& manager, const WindowRecord& target, POINT screen, POINT& client)
{
    POINT origin = manager.ClientOriginLocked(target);
    // With the client origin at (100, 50), the screen point (130, 45) becomes (30, -5), which lies
    // above the client area.
    client = {screen.x - origin.x, screen.y - origin.y};
    RECT clientRect = manager.ClientRectLocked(target);
    return manager.capture || PtInRect(&clientRect, client);
}

// Activates the top-level window under a press, unless it is already active or refuses activation
// by WS_EX_NOACTIVATE. Only the handle leaves the locked block; SetActiveWindow runs after the
// lock is released.
void ActivateUnder(POINT screen)
{
    WindowManager& manager = WindowManager::Instance();
    HWND root;
    {
        Lock lock(manager.mutex);
        WindowRecord* target = MouseTargetLocked(manager, screen);
        if (!target)
            return;
        root = manager.RootLocked(target->handle);
        const WindowRecord* rootRecord = manager.FindLocked(root);
        if (!rootRecord || root == manager.active || (rootRecord->exStyle & WS_EX_NOACTIVATE))
            return;
    }
    SetActiveWindow(root);
}

// Keys and text go to the focus window, or to the active window when nothing has the focus.
HWND KeyTargetLocked(const WindowManager& manager)
{
    return manager.focus ? manager.focus : manager.active;
}

}  // namespace

}  // namespace Platform::Input

namespace Platform::Detail {

// Needs the mutex held and leaves manager.cursor untouched. Client moves carry client coordinates;
// frame moves carry the hit code and screen coordinates.
void PostMouseMoveLocked(WindowManager& manager, POINT screen)
{
    using namespace Platform::Input;
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    POINT client;
    if (InClientAreaLocked(manager, *target, screen, client))
        PostInputLocked(*target, WM_MOUSEMOVE, MouseKeysLocked(manager), PointParameter(client), 0, false, screen);
    else
        PostInputLocked(*target, WM_NCMOUSEMOVE, static_cast<WPARAM>(NonClientHitLocked(manager, *target, client)),
                        PointParameter(screen), 0, false, screen);
}

}  // namespace Platform::Detail

namespace Platform::Input {

void DeliverMouseMove(POINT screen)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    PostMouseMoveLocked(manager, screen);
}

void DeliverMouseButton(MouseButton button, bool down, POINT screen)
{
    // Activation comes before the lock is taken, and the target is looked up afresh afterwards.
    if (down)
        ActivateUnder(screen);
    ButtonMessages messages = MessagesOf(button);
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    // The key state changes even when no window takes the event, so a release over the desktop
    // still lets the button up.
    SetKeyLocked(manager.asyncKeys, messages.key, down);
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    UINT message = down ? messages.down : messages.up;
    if (down) {
        DWORD now = GetTickCount();
        const LastPress& last = manager.lastPress;
        // A double click needs a window class with CS_DBLCLKS and a second press of the same
        // button, in the same window, close enough in time and place. A left press followed by a
        // right one fails on the message comparison.
        bool doubleClick = (target->windowClass->style & CS_DBLCLKS) && last.window == target->handle &&
                           last.message == messages.down && now - last.time <= Metrics::DoubleClickTime &&
                           std::abs(last.point.x - screen.x) <= Metrics::DoubleClickDistance &&
                           std::abs(last.point.y - screen.y) <= Metrics::DoubleClickDistance;
        if (doubleClick) {
            message = messages.doubleClick;
            // Forgetting the press makes a third quick click an ordinary press instead of a second
            // double click.
            manager.lastPress = {};
        } else {
            manager.lastPress = {target->handle, messages.down, now, screen};
        }
    }
    POINT client;
    if (InClientAreaLocked(manager, *target, screen, client)) {
        PostInputLocked(*target, message, MouseKeysLocked(manager), PointParameter(client), messages.key, down, screen);
        return;
    }
    UINT ncMessage = message == messages.doubleClick ? messages.ncDoubleClick : (down ? messages.ncDown : messages.ncUp);
    PostInputLocked(*target, ncMessage, static_cast<WPARAM>(NonClientHitLocked(manager, *target, client)),
                    PointParameter(screen), messages.key, down, screen);
}

void DeliverMouseWheel(POINT screen, int delta)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    manager.cursor = screen;
    WindowRecord* target = MouseTargetLocked(manager, screen);
    if (!target)
        return;
    // The low word holds the button flags and the high word the signed delta: -120 with the left
    // button held gives 0xFF880001.
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeysLocked(manager)), static_cast<WORD>(static_cast<SHORT>(delta)));
    // Unlike client-area moves, the wheel message carries screen coordinates.
    PostInputLocked(*target, WM_MOUSEWHEEL, wParam, PointParameter(screen), 0, false, screen);
}

void DeliverKey(int virtualKey, bool down)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    // Must be read before SetKeyLocked overwrites the bit, or a first press would look like a
    // repeat.
    bool wasDown = (manager.asyncKeys[virtualKey & 0xFF] & 0x80) != 0;
    SetKeyLocked(manager.asyncKeys, virtualKey, down);
    WindowRecord* target = manager.FindLocked(KeyTargetLocked(manager));
    if (!target || !target->queue)
        return;
    bool alt = (manager.asyncKeys[VK_MENU] & 0x80) != 0;
    // Alt itself is tested by key because its own release has already cleared the held bit. VK_F1
    // + 9 is F10, which counts as a system key even without Alt.
    bool system = alt || virtualKey == VK_MENU || virtualKey == VK_F1 + 9;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 30 for previously down, bits 30 and 31 for a release, bit 29 for Alt. A
    // first press gives 0x00000001, a repeat 0x40000001, a release 0xC0000001, and a first press
    // with Alt held 0x20000001.
    LPARAM lParam = 1 | (wasDown ? (1 << 30) : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u)) | (alt ? (1 << 29) : 0);
    PostInputLocked(*target, message, static_cast<WPARAM>(virtualKey), lParam, virtualKey, down, manager.cursor);
}

void DeliverText(const char* text)
{
    WindowManager& manager = WindowManager::Instance();
    Lock lock(manager.mutex);
    WindowRecord* target = manager.FindLocked(KeyTargetLocked(manager));
    if (!target || !target->queue || !text)
        return;
    // One WM_CHAR per byte, with no key messages. The cast to unsigned char keeps bytes from 0x80
    // up from being sign-extended into a huge wParam.
    for (const char* c = text; *c; ++c)
        PostInputLocked(*target, WM_CHAR, static_cast<unsigned char>(*c), 1, 0, false, manager.cursor);
}

}  // namespace Platform::Input
