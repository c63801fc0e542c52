#pragma once

// The file dialogs and the folder browser. They behave like MessageBoxA: a modal window on a display; headless,
// or while test answers are queued (Platform/Testing.h), the next queued answer, and with none Cancel, with what
// was asked on standard error. None of them changes the working folder.

#include "Platform/User.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and ';'-separated patterns, each NUL-ended, then a final NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; the chosen filter on return
    LPSTR lpstrFile;     // in: initial name; out: the full path, or the folder and the names (multiple selection)
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Why the last file dialog of the thread answered FALSE; 0 after a cancel.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Explorer-style hooks. The hook procedure is a child dialog of the file dialog: its notifications arrive as
// WM_NOTIFY with an OFNOTIFYA, and the CDM_ messages go to its parent, the file dialog itself. The layer's own
// dialogs call no hook; a hook can be driven by windows of the caller's making.
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_SHAREVIOLATION = CDN_FIRST - 3;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;
// wParam the size of the buffer lParam; answers the length of the folder path with its NUL, or a negative value.
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
constexpr UINT CDM_GETFOLDERIDLIST = CDM_FIRST + 3;
// wParam the control id, lParam the text.
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;
// wParam the control id.
constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;
constexpr UINT CDM_SETDEFEXT = CDM_FIRST + 6;

// Control ids of the explorer-style file dialog.
constexpr int stc2 = 0x0441;  // the file-type label
constexpr int stc3 = 0x0442;  // the file-name label
constexpr int lst2 = 0x0461;  // the shell view, parent of the list view of entries
constexpr int cmb1 = 0x0470;  // the file-type combo box

struct OFNOTIFYA {
    NMHDR hdr;
    LPOPENFILENAMEA lpOFN;
    LPSTR pszFile;
};
typedef OFNOTIFYA* LPOFNOTIFYA;

BOOL GetOpenFileNameA(LPOPENFILENAMEA info);
BOOL GetSaveFileNameA(LPOPENFILENAMEA info);
DWORD CommDlgExtendedError();

// Folder browser
typedef LONG HRESULT;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;

typedef int (*BFFCALLBACK)(HWND browser, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName;  // MAX_PATH bytes: the chosen folder's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;
constexpr int MAX_PATH = 260;

// The browser calls lpfn with BFFM_INITIALIZED first; BFFM_SETSELECTIONA (wParam TRUE, lParam a path) sent to the
// browser window then chooses the folder it opens on. Answers the chosen folder, null on cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
// Copies the folder's path (at most MAX_PATH bytes with the NUL); FALSE for a null list.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);

// The shell's allocator, which frees what SHBrowseForFolderA answered.
struct IMalloc {
    virtual void* Alloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IMalloc() = default;
};
HRESULT SHGetMalloc(IMalloc** allocator);
void CoTaskMemFree(void* block);
