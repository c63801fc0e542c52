#pragma once

#include "Platform/User.h"

#include <string>

namespace Platform::Detail {

// A registered window class.
struct ClassRecord {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    bool system = false;  // built in; never unregistered
    int windowCount = 0;
};

}  // namespace Platform::Detail
