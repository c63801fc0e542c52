#pragma once

#include "App/IInstalled.h"

namespace Tessarin::App {

// The dialog application: one main window, in which the implementation lays out the main workflow and runs the
// message loop.
class IDialog : public IInstalled {
public:
    IDialog() = default;
    explicit IDialog(IDialog* owner) : IInstalled(owner) {}

    // The application's main window, already created and shown; the implementation owns it from then on. Null
    // ends the run before its loop (Run answers -1).
    virtual UI::IWindow* CreateMainWindow() = 0;
    // A document given to the application to open; true by default.
    virtual bool OnOpenDocument(const Tools::FilePath& path);
};

}  // namespace Tessarin::App
