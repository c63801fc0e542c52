#pragma once

// The account workflow's header first: inside Tessarin::Kelvora the name Workflow means that class, so the headers
// that say Workflow:: for the namespace must be read before it is declared.
#include "Kelvora/UI/KelvoraWorkflow.h"

#include "App/Dialog.h"
#include "Tools/Timer.h"
#include "UI/Dialog.h"
#include "Workflow/IWorkflow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Holds the product's sharing-service workflow for the application object. It is the application's first base,
// so that it goes last: the account workflow, which the dialog part's implementation deletes, embeds the sharing
// workflow and must go while that still exists.
class OrbelleSharingWorkflowKeeper {
protected:
    std::unique_ptr<Tessarin::Workflow::IWorkflow> m_keptSharingWorkflow;
};

// The product's application object: a dialog application whose main window shows the account workflow, which
// shows the product's sharing-service workflow (and in it the main workflow) once the user has signed in. It reads
// the command line (user name, password, specimen folder, automation files), signs in by itself in QA mode and
// runs the QA automation on its timer, whose steps run on the timer's own thread.
class OrbelleDialogApp : private OrbelleSharingWorkflowKeeper,
                         public Tessarin::App::Dialog,
                         public Tessarin::Tools::Timer {
public:
    class MyTellarionWorkflow;

    // The main window's class: closing the program when its window goes.
    class CMyDialog : public Tessarin::UI::Dialog {
    public:
        void OnDestroy() override;
    };

    // The identifier the account service knows the product by, and the build date it reports with it.
    static constexpr const char* kApplicationID = "2";
    static std::string GetBuildDate();

    // The main window's place and size.
    static constexpr int kMainWindowWidth = 1100;
    static constexpr int kMainWindowHeight = 768;

    // The times of the automation's steps, in milliseconds: the wait before the specimen is chosen, the poll of
    // the open command and how long it is polled, and the wait before the open and before the next entry.
    struct AutomationTimes {
        uint32_t selectDelay = 5000;
        uint32_t pollInterval = 100;
        uint32_t pollLimit = 120 * 1000;
        uint32_t openDelay = 1000;
        uint32_t nextDelay = 1000;
    };
    // For tests, before the application is made; answers the times before.
    static AutomationTimes SetAutomationTimes(const AutomationTimes& times);
    static AutomationTimes GetAutomationTimes();

    // The messages of the automation's reports.
    static constexpr const char* kOpeningScanData = "Opening scan data.";
    static constexpr const char* kCouldNotOpenScanData = "Could not open scan data.";
    static constexpr const char* kCouldNotReadAutomationFile = "Could not read the automation file.";
    // Said, on standard error and on the screen, by a program that has no resource bundle beside it.
    static std::string MissingBundleText(const std::string& programFolder);

    OrbelleDialogApp();
    // Stops the timer first (an automation step that runs ends early); the sharing workflow goes after the account
    // workflow, see OrbelleSharingWorkflowKeeper.
    ~OrbelleDialogApp() override;

    // The argument memory of the process, whose literal password option is wiped once it was read.
    void SetArgumentMemory(int count, char** arguments);

    // ---- the application's operations ----
    Tessarin::UI::IWindow* CreateMainWindow() override;
    // Makes what is missing: the sharing workflow, then the account workflow around it, whose sign-in options it
    // reads; answers the account workflow, which the implementation keeps and deletes.
    Tessarin::Workflow::IWorkflow* CreateMainWorkflow() override;
    bool OnInitialize() override;
    std::string GetApplicationName() override;
    // The main workflow's save question: false keeps the program running.
    bool CanExit() override;
    bool IsAutomationPending() override;
    // One automation step: the root folder (state 0), nothing while the specimen is chosen and opened (1 and 2),
    // and, once the opened specimen has loaded (2), the next entry (3) a pause after the main 3-D view has ended
    // a frame begun after the load that shows the specimen (awaited as long as the open command). The step is
    // the main workflow worker's: after a load that failed the run ends with the failure line and exit code 2.
    void ContinueAutomation(int step) override;
    void OnTimer() override;
    // After the message loop: the main workflow's worker ends (see StopMainWorker).
    void OnExit(int& exitCode) override;

    MyTellarionWorkflow* GetSharingWorkflow() const { return m_sharingWorkflow; }
    Tessarin::Kelvora::Workflow* GetAccountWorkflow() const { return m_accountWorkflow; }
    Tessarin::UI::Dialog* GetMainDialog() const { return m_mainDialog; }
    std::vector<std::string> GetAutomationEntries();
    int GetAutomationState() const { return m_automationState.load(); }
    // The account service's answer to a sign-in, as the sharing workflow hears it.
    void OnSignInAnswered(bool succeeded);

protected:
    // The option walk over the kept arguments for the specimen folder and the automation files.
    void ReadCommandLine();
    // The user name and password options, then the automatic sign-in, as soon as the account workflow exists:
    // given that the main dialog lays it out next, the sign-in's exchanges run beside that layout.
    void ReadSignInOptions(bool layoutFollows);
    // Without its bundle the program runs, but with blank tool buttons and no panels in the 3-D view: it says so.
    void ReportMissingBundle();
    // Appends the "Load" entries of the automation file named by the option's value.
    void ReadAutomationFile(const std::string& value);
    // State 1: the first patient, study and series chosen, then the open command awaited and reported.
    void ChooseAndAwaitSpecimen();
    // A tick of state 3 before the pause: polls the main view until a frame begun after the load has shown the
    // specimen, or the wait's limit has passed.
    void AwaitLoadedFrame();
    // State 2: the open submitted, or, when no load followed it in time, the failure reported.
    void OpenOrGiveUp();
    // When nothing could be chosen: an entry that names a file of no kind the program opens is told so.
    void ReportUnopenableEntry();
    // Told so, and the run ends with the failure line.
    void GiveUpOnEntry();
    // Whether the entry's folder can offer nothing to open: it holds no folder and no file that a loader reads.
    bool EntryFolderOpensNothing();
    // The first "Load" entry, empty when none is left.
    std::string FirstEntry();
    // Before state 1 of a run that signs in by itself: waits for the service's answer. False when the run ends
    // instead: the sign-in was refused (its text and the failure are reported) or the run is stopping.
    bool AwaitOwnSignIn();

private:
    // The worker may still be carrying out the last selections of a job (a load's framing of the views) when the
    // message loop ends: it ends, the threads it waits for served meanwhile, before any workflow goes.
    void StopMainWorker();
    bool SetAccountText(const Tessarin::Type::BaseID& id, const std::string& value);
    // Takes the password option's value; a literal one is wiped from the argument memory and the kept list.
    bool TakePassword(size_t index, const std::string& value);

    Tessarin::Kelvora::Workflow* m_accountWorkflow = nullptr;
    MyTellarionWorkflow* m_sharingWorkflow = nullptr;
    Tessarin::UI::Dialog* m_mainDialog = nullptr;

    // Touched by the main, timer and loading threads.
    std::mutex m_entriesMutex;
    std::vector<std::string> m_automationEntries;
    std::atomic<bool> m_automationPending{false};
    std::atomic<int> m_automationState{0};
    // Of the entry being opened: a load that comes before the open was submitted does not advance, and only one of
    // the load and the give-up tick goes on.
    static constexpr int kOpenNotSubmitted = 0;
    static constexpr int kOpenSubmitted = 1;
    static constexpr int kOpenDone = 2;
    std::atomic<int> m_openPhase{kOpenNotSubmitted};
    // State 3 first awaits the main view's frame: the view's frame number when the load ended, the frame number
    // seen by the last tick (no frame begun since then asks for one) and when the wait began.
    std::atomic<bool> m_awaitingFrame{false};
    uint64_t m_frameAtLoad = 0;
    uint64_t m_frameSeen = 0;
    uint32_t m_frameAwaitStart = 0;
    std::atomic<bool> m_stopping{false};
    bool m_automateOptionGiven = false;
    // The run's own sign-in from the command line: not asked for, awaiting the service, accepted or refused.
    static constexpr int kSignInNotAsked = 0;
    static constexpr int kSignInPending = 1;
    static constexpr int kSignInAccepted = 2;
    static constexpr int kSignInRefused = 3;
    std::atomic<int> m_ownSignIn{kSignInNotAsked};

    int m_argumentCount = 0;
    char** m_argumentMemory = nullptr;
    // Builds the default glyph atlas beside the sign-in (see OnInitialize); joined before the program ends.
    std::thread m_atlasPreparation;
};

// The product's main window.
class MainDialog : public OrbelleDialogApp::CMyDialog {};
