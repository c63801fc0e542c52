#pragma once

// Multiple-document windows: an "MDICLIENT" child of a frame holds the document windows, activates one at a time
// and installs the frame's menu.

#include "Platform/Types.h"

constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;

// What an "MDICLIENT" takes as its creation parameter.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

// WM_MDICREATE's parameter; a document window gets it as its CREATESTRUCT's lpCreateParams.
struct MDICREATESTRUCTA {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};

// Creates a document window in the client (CW_USEDEFAULT places and sizes it in a cascade) and activates it.
HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                      HWND client, HINSTANCE instance, LPARAM parameter);
HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                     HINSTANCE instance, LPARAM parameter);
// The frame's default handling: WM_SIZE fills the frame with the client; the rest is DefWindowProcA's.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
// A document window's default handling: a click or the focus activates it, WM_CLOSE destroys it through its client.
LRESULT DefMDIChildProcA(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
