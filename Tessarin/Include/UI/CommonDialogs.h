#pragma once

#include "Platform/Types.h"
#include "Tools/FileFilter.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"

#include <string>
#include <vector>

namespace Tessarin::UI {

class IWindow;

// The button bits of modal questions: a set of buttons combines them, an answer is one of them.
enum ButtonBit : int {
    kButtonOk = 1,
    kButtonCancel = 2,
    kButtonYes = 4,
    kButtonNo = 8,
    kButtonAbort = 16,
    kButtonRetry = 32,
    kButtonIgnore = 64,
    kButtonYesToAll = 128,
    kButtonNoToAll = 256,
};

// Every function waits until the user has answered. An owner of null stands for the application's main window;
// a window without a native window of ours, or none at all, gives a dialog without owner.

// The text in a box with the buttons of the kind: 1 OK, 3 OK and Cancel, 12 Yes and No, 14 Yes, No and Cancel,
// 112 Abort, Retry and Ignore, any other OK alone. The caption is the application's name. Answers the pressed
// button's bit; a box closed otherwise, or one that could not be shown, answers Cancel. Any thread may ask: the
// box is shown on the main thread. A QA run that opens its specimen by itself on a display has nobody to answer a
// question: there the question is a "[MSG]" line of the run's report for each line of its text and a line
// "Answered: <button>" with its first button, which it answers.
int ShowMessageBox(const std::string& text, IWindow* owner, int kind);
// A QA run that opens its specimen by itself; a QA run without automation has a person at the screen.
bool IsAutomatedRun();
// The Win32 style of a message-box kind and the button bit of a message-box answer.
UINT MessageBoxStyleOf(int kind);
int ButtonBitOf(int messageBoxAnswer);

// The open (open true) or save dialog, for one file or several (Tools::ShowPlatformFileDialog). The chosen list
// is cleared first; true when it holds a file afterwards.
bool ShowFileDialog(bool multiple, bool open, const std::vector<Tools::FileFilter>& filters,
                    std::vector<Tools::FilePath>& chosen, const Tools::FilePath& initial, IWindow* owner);
// One file: on a choice the path holds it and the answer is whether it is not empty; on a cancel the path keeps
// its value. The initial path may be the same object as the chosen one.
bool BrowseForFileName(bool open, const std::vector<Tools::FileFilter>& filters, Tools::FilePath& chosen,
                       const Tools::FilePath& initial, IWindow* owner);
// Several files.
bool BrowseForFileNames(bool open, const std::vector<Tools::FileFilter>& filters,
                        std::vector<Tools::FilePath>& chosen, const Tools::FilePath& initial, IWindow* owner);
// The folder browser, titled with the instruction text, opening on the folder (the desktop when it is empty).
// True when a folder was chosen, which the folder then holds; otherwise it keeps its value.
bool BrowseForFolder(Tools::Folder& folder, const std::string& title, IWindow* owner);

// An explorer-style hook that turns the open dialog into a folder chooser: the type controls are hidden, the
// name label reads "Folder &name:", the list shows only folders, and only an existing folder is accepted (else
// the user is told). The hook window's parent is the file dialog.
UINT_PTR FolderChooserHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Tessarin::UI
