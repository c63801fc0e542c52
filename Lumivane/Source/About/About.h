#pragma once

#include "ScreenBases/AboutBase.h"

TESSARIN_DATUM(About, Version)
TESSARIN_DATUM(About, Copyright)
TESSARIN_COMMAND(About, Close, "Close", "Close")

// The About box: the product's title, the version of this build ("Version: <build> <platform> x<bits> (<kind>)"),
// the maker's notice above the library's credit text, both logos and Close, which ends the dialog that shows the
// box. The main workflow keeps one for the whole run and shows it in a new modal dialog each time.
class About : public AboutBase {
public:
    static constexpr int kDialogWidth = 400;
    static constexpr int kDialogHeight = 300;

    using AboutBase::Get;

    About();
    ~About() override;

    // The two texts are made on every read; every other id is the layout's.
    bool Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             std::string& value) override;
    // Close is always enabled.
    int GetCommandStateHook(const Tessarin::Type::CommandID& id) override;
    // Close closes the window that holds the Close button, the dialog; nothing else is handled.
    void OnCommand(const Tessarin::Type::CommandID& id) override;
    // Enter (Close is the box's one button) and Escape close the box as Close does; the other keys are the layout's.
    int OnFontSizeCommand(int kind) override;
    // The one configuration is never switched.
    void OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    // Binds the version and copyright texts and the Close button.
    void OnControlsCreated() override;

    // Shows the box in a new modal dialog of 400 x 300 over the owner (the main window when null), titled "About "
    // and the product's title; Close closes it.
    void ShowModal(Tessarin::UI::IWindow* owner);

    static std::string GetTitle();
    static std::string GetVersionText();
    static std::string GetCopyrightText();
};
