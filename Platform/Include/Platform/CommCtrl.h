#pragma once

// Common controls. The classes of this header that the library asks for beyond the system controls
// (progress bar, track bar, up-down, tree view, toolbar) come with later parts of the layer.

#include "Platform/Controls.h"

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
typedef INITCOMMONCONTROLSEX* LPINITCOMMONCONTROLSEX;

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_COOL_CLASSES = 0x00000400;

// Every class is registered when the process starts; this only checks its argument.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
