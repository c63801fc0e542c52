#pragma once

#include "Platform/User.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Detail {

class MessageQueue;
struct ClassRecord;

// Everything the layer keeps about one window. Records are reached only through the window table and only while
// the manager's lock is held; window procedures are always called with the lock released.
struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> windowClass;
    HWND parent = nullptr;  // null for top-level and message-only windows
    HWND owner = nullptr;
    bool messageOnly = false;
    std::vector<HWND> children;  // z-order, topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;  // child id, or the menu of a top-level window
    HINSTANCE instance = nullptr;
    std::string text;
    RECT rect{};  // window rectangle in the parent's client coordinates (screen for top-level windows)
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extraBytes;
    DWORD threadId = 0;
    MessageQueue* queue = nullptr;
    bool destroying = false;
    bool created = false;  // WM_NCCREATE has been answered
    // A top-level window's focus when it last stopped being the active window, given back when it is again.
    HWND lastFocus = nullptr;

    // Painting state: the bounding rectangle of what needs repainting, in client coordinates.
    bool invalid = false;
    bool erase = false;
    RECT updateRect{};
    unsigned invalidCount = 0;  // changes whenever the window is invalidated again

    // Shape of the window for hit-testing, in window coordinates; empty means the whole rectangle.
    std::function<bool(int x, int y)> shape;
};

}  // namespace Platform::Detail
