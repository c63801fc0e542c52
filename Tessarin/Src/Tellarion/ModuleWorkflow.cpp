/*
 * Hosts a patient database and the screen workflow built on it, and turns two rows of tabs into
 * selections inside that screen. Initialise creates the selection sets, the tab tables, the
 * database and the screen, in that order, and embeds the screen; BuildLayout refills the tables
 * and goes through the same embedding step. A tab is a label with a list of selection requests:
 * choosing the tab applies the list, and the tab's state is worked out from it. Refreshing the
 * folder and saving stack information both end in a new database search.
 */
#include "Tellarion/ModuleWorkflow.h"

#include "Tellarion/Database/LocalDatabaseDICOM.h"
#include "Tools/StringUtilities.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/CommonDialogs.h"

#include <algorithm>
#include <new>

namespace Tessarin::Tellarion {

namespace {

const char* const kModuleEmptyPatientFolderText =
    "Enter a folder containing patient data or use the Browse button to select a folder.";
const char* const kModuleEmptyPatientListText =
    "The folder you selected contains no compatible image files.\n"
    "Click the '?' button below to see the supported file types for\n"
    "this application or choose a different folder.";
const char* const kModuleNoSelectPatientListText = "Select a patient from this list.";
const char* const kModuleOpenPatientText = "Open the selected patient by pressing this button.";

}  // namespace

Workflow::Workflow()
{
    for (const Type::BaseID& id :
         {Datum_Workflow::UITutorial_EmptyPatientFolder(), Datum_Workflow::UITutorial_EmptyPatientList(),
          Datum_Workflow::UITutorial_NoSelectPatientList(), Datum_Workflow::UITutorial_OpenPatient()})
        ::Tessarin::Workflow::DataContext::CreateConnectionPoint(id).IsTrue();
}

// The screen uses the database, so it goes first.
Workflow::~Workflow()
{
    m_screenWorkflow.reset();
    m_localDatabase.reset();
}

bool Workflow::Initialise(UI::IWindow* window, ::Tessarin::Workflow::IWorkflow* applicationWorkflow)
{
    UI::OptimizeResizeScope batch;
    // A repeated call replaces what the last one made. The old screen is taken out of this
    // workflow before it is destroyed, and it is destroyed before the database, to which it was
    // given a plain pointer.
    if (m_screenWorkflow != nullptr) {
        Remove(m_screenWorkflow.get());
        m_screenWorkflow.reset();
    }
    m_localDatabase.reset();
    CreateSelectionSets(this, Type::BaseID());
    RefreshApplicationTabs(m_applicationTabs);
    RefreshTransferTabs(m_transferTabs);
    m_localDatabase = CreateDatabase();
    // The database must exist by now, because MakeScreenWorkflow passes its address on.
    m_screenWorkflow = MakeScreenWorkflow(applicationWorkflow);
    return EmbedScreens(window);
}

std::unique_ptr<TellarionWorkflow> Workflow::MakeScreenWorkflow(::Tessarin::Workflow::IWorkflow* applicationWorkflow)
{
    // The nothrow form gives null when the allocation fails, so the result can be empty. That is
    // why the methods that use m_screenWorkflow test it first.
    return std::unique_ptr<TellarionWorkflow>(
        new (std::nothrow) TellarionWorkflow(m_localDatabase.get(), applicationWorkflow, this, GetUserAccess()));
}

void Workflow::GetApplicationTabs(std::vector<TabEntry>& tabs)
{
    // The position in this table is the tab's item number. GetTabAfterOpen returns such a number,
    // and items 0 and 1 select the screen's configurations 0 and 1.
    tabs.clear();
    tabs.push_back({{MakeMainTabSelection(0)}, "Patient List"});
    tabs.push_back({{MakeMainTabSelection(1)}, "Application"});
}

void Workflow::BuildTransferTabs(std::vector<TabEntry>& tabs)
{
    tabs.clear();
    // All five start with the same request, for configuration 0; RefreshTransferTabs then appends
    // one for the tab's own position. "Inbox", at position 2, ends up with requests for 0 and then
    // 2.
    for (const char* label : {"Send", "Sent", "Inbox", "Downloaded", "Status"})
        tabs.push_back({{MakeTransferTabSelection()}, label});
}

bool Workflow::CreateSelectionSets(::Tessarin::Workflow::SelectionContext* context, const Type::BaseID& caller)
{
    Pivra::Specification2D::CreateSelectionSets(context, caller);
    return CreateTabSelectionSets(context, caller);
}

std::unique_ptr<LocalDatabase> Workflow::CreateDatabase()
{
    return std::make_unique<LocalDatabaseDICOM>();
}

Kelvora::UserAccess* Workflow::GetUserAccess()
{
    return nullptr;
}

void Workflow::AddImageFileFilters(std::vector<Tools::FileFilter>&) {}

void Workflow::AddStackSaveFormats(std::vector<Tools::FileFilter>&) {}

int Workflow::GetTabAfterOpen()
{
    // Position in the application tabs, applied by OnAfterCommand once OpenPatient has run; in the
    // table above, 1 is "Application".
    return 1;
}

bool Workflow::EmbedScreens(UI::IWindow* window)
{
    // Kept for SaveStackInfo, which shows its message box over this window.
    m_window = window;
    bool ok = true;
    if (m_screenWorkflow != nullptr) {
        // A second build finds the screen embedded; embedding it again would hand it each command twice.
        if (m_screenWorkflow->GetParentWorkflow() != this)
            ok = Embed(m_screenWorkflow.get(), 0).IsTrue();
        // The layout is not updated when embedding failed. The steps that follow run in either
        // case, and only the return value tells of the failure.
        ok = ok && m_screenWorkflow->UpdateLayout(window);
    }
    Finalize();
    SetActiveConfiguration(0);
    if (window != nullptr)
        SetRectangle(window->GetClientRectangle());
    return ok;
}

bool Workflow::WriteImageStackInfo(State&, Tools::FilePath& path, const ImageStackInfo& info)
{
    return info.Write(path);
}

bool Workflow::ReadImageStackInfo(const Tools::FilePath& path, ImageStackInfo& info)
{
    return info.Read(path);
}

void Workflow::OnChange(const Type::SelectionSet& set, unsigned flags)
{
    constexpr unsigned kSelectionChanged = 4;
    // For both tab rows only the bit with value 4 counts: flags of 5 apply the tab, flags of 3 do
    // nothing. Changes to these two sets are not passed to the base.
    if (set == SelectionSet_Workflow::ApplicationTabs()) {
        if ((flags & kSelectionChanged) != 0)
            ApplyTab(m_applicationTabs, GetSelection(set));
    } else if (set == SelectionSet_Workflow::TellarionTabs()) {
        if ((flags & kSelectionChanged) != 0)
            ApplyTab(m_transferTabs, GetSelection(set));
    } else {
        IWorkflow::OnChange(set, flags);
    }
}

bool Workflow::BuildLayout(UI::IWindow* window)
{
    RefreshApplicationTabs(m_applicationTabs);
    RefreshTransferTabs(m_transferTabs);
    return EmbedScreens(window);
}

int Workflow::OnFontSizeCommand(int kind)
{
    constexpr int kEnter = 0;
    // Enter stands for the open command only while configuration 0, the patient list, is active
    // and the command is available. Otherwise the key goes on to the base.
    if (kind == kEnter && IsSelected(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), 0).IsTrue() &&
        GetCommandState(Command_Workflow::OpenPatient()) == 1) {
        SubmitCommand(Command_Workflow::OpenPatient());
        return 1;
    }
    return IWorkflow::OnFontSizeCommand(kind);
}

int Workflow::GetCommandStateHook(const Type::CommandID& id)
{
    if (id == Command_Workflow::RefreshPatientFolder())
        return 1;
    return IWorkflow::GetCommandStateHook(id);
}

void Workflow::OnAfterCommand(const Type::CommandID& id)
{
    // This command ends here, while the others also reach the base after their own work.
    if (id == Command_ImageStackWorkflow::SaveStackInfo()) {
        SaveStackInfo();
        return;
    }
    if (id == Command_Workflow::OpenPatient())
        ApplyTab(m_applicationTabs, GetTabAfterOpen());
    else if (id == Command_Workflow::RefreshPatientFolder() && m_localDatabase != nullptr)
        m_localDatabase->StartSearch();
    IWorkflow::OnAfterCommand(id);
}

// A failed write is said too: the image-stack dialog has closed already, as if the stack were saved.
void Workflow::SaveStackInfo()
{
    if (m_screenWorkflow != nullptr) {
        Tools::FilePath path;
        ImageStackInfo info;
        // Path and info start out empty and are filled by the browser's own image-stack workflow;
        // both then go to WriteImageStackInfo.
        m_screenWorkflow->GetPatientBrowser().GetOwnImageStackWorkflow().SaveStackInfo(path, info);
        const bool ok = WriteImageStackInfo(*this, path, info);
        UI::ShowMessageBox(Tools::FormatToString(ok ? "Created file %s" : "Could not create file %s",
                                                 path.GetFullPath().c_str()),
                           m_window, UI::kButtonOk);
    }
    // The search starts whether or not the write succeeded, and also when there is no screen.
    if (m_localDatabase != nullptr)
        m_localDatabase->StartSearch();
}

int Workflow::GetSelectionStateHook(const Type::SelectionSet& set, int item, bool* selected)
{
    if (set == SelectionSet_Workflow::ApplicationTabs())
        return TabState(m_applicationTabs, set, item, selected);
    if (set == SelectionSet_Workflow::TellarionTabs())
        return TabState(m_transferTabs, set, item, selected);
    return IWorkflow::GetSelectionStateHook(set, item, selected);
}

int Workflow::TabState(const std::vector<TabEntry>& tabs, const Type::SelectionSet& own, int item, bool* flag)
{
    // Written before the range check, so the caller gets a value for an item outside the table
    // too.
    if (flag != nullptr)
        *flag = IsSelected(own, item).IsTrue();
    // State 2 means not available, as 1 means available; an unknown item is therefore never
    // offered.
    if (item < 0 || item >= static_cast<int>(tabs.size()))
        return 2;
    // Works on a copy, since the stored list must keep the request that selects the tab itself.
    // That request is dropped here because asking about the tab's own set would lead back to this
    // method through GetSelectionStateHook. For "Application" only the request for configuration 1
    // is left to ask about.
    std::vector<Request> requests = tabs[static_cast<size_t>(item)].requests;
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [&](const Request& request) { return request.GetSelectionSet() == own; }),
                   requests.end());
    bool selected = false;
    return GetSelectionListState(requests, &selected);
}

bool Workflow::Get(State& state, const Type::BaseID& id, std::string& value)
{
    // PatientWorkflow::AddTips asks its module workflow for these four texts. Any other datum goes
    // to the base.
    const std::pair<Type::BaseID, const char*> texts[] = {
        {Datum_Workflow::UITutorial_EmptyPatientFolder(), kModuleEmptyPatientFolderText},
        {Datum_Workflow::UITutorial_EmptyPatientList(), kModuleEmptyPatientListText},
        {Datum_Workflow::UITutorial_NoSelectPatientList(), kModuleNoSelectPatientListText},
        {Datum_Workflow::UITutorial_OpenPatient(), kModuleOpenPatientText},
    };
    for (const auto& [datum, text] : texts)
        if (id == datum) {
            value = text;
            return true;
        }
    return IWorkflow::Get(state, id, value);
}

bool Workflow::GetSelectionItems(State& state, const Type::SelectionSet& set, Items& items)
{
    const std::vector<TabEntry>* tabs = nullptr;
    if (set == SelectionSet_Workflow::ApplicationTabs())
        tabs = &m_applicationTabs;
    else if (set == SelectionSet_Workflow::TellarionTabs())
        tabs = &m_transferTabs;
    else
        return IWorkflow::GetSelectionItems(state, set, items);
    items.clear();
    // The item number is the table index, the same number that ApplyTab and TabState later take
    // back.
    for (size_t i = 0; i < tabs->size(); ++i)
        items.emplace_back(static_cast<int>(i), (*tabs)[i].label);
    return true;
}

void Workflow::OnSetRectangle(const Tools::Box2D<int>& rectangle)
{
    IWorkflow::OnSetRectangle(rectangle);
    // The screen gets the whole rectangle, not a part of it.
    if (m_screenWorkflow != nullptr)
        m_screenWorkflow->SetRectangle(rectangle);
}

void Workflow::RefreshApplicationTabs(std::vector<TabEntry>& tabs)
{
    // GetApplicationTabs clears the table first, so calls from both Initialise and BuildLayout do
    // not pile up requests. The request added below makes each tab select itself, so that applying
    // tab 1 from code after OpenPatient moves the tab row along with the screen.
    GetApplicationTabs(tabs);
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i].requests.emplace_back(SelectionSet_Workflow::ApplicationTabs(), static_cast<int>(i), Request::kSelect);
}

void Workflow::RefreshTransferTabs(std::vector<TabEntry>& tabs)
{
    BuildTransferTabs(tabs);
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i].requests.emplace_back(SelectionSet_TransferWorkflowBase::ActiveConfiguration(), static_cast<int>(i),
                                      Request::kSelect);
}

UI::Tab* Workflow::GetTopTab() const
{
    // Null as long as there is no screen, so the caller has to test it.
    return m_screenWorkflow != nullptr ? &m_screenWorkflow->GetTopTab() : nullptr;
}

Workflow::Request Workflow::MakeMainTabSelection(int item)
{
    return Request(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), item, Request::kSelect);
}

Workflow::Request Workflow::MakeTransferTabSelection()
{
    return Request(SelectionSet_TransferWorkflowBase::ActiveConfiguration(), 0, Request::kSelect);
}

void Workflow::ApplyTab(const std::vector<TabEntry>& tabs, int index)
{
    // Numbers outside the table, negative ones included, change nothing. Callers can thus pass on
    // the results of GetSelection and GetTabAfterOpen without a check.
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    Request::ApplyAll(tabs[static_cast<size_t>(index)].requests, this);
}

}  // namespace Tessarin::Tellarion
