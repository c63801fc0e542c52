#include "About/About.h"

#include "App/IApp.h"
#include "LumivaneBuildSettings.h"
#include "Tools/StringUtilities.h"
#include "Tools/Version.h"
#include "UI/Dialog.h"

About::About() = default;

About::~About() = default;

void About::ShowModal(Tessarin::UI::IWindow* owner)
{
    // Owned by the main window, the box goes with it when the main window is closed, and the program ends.
    if (owner == nullptr)
        owner = Tessarin::App::GetMainWindow();
    // The dialog is a local, so each call shows a fresh one, while this object is its content and
    // outlives it.
    Tessarin::UI::Dialog dialog;
    dialog.DoModal(this, GetTitle(), owner, Tessarin::UI::IWindow::Point(kDialogWidth, kDialogHeight),
                   Tessarin::UI::IWindow::Point(0, 0));
}

std::string About::GetTitle()
{
    return Tessarin::Tools::FormatToString("About %s", LumivaneBuild::kProductTitle);
}

std::string About::GetVersionText()
{
    return "Version: " + Tessarin::Tools::GetLibraryVersionText();
}

std::string About::GetCopyrightText()
{
    // The temporary credit string lives until the full expression ends, so its c_str() stays valid
    // during the formatting.
    return Tessarin::Tools::FormatToString("%s\r\n\r\n%s", LumivaneBuild::kCopyrightNotice,
                                           Tessarin::Tools::GetLibraryCreditText().c_str());
}

bool About::Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
                std::string& value)
{
    if (id == Datum_About::Version()) {
        value = GetVersionText();
        return true;
    }
    if (id == Datum_About::Copyright()) {
        value = GetCopyrightText();
        return true;
    }
    return AboutBase::Get(state, id, value);
}

int About::GetCommandStateHook(const Tessarin::Type::CommandID& id)
{
    if (id == Command_About::Close())
        return 1;
    return AboutBase::GetCommandStateHook(id);
}

void About::OnCommand(const Tessarin::Type::CommandID& id)
{
    if (!(id == Command_About::Close()))
        return;
    // The window is found through the button because ShowModal keeps no pointer to its dialog;
    // without a parent nothing happens.
    if (Tessarin::UI::IWindow* dialog = m_butClose.GetParent())
        dialog->Close();
}

int About::OnFontSizeCommand(int kind)
{
    if (kind != Tessarin::Workflow::kKeyEnter && kind != Tessarin::Workflow::kKeyEscape)
        return AboutBase::OnFontSizeCommand(kind);
    // Returns 1 for both keys without calling the layout's handler.
    OnCommand(Command_About::Close());
    return 1;
}

void About::OnChange(const Tessarin::Type::SelectionSet&, unsigned)
{
}

void About::OnControlsCreated()
{
    Tessarin::Workflow::DataContext* data = static_cast<Tessarin::Pivra::Specification2D*>(this);
    Tessarin::Workflow::DataContextListener::SetContext(data);
    data->CreateConnectionPoint(Datum_About::Version()).IsTrue();
    data->CreateConnectionPoint(Datum_About::Copyright()).IsTrue();

    // One flow object serves both texts, so each SetData must come before the SetControlFlow of
    // its own control.
    Tessarin::UI::IControl::ControlFlow text(this, data);
    text.SetData(this, Datum_About::Version(), Tessarin::Type::SelectionSet());
    m_staticVersion.SetControlFlow(text);
    text.SetData(this, Datum_About::Copyright(), Tessarin::Type::SelectionSet());
    m_staticCopyright.SetControlFlow(text);

    Tessarin::UI::IControl::ControlFlow close(this, nullptr);
    close.SetCommand(Command_About::Close(), Tessarin::Type::SelectionSet());
    m_butClose.SetControlFlow(close);
}
