#pragma once

// The shell's folder lookup. The folders are those of this system: the documents folder is
// $XDG_DOCUMENTS_DIR, else $HOME/Documents; the local application data folder is $XDG_DATA_HOME, else
// $HOME/.local/share. There is no shared documents folder here, so the common one is the user's own.

#include "Platform/CommDlg.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
// Added to a folder id: the folder is made (with its parents) when it is missing.
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;

constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr HRESULT E_FOLDER_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

// Writes the folder's absolute path, without a trailing '/', into path (MAX_PATH bytes). S_OK; E_INVALIDARG for
// an unknown folder id or a null path; E_FAIL when the folder cannot be told, made, or does not fit;
// E_FOLDER_NOT_FOUND when it is missing and CSIDL_FLAG_CREATE was not given (path is then empty).
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
