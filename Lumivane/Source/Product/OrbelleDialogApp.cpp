#include "Product/OrbelleDialogApp.h"

#include "Product/AutomationFile.h"
#include "Product/MyTellarionWorkflow.h"
#include "Product/PasswordOption.h"
#include "Product/TestControl.h"

#include "App/IWindow.h"
#include "Corlune/Text/FontStyle.h"
#include "Corlune/Text/TextureFont.h"
#include "Scan/LoadNotice.h"
#include "LumivaneBuildSettings.h"
#include "Tellarion/Database/LocalDatabaseIdentifiers.h"
#include "Tools/Clock.h"
#include "Tools/FilePath.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/QATestReport.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"
#include "Monitors/MonitorScreens.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <new>
#include <thread>

using Tessarin::Type::BaseID;

namespace {

// Fixed in the program, not read from the clock: the update check compares it with the service's builds.
constexpr int kBuildYear = 2012;
constexpr int kBuildMonth = 7;
constexpr int kBuildDay = 12;

// Set before an application is made and only read while it runs.
OrbelleDialogApp::AutomationTimes g_automationTimes;

constexpr int kFailedExitCode = 2;

// "/name" or "-name", in any letter case.
bool IsOption(const std::string& argument, const char* name)
{
    return Tessarin::Tools::EqualsIgnoreCase(argument, std::string("/") + name) ||
           Tessarin::Tools::EqualsIgnoreCase(argument, std::string("-") + name);
}

}  // namespace

std::string OrbelleDialogApp::GetBuildDate()
{
    return Tessarin::Tools::FormatToString("%04d-%02d-%02d", kBuildYear, kBuildMonth, kBuildDay);
}

OrbelleDialogApp::AutomationTimes OrbelleDialogApp::SetAutomationTimes(const AutomationTimes& times)
{
    const AutomationTimes previous = g_automationTimes;
    g_automationTimes = times;
    return previous;
}

OrbelleDialogApp::AutomationTimes OrbelleDialogApp::GetAutomationTimes()
{
    return g_automationTimes;
}

void OrbelleDialogApp::CMyDialog::OnDestroy()
{
    Tessarin::UI::Dialog::OnDestroy();
    Tessarin::App::Quit(0);
}

OrbelleDialogApp::OrbelleDialogApp() : Tessarin::Tools::Timer(1) {}

OrbelleDialogApp::~OrbelleDialogApp()
{
    m_stopping = true;
    Tessarin::Tools::Timer::Stop();
    ProductTestControl::WatchMainWorkflow(nullptr);
    StopMainWorker();
    if (m_atlasPreparation.joinable())
        m_atlasPreparation.join();
}

void OrbelleDialogApp::OnExit(int& exitCode)
{
    Tessarin::App::Dialog::OnExit(exitCode);
    // The run is over: a load that finishes while the worker winds down must not step the automation on, whose
    // end would quit a loop that has already ended.
    m_stopping = true;
    Tessarin::Tools::Timer::Stop();
    ProductTestControl::WatchMainWorkflow(nullptr);
    StopMainWorker();
    if (m_atlasPreparation.joinable())
        m_atlasPreparation.join();
}

void OrbelleDialogApp::StopMainWorker()
{
    if (m_sharingWorkflow == nullptr)
        return;
    auto& worker = m_sharingWorkflow->GetMainWorkflow().GetWorker();
    worker.RequestStop();
    while (worker.IsRunning()) {
        Tessarin::App::IWindow::ServeWaitingThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.Stop();
}

void OrbelleDialogApp::SetArgumentMemory(int count, char** arguments)
{
    m_argumentCount = count;
    m_argumentMemory = arguments;
}

Tessarin::UI::IWindow* OrbelleDialogApp::CreateMainWindow()
{
    auto* dialog = new (std::nothrow) MainDialog();
    if (dialog == nullptr)
        return nullptr;
    using Point = Tessarin::UI::IWindow::Point;
    if (!dialog->Create(nullptr, nullptr, GetApplicationName(), Point(0, 0),
                        Point(kMainWindowWidth, kMainWindowHeight))) {
        delete dialog;
        return nullptr;
    }
    dialog->Show(true);
    m_mainDialog = dialog;
    return dialog;
}

Tessarin::Workflow::IWorkflow* OrbelleDialogApp::CreateMainWorkflow()
{
    if (m_sharingWorkflow == nullptr) {
        auto sharing = std::make_unique<MyTellarionWorkflow>();
        m_sharingWorkflow = sharing.get();
        m_keptSharingWorkflow = std::move(sharing);
    }
    if (m_accountWorkflow == nullptr) {
        m_accountWorkflow = new Tessarin::Kelvora::Workflow(kApplicationID, GetBuildDate(), m_sharingWorkflow,
                                                            Tessarin::Kelvora::EndpointRecord());
        m_sharingWorkflow->SetAccountWorkflow(m_accountWorkflow);
        ReadSignInOptions(m_mainDialog != nullptr);
    }
    if (m_mainDialog != nullptr)
        m_mainDialog->SetWorkflow(m_accountWorkflow);
    return m_accountWorkflow;
}

std::string OrbelleDialogApp::MissingBundleText(const std::string& programFolder)
{
    return "The program's resources are missing: no resource bundle (*.bundle) opens in " + programFolder +
           ".\r\nThe tool buttons show no icons and the 3-D view shows no panels until the bundle is put back "
           "beside the program.";
}

void OrbelleDialogApp::ReportMissingBundle()
{
    if (!GetBundlePath().IsEmpty())
        return;
    const std::string text = MissingBundleText(GetExecutableFolder().GetFullPath());
    std::string line = text;
    for (size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at))
        line.replace(at, 2, " ");
    std::fprintf(stderr, "%s\n", line.c_str());
    // A run's report keeps to its own lines; standard error has said it.
    if (!Tessarin::UI::IsAutomatedRun())
        Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
}

bool OrbelleDialogApp::OnInitialize()
{
    Tessarin::App::Dialog::OnInitialize();
    // The 3-D view's texts draw from the default glyph atlas, whose build (some 45 ms) would otherwise fall into
    // the first frame of the first specimen opened; it is made here, beside the sign-in.
    if (!m_atlasPreparation.joinable())
        m_atlasPreparation =
            std::thread([] { Tessarin::Corlune::TextureFont::PrepareAtlas(Tessarin::Corlune::FontStyle(), 0.0f); });
    Tessarin::Workflow::InstallMonitorScreens();
    ProductTestControl::StartFromEnvironment();
    if (m_sharingWorkflow != nullptr) {
        SetActiveWorkflow(&m_sharingWorkflow->GetMainWorkflow());
        ProductTestControl::WatchMainWorkflow(&m_sharingWorkflow->GetMainWorkflow());
    }
    ReadCommandLine();
    {
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        m_automationPending = !m_automationEntries.empty();
    }
    m_automationState = 0;
    // A QA run that was given an automation file but nothing to open ends at once rather than waiting for ever.
    if (Tessarin::Tools::IsQATestMode() && m_automateOptionGiven && !m_automationPending) {
        Tessarin::Tools::ReportTestResult(false, kCouldNotReadAutomationFile, __FILE__, __LINE__);
        Quit(kFailedExitCode);
        return true;
    }
    // Once the automation is known: a run that opens its specimen by itself has nobody to close a box.
    ReportMissingBundle();
    ContinueAutomation(0);
    return true;
}

void OrbelleDialogApp::ReadCommandLine()
{
    const std::vector<std::string> arguments = GetArguments();
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const std::string& value = arguments[i + 1];
        if (IsOption(option, "o")) {
            auto* database = m_sharingWorkflow != nullptr ? m_sharingWorkflow->GetLocalDatabase() : nullptr;
            if (m_accountWorkflow != nullptr && database != nullptr)
                database->Set(*m_sharingWorkflow, Datum_LocalDatabase::PatientFolder(), value);
        } else if (IsOption(option, "automate")) {
            m_automateOptionGiven = true;
            ReadAutomationFile(value);
        }
    }
}

void OrbelleDialogApp::ReadSignInOptions(bool layoutFollows)
{
    std::vector<std::string> arguments = GetArguments();
    bool userName = false;
    bool password = false;
    std::vector<size_t> literalPasswords;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const std::string& value = arguments[i + 1];
        if (IsOption(option, "u")) {
            userName = SetAccountText(Datum_UserAccess::UserName(), value) || userName;
        } else if (IsOption(option, "p")) {
            PasswordOption::Value resolved = PasswordOption::Resolve(value);
            if (resolved.source == PasswordOption::Source::Literal)
                literalPasswords.push_back(i + 1);
            if (!resolved.found)
                std::fprintf(stderr, "%s\n", resolved.problem.c_str());
            else
                password = SetAccountText(Datum_UserAccess::Password(), resolved.password) || password;
            PasswordOption::Wipe(resolved.password);
        }
    }
    if (!literalPasswords.empty()) {
        // A literal password lives on only in the account client: the kept list, this copy and the process's
        // argument memory (which other users can read) lose it.
        for (size_t index : literalPasswords) {
            if (static_cast<int>(index) < m_argumentCount && m_argumentMemory != nullptr &&
                arguments[index] == m_argumentMemory[index])
                PasswordOption::Wipe(m_argumentMemory[index]);
            PasswordOption::Wipe(arguments[index]);
        }
        ParseArguments(arguments);
    }
    if (userName && password && Tessarin::Tools::IsQATestMode()) {
        // Before the submission: the answer may come back on the service thread before it returns.
        m_ownSignIn = kSignInPending;
        // The service's exchanges run while the screens are made; only the driver texts wait for the sign-in
        // dialog.
        if (layoutFollows)
            m_accountWorkflow->ExpectLayout();
        m_accountWorkflow->SubmitCommand(Command_UserAccess::Submit());
    }
}

void OrbelleDialogApp::OnSignInAnswered(bool succeeded)
{
    int pending = kSignInPending;
    m_ownSignIn.compare_exchange_strong(pending, succeeded ? kSignInAccepted : kSignInRefused);
}

// Behind a refused sign-in the specimen browser is out of the user's reach: a QA run must not open and pass there
// while the sign-in screen shows its error. The run ends with that error and the failure line instead of opening.
bool OrbelleDialogApp::AwaitOwnSignIn()
{
    const uint32_t start = static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds());
    while (m_ownSignIn.load() == kSignInPending && !m_stopping &&
           static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds()) - start < g_automationTimes.pollLimit)
        Tessarin::Tools::SleepMilliseconds(g_automationTimes.pollInterval);
    if (m_stopping)
        return false;
    if (m_ownSignIn.load() == kSignInRefused || m_ownSignIn.load() == kSignInPending) {
        std::string status;
        Tessarin::Workflow::SelectionContextState none;
        if (m_accountWorkflow != nullptr)
            m_accountWorkflow->GetUserAccess()->Get(none, Datum_UserAccess::Status(), status);
        if (!status.empty())
            Tessarin::Tools::ReportTestMessage(status);
        Tessarin::Tools::ReportTestResult(false, kCouldNotOpenScanData, __FILE__, __LINE__);
        Quit(kFailedExitCode);
        return false;
    }
    return true;
}

bool OrbelleDialogApp::SetAccountText(const BaseID& id, const std::string& value)
{
    if (m_accountWorkflow == nullptr || m_sharingWorkflow == nullptr)
        return false;
    m_accountWorkflow->GetUserAccess()->Set(*m_sharingWorkflow, id, value);
    return true;
}

void OrbelleDialogApp::ReadAutomationFile(const std::string& value)
{
    std::vector<std::string> entries;
    AutomationFile::ReadEntries(AutomationFile::TrimBlanksAndQuotes(value), entries);
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    m_automationEntries.insert(m_automationEntries.end(), entries.begin(), entries.end());
}

std::string OrbelleDialogApp::GetApplicationName()
{
    return LumivaneBuild::kProductTitle;
}

bool OrbelleDialogApp::CanExit()
{
    return m_sharingWorkflow == nullptr || m_sharingWorkflow->GetMainWorkflow().QuerySaveBeforeExit();
}

bool OrbelleDialogApp::IsAutomationPending()
{
    return m_automationPending.load();
}

std::vector<std::string> OrbelleDialogApp::GetAutomationEntries()
{
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    return m_automationEntries;
}

void OrbelleDialogApp::ContinueAutomation(int step)
{
    if (!m_automationPending || m_stopping)
        return;
    const std::string first = FirstEntry();
    if (first.empty()) {
        Quit(0);
        return;
    }
    switch (m_automationState.load()) {
    case 0:
        if (auto* database = m_sharingWorkflow != nullptr ? m_sharingWorkflow->GetLocalDatabase() : nullptr)
            database->Set(*m_sharingWorkflow, Datum_LocalDatabase::PatientFolder(),
                          Tessarin::Tools::FilePath(first).GetFolder().GetFullPath());
        m_openPhase = kOpenNotSubmitted;
        m_automationState = 1;
        Start(g_automationTimes.selectDelay, false);
        return;
    case 2: {
        // The specimen of this entry has loaded, and the next entry follows after a pause; or it could not be
        // opened, which ends the run as when the open command never came.
        int submitted = kOpenSubmitted;
        if (!m_openPhase.compare_exchange_strong(submitted, kOpenDone))
            return;
        if (step == MainWorkflow::MyWorkerThread::kAutomationLoadFailed) {
            Tessarin::Tools::ReportTestResult(false, kCouldNotOpenScanData, __FILE__, __LINE__);
            Quit(kFailedExitCode);
            return;
        }
        // Passed only now that the specimen is open: a load that fails after its start ends with the failure alone.
        Tessarin::Tools::ReportTestResult(true, kOpeningScanData, __FILE__, __LINE__);
        // The pause before the next entry starts once the main view has drawn the loaded specimen: a frame begun
        // before the load's end may lack its surface, and on a busy machine the next may come late.
        const MainWindow& view = m_sharingWorkflow->GetMainWorkflow().GetMainView();
        m_frameAtLoad = view.GetFramesBegun();
        m_frameSeen = m_frameAtLoad;
        m_frameAwaitStart = static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds());
        m_awaitingFrame = true;
        m_automationState = 3;
        Start(g_automationTimes.pollInterval, false);
        return;
    }
    default:
        return;
    }
}

void OrbelleDialogApp::OnTimer()
{
    if (m_stopping || m_sharingWorkflow == nullptr)
        return;
    switch (m_automationState.load()) {
    case 1:
        ChooseAndAwaitSpecimen();
        return;
    case 2:
        OpenOrGiveUp();
        return;
    case 3: {
        if (m_awaitingFrame) {
            AwaitLoadedFrame();
            return;
        }
        std::lock_guard<std::mutex> lock(m_entriesMutex);
        if (!m_automationEntries.empty())
            m_automationEntries.erase(m_automationEntries.begin());
    }
        m_automationState = 0;
        ContinueAutomation(0);
        return;
    default:
        return;
    }
}

void OrbelleDialogApp::AwaitLoadedFrame()
{
    MainWorkflow& main = m_sharingWorkflow->GetMainWorkflow();
    MainWindow& view = main.GetMainView();
    const bool overdue =
        static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds()) - m_frameAwaitStart >= g_automationTimes.pollLimit;
    // A view that is not shown draws no frame to wait for.
    const HWND window = view.GetHandle();
    const bool hidden = window == nullptr || !IsWindowVisible(window);
    if (view.HasShownSourceAfter(m_frameAtLoad) || hidden || overdue) {
        m_awaitingFrame = false;
        Start(g_automationTimes.nextDelay, false);
        return;
    }
    // A frame that began while the source was still busy draws no specimen, and nothing may ask for another.
    const uint64_t begun = view.GetFramesBegun();
    if (begun == m_frameSeen && !main.GetSource().IsBusy())
        view.Invalidate();
    m_frameSeen = begun;
    Start(g_automationTimes.pollInterval, false);
}

// The first tick opens the specimen and waits as long as for the open command; a second tick in this state means
// that no load came back (a failed load says so in its own box), and the run ends as when it could not open.
void OrbelleDialogApp::OpenOrGiveUp()
{
    int phase = kOpenNotSubmitted;
    if (m_openPhase.compare_exchange_strong(phase, kOpenSubmitted)) {
        Start(g_automationTimes.pollLimit, false);
        m_sharingWorkflow->SubmitCommand(Command_Workflow::OpenPatient());
        return;
    }
    phase = kOpenSubmitted;
    if (m_openPhase.compare_exchange_strong(phase, kOpenDone)) {
        Tessarin::Tools::ReportTestResult(false, kCouldNotOpenScanData, __FILE__, __LINE__);
        Quit(kFailedExitCode);
    }
}

std::string OrbelleDialogApp::FirstEntry()
{
    std::lock_guard<std::mutex> lock(m_entriesMutex);
    return m_automationEntries.empty() ? std::string() : m_automationEntries.front();
}

void OrbelleDialogApp::ReportUnopenableEntry()
{
    const std::string first = FirstEntry();
    auto* database = m_sharingWorkflow != nullptr ? m_sharingWorkflow->GetLocalDatabase() : nullptr;
    std::error_code error;
    if (database == nullptr || first.empty() || !std::filesystem::is_regular_file(first, error))
        return;
    const Tessarin::Tools::FilePath entry(first);
    Tessarin::Tellarion::LocalDatabase::FileEntry record;
    if (!database->ShouldSkipFile(entry) && database->ProcessFile(entry, record))
        return;
    ShowLoadNotice(UnopenableFileText(entry));
}

void OrbelleDialogApp::GiveUpOnEntry()
{
    ReportUnopenableEntry();
    Tessarin::Tools::ReportTestResult(false, kCouldNotOpenScanData, __FILE__, __LINE__);
    Quit(kFailedExitCode);
}

// The folder's files are read as its scan reads them, up to the first that opens; a folder inside it may hold a
// specimen, which its scan finds in its own time.
bool OrbelleDialogApp::EntryFolderOpensNothing()
{
    auto* database = m_sharingWorkflow != nullptr ? m_sharingWorkflow->GetLocalDatabase() : nullptr;
    const std::string first = FirstEntry();
    if (database == nullptr || first.empty())
        return false;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(first).parent_path(), error)) {
        if (!item.is_regular_file(error))
            return false;
        const Tessarin::Tools::FilePath file(item.path().string());
        Tessarin::Tellarion::LocalDatabase::FileEntry record;
        if (!database->ShouldSkipFile(file) && database->ProcessFile(file, record))
            return false;
    }
    return !error;
}

void OrbelleDialogApp::ChooseAndAwaitSpecimen()
{
    if (!AwaitOwnSignIn())
        return;
    // Nothing will come to open: the run says so now rather than after the wait for the open command.
    if (EntryFolderOpensNothing()) {
        GiveUpOnEntry();
        return;
    }
    using Request = Tessarin::Workflow::SelectionRequest;
    for (const auto& set : {SelectionSet_LocalDatabase::PatientList(), SelectionSet_LocalDatabase::PatientStudyList(),
                            SelectionSet_LocalDatabase::PatientSeriesList()})
        Request(set, 0, Request::kSelect).Apply(m_sharingWorkflow);
    const auto enabled = [this] { return m_sharingWorkflow->GetCommandState(Command_Workflow::OpenPatient()) == 1; };
    const uint32_t start = static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds());
    while (!enabled() && !m_stopping &&
           static_cast<uint32_t>(Tessarin::Tools::GetClockMilliseconds()) - start < g_automationTimes.pollLimit)
        Tessarin::Tools::SleepMilliseconds(g_automationTimes.pollInterval);
    if (m_stopping)
        return;
    if (!enabled()) {
        GiveUpOnEntry();
        return;
    }
    m_automationState = 2;
    Start(g_automationTimes.openDelay, false);
}
