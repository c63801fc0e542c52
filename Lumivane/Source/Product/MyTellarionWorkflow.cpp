/*
 * Joins the patient browser and the main application into one screen and adapts the general
 * workflow to this product. It answers the update and sign-in commands itself and passes other
 * commands to the base class. Its tabs are lists of selection requests, and image stack details
 * travel through the ordinary specimen file. BuildLayout connects the main workflow, the database
 * and the top tab; the destructor disconnects the tab again.
 */
#include "Product/MyTellarionWorkflow.h"

#include "Product/OrbelleLocalDatabase.h"
#include "Product/TextTable.h"

#include "App/IApp.h"
#include "ScreenBases/MainWorkflowBase.h"
#include "Kelvora/UI/KelvoraWorkflow.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "ProjectFile/OrbelleFile.h"
#include "Tellarion/Database/PatientRecord.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

using Request = Tessarin::Workflow::SelectionRequest;
using Tessarin::Type::CommandID;

namespace {

constexpr int kSelect = Request::kSelect;
constexpr int kUnselect = Request::kUnselect;

// The screen's configurations: 0 the patient browser, 1 the application.
Request Screen(int configuration)
{
    return Request(SelectionSet_TellarionWorkflowBase::ActiveConfiguration(), configuration, kSelect);
}

Request MainTab(int tab)
{
    return Request(SelectionSet_MainWorkflow::Tab(), tab, kSelect);
}

// 0 "VolumeHorzNormal", 8 "EditLandmark", 12 "Export", 13 "Acquisition", 14 "FusionHorzNormal".
Request MainConfiguration(int configuration)
{
    return Request(SelectionSet_MainWorkflowBase::ActiveConfiguration(), configuration, kSelect);
}

// 101 "Show Volume", 103 "Show Surface", 105 "Show Landmark Points", 106 "Show Semi-landmark Points". The set
// takes several items: a selection adds to it.
Request ViewOption(int option, int mode)
{
    // The mode is a parameter because an item of this set stays selected until a request removes
    // it; the other helpers pick one item and always select.
    return Request(SelectionSet_ViewOptions::ViewOptions(), option, mode);
}

constexpr int kShowVolume = 101;
constexpr int kShowSurface = 103;
constexpr int kShowLandmarkPoints = 105;
constexpr int kShowSemiLandmarkPoints = 106;

}  // namespace

OrbelleDialogApp::MyTellarionWorkflow::MyTellarionWorkflow() = default;

OrbelleDialogApp::MyTellarionWorkflow::~MyTellarionWorkflow()
{
    // Done first, while this object and its members are still whole, so that the tab is not left
    // listening to a context that is being destroyed.
    DetachTopTab();
}

void OrbelleDialogApp::MyTellarionWorkflow::DetachTopTab()
{
    // The cast names the listener base whose SetContext is meant; without a top tab there is
    // nothing to detach.
    if (Tessarin::UI::Tab* tab = GetTopTab())
        static_cast<Tessarin::Workflow::DataContextListener&>(*tab).SetContext(nullptr);
}

bool OrbelleDialogApp::MyTellarionWorkflow::BuildLayout(Tessarin::UI::IWindow* window)
{
    const bool built = Tessarin::Tellarion::Workflow::Initialise(window, &m_mainWorkflow);
    // The main workflow works on the same database object as this one, so both see the same
    // records. It is handed over even if Initialise reported a failure, which only the return
    // value tells.
    m_mainWorkflow.SetLocalDatabase(GetLocalDatabase());
    if (Tessarin::UI::Tab* tab = GetTopTab())
        static_cast<Tessarin::Workflow::DataContextListener&>(*tab).ListenToAll(true, false).IsTrue();
    SetRootWidgetFlag(true);
    return built;
}

int OrbelleDialogApp::MyTellarionWorkflow::GetCommandStateHook(const CommandID& id)
{
    if (id == Command_MainWorkflow::HelpCheckForUpdates()) {
        // No account workflow and an account that is not logged in give the same state, 2; only a
        // logged-in user gets 1. The workflow is tested first because the access object is reached
        // through it.
        if (m_accountWorkflow == nullptr)
            return 2;
        return m_accountWorkflow->GetUserAccess()->IsLoggedIn() ? 1 : 2;
    }
    return Tessarin::Tellarion::Workflow::GetCommandStateHook(id);
}

void OrbelleDialogApp::MyTellarionWorkflow::OnCommand(const CommandID& id)
{
    if (id == Command_MainWorkflow::HelpCheckForUpdates()) {
        // Without a workflow the client opens its own "Check for Update" dialog and reports to it.
        if (m_accountWorkflow != nullptr) {
            m_accountWorkflow->GetUserAccess()->StartCheckForUpdate(nullptr, kApplicationID, GetBuildDate());
            // The check is started here and the base class does not see the command. Without an
            // account workflow the code falls through to the base call at the end; the update and
            // sign-in answers below always go on to it as well.
            return;
        }
    } else if (id == Command_UserAccess::ThereIsAnApplicationUpdate()) {
        m_updateNotice.Show(kUpdateNotice);
    } else if (id == Command_UserAccess::AuthenticationSucceeded() ||
               id == Command_UserAccess::AuthenticationFailed()) {
        // The cast gives null when there is no application or it is of another class, and the
        // answer then goes to the base class alone. Success and failure share this branch; the
        // comparison tells the application which one it was.
        if (auto* application = dynamic_cast<OrbelleDialogApp*>(Tessarin::App::IApp::GetApplication()))
            application->OnSignInAnswered(id == Command_UserAccess::AuthenticationSucceeded());
    }
    Tessarin::Tellarion::Workflow::OnCommand(id);
}

void OrbelleDialogApp::MyTellarionWorkflow::GetApplicationTabs(std::vector<TabEntry>& tabs)
{
    // Emptied first, so a repeated call does not double the tabs. The number in MainTab is the
    // entry's place in this list, so moving or inserting an entry means renumbering those after
    // it.
    tabs.clear();
    tabs.push_back({{Screen(0), MainTab(0)}, "Specimen"});
    tabs.push_back({{Screen(1), MainTab(1), MainConfiguration(13)}, "Kinect Scan"});
    // Volume and Surface share configuration 0 and differ only in the view options. Each has to
    // unselect the other's item, or going from one tab to the other would leave both shown.
    tabs.push_back({{Screen(1), MainTab(2), MainConfiguration(0), ViewOption(kShowVolume, kSelect),
                     ViewOption(kShowSurface, kUnselect)},
                    "Volume"});
    tabs.push_back({{Screen(1), MainTab(3), MainConfiguration(0), ViewOption(kShowVolume, kUnselect),
                     ViewOption(kShowSurface, kSelect)},
                    "Surface"});
    tabs.push_back({{Screen(1), MainTab(4), MainConfiguration(8), ViewOption(kShowLandmarkPoints, kSelect),
                     ViewOption(kShowSemiLandmarkPoints, kSelect), ViewOption(kShowVolume, kUnselect),
                     ViewOption(kShowSurface, kUnselect)},
                    "Landmarks"});
    // Export selects the surface but sends no request about the volume, which stays as the
    // previous tab left it.
    tabs.push_back({{Screen(1), MainTab(5), MainConfiguration(12), ViewOption(kShowSurface, kSelect)}, "Export"});
    tabs.push_back({{Screen(1), MainTab(6), MainConfiguration(14)}, "Fusion"});
}

std::unique_ptr<Tessarin::Tellarion::LocalDatabase> OrbelleDialogApp::MyTellarionWorkflow::CreateDatabase()
{
    return std::make_unique<OrbelleLocalDatabase>();
}

int OrbelleDialogApp::MyTellarionWorkflow::GetTabAfterOpen()
{
    return -1;
}

// No selection state goes to the writer: the file holds the stack alone, not the window of whatever specimen is
// open.
bool OrbelleDialogApp::MyTellarionWorkflow::WriteImageStackInfo(State&, Tessarin::Tools::FilePath& path,
                                                                const Tessarin::Tellarion::ImageStackInfo& info)
{
    // The file format wants a full record and a landmark manager, so both are made fresh here, and
    // only the image stack is filled in. The error text ends with the call; the caller learns
    // success or failure alone.
    Tessarin::Tellarion::PatientRecord record;
    record.imageStack = info;
    OrbelleLandmarkManager manager;
    std::string error;
    return OrbelleFile::Write(nullptr, path, &manager, record, error);
}

bool OrbelleDialogApp::MyTellarionWorkflow::ReadImageStackInfo(const Tessarin::Tools::FilePath& path,
                                                               Tessarin::Tellarion::ImageStackInfo& info)
{
    Tessarin::Tellarion::PatientRecord record;
    OrbelleLandmarkManager manager;
    std::string error;
    // On failure the caller's info keeps its old values. On success only the image stack is taken
    // over, and the landmarks and the rest of the record are dropped.
    if (!OrbelleFile::Read(nullptr, path, &manager, record, error))
        return false;
    info = record.imageStack;
    return true;
}

bool OrbelleDialogApp::MyTellarionWorkflow::Get(State& state, const Tessarin::Type::BaseID& id, std::string& value)
{
    // Built once, at the first call, and shared by all later ones.
    static const TextEntry texts[] = {
        {Datum_Workflow::UITutorial_EmptyPatientFolder(),
         "Enter a folder containing specimen data or use the 'Browse' button to select a folder."},
        {Datum_Workflow::UITutorial_NoSelectPatientList(), "Select a specimen from this list."},
        {Datum_Workflow::UITutorial_OpenPatient(), "Open the selected specimen by pressing this button."},
    };
    // This table comes first, so its wording wins over a text the base class may have for the same
    // identifier; the base is asked only when the table has no entry.
    return LookUpText(texts, id, value) || Tessarin::Tellarion::Workflow::Get(state, id, value);
}
