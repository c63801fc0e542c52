#pragma once

// Seams of the platform layer for tests: input that enters as a person's does, through the program's own input,
// and a thread's queue run until nothing is left.

#include "Platform/Input.h"
#include "Platform/User.h"

#include <string>
#include <vector>

namespace Platform::Testing {

// The input of a test enters through the program's own input (Platform/Input.h), as a person's would.
using MouseButton = Platform::Input::MouseButton;

void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
void InjectClick(POINT screen, MouseButton button = MouseButton::Left);
void InjectMouseWheel(POINT screen, int delta);
void InjectKey(int virtualKey, bool down);
void InjectKeyPress(int virtualKey);
void InjectText(const char* text);

// Dispatches the calling thread's messages (sent, posted, paint and due timers) until none is left.
// Answers the number of messages dispatched.
int RunUntilIdle();
// Dispatches the calling thread's messages for the given time, waiting for timers in between.
void RunFor(DWORD milliseconds);
// Waits until the thread waits in GetMessageA with nothing to do; false when the time runs out first.
bool WaitForThreadIdle(DWORD threadId, DWORD timeoutMilliseconds);

// The class sets of every accepted InitCommonControlsEx call so far, in order.
std::vector<DWORD> CommonControlsInitializations();

// Forgets pressed keys and buttons, capture, focus, activation and the last click (between tests).
void ResetInput();

// Pixels of a window as the screen would show them: red, green, blue, alpha per pixel, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgba;
    COLORREF At(int x, int y) const;
    BYTE AlphaAt(int x, int y) const;
};

// Paints whatever waits to be painted in the window's tree, then cuts the window's rectangle out of its top-level
// window's surface. Pixels outside the window's shape (region, or clear pixels of a layered window) have alpha 0.
Image CaptureWindow(HWND window);
// Writes the image as an 8-bit RGBA PNG; false when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

// Answers for the modal system UI, taken in the order queued by whichever of MessageBoxA, GetOpenFileNameA,
// GetSaveFileNameA, SHBrowseForFolderA and TrackPopupMenu asks next. An answer a dialog cannot take (a button
// the box lacks, a file that must exist and does not, a menu id the menu lacks) is refused as a cancel, with the
// reason on standard error.
void QueueButtonAnswer(int buttonId);
// Full paths; several for a multiple selection, all in one folder.
void QueueFileAnswer(const std::vector<std::string>& paths);
void QueueFolderAnswer(const std::string& folder);
void QueueMenuAnswer(UINT commandId);
// Closes the next dialog or menu without a choice (IDCANCEL for a message box).
void QueueCancelAnswer();
void ClearAnswers();
size_t QueuedAnswerCount();

// What the last question of each kind asked, as the platform took it, so that tests can read what the caller
// passed. Pointers that were null are told apart from empty texts by the has... flags.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    bool hasCaption = false;
    std::string caption;
    UINT type = 0;
};
struct FileDialogRecord {
    bool open = false;
    DWORD structSize = 0;
    HWND owner = nullptr;
    // The filter list with its NULs, the final one included.
    std::string filter;
    DWORD filterIndex = 0;
    // The text in the file buffer when the dialog opened.
    std::string name;
    DWORD maxFile = 0;
    bool hasInitialDir = false;
    std::string initialDir;
    bool hasDefaultExtension = false;
    std::string defaultExtension;
    bool hasTitle = false;
    bool hasFileTitle = false;
    bool hasCustomFilter = false;
    bool hasHook = false;
    DWORD flags = 0;
};
struct FolderBrowserRecord {
    HWND owner = nullptr;
    std::string title;
    UINT flags = 0;
    bool hasRoot = false;
    bool hasDisplayName = false;
    // The folder the callback chose to open on; empty for the desktop.
    std::string opensOn;
};
MessageBoxRecord LastMessageBox();
FileDialogRecord LastFileDialog();
FolderBrowserRecord LastFolderBrowser();

}  // namespace Platform::Testing
