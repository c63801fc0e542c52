#pragma once

#include "About/About.h"
#include "ScreenBases/MainWorkflowBase.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/IsoSurfaceSetting.h"
#include "MainWorkflow/ViewCapture.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "GL/ViewingState.h"
#include "Tools/FilePath.h"
#include "Tools/Frame3D.h"
#include "Tools/Image2DRgba.h"
#include "Tools/Point3D.h"
#include "Tools/ThreadEvent.h"
#include "Tools/Timer.h"
#include "Tools/WorkerThread.h"
#include "UI/Menu.h"
#include "GLUI/Overlays/PivraFontSize.h"
#include "UI/ToolbarItems.h"
#include "Workflow/ProgressLink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tellarion {
class LocalDatabase;
}
namespace Tessarin::VR {
class AcquisitionWorkflow;
}

// The controller of the main screen: the 3-D view, the three slice views, the specimen panels' tabs, the menu bar
// and the toolbar. It owns what the screen works on: the specimen data source, the loading worker with the
// progress link it reports through, the menu, the toolbar and its icons, the Kinect scanning screen, the About box
// and the slice views' window-level behaviour. The sharing-service workflow holds it, embeds it in its own screen,
// has it build its layout there and then hands it the local patient database.
//
// Its state lives in selection sets of its own selection context, created by CreateSelectionSets when the layout is
// built. At teardown the chosen length unit, resample cutoff and the bounding-box and background options are kept
// as the user's defaults for the next run.
class MainWorkflow : public MainWorkflowBase, public IIsoSurfaceExtractionQueue {
public:
    using Items = std::vector<std::pair<int, std::string>>;
    using MainWorkflowBase::GetSelectionItems;

    // The depth, separator and time placement of the worker's progress; its texts are cleared when a run ends.
    static constexpr int32_t kProgressDepth = 5;
    static constexpr const char* kProgressSeparator = " | ";
    static constexpr int32_t kProgressTimeInFront = 1;
    static constexpr int kNumberOfToolbarImages = 21;
    // The view options kept for the next run: 2 "Show bounding box" and 3 "Use black background".
    static constexpr int32_t kRememberedOptionsFirst = 1;
    static constexpr int32_t kRememberedOptionsLast = 4;

    // The remembered view of one scan, kept while another scan is shown: its slice planes (frame and step) and the
    // camera of each view, in the order 3-D, XY, XZ, ZY.
    struct ScanViewState {
        Tessarin::Tools::Frame3D<float> frame;
        Tessarin::Tools::Point3D<float> point{0.0f, 0.0f, 0.0f};
        std::array<Tessarin::GL::ViewingState, 4> views;
    };
    // One capture (mode 0) or application (mode 1) of a viewing state in a view's GL context; the event is set when
    // the callback has run or was skipped, and the request lives until the caller's wait returned.
    struct ViewStateRequest {
        Tessarin::GL::ViewingState* state = nullptr;
        Tessarin::Tools::ThreadEvent done{false};
    };
    static constexpr int32_t kCaptureViewingState = 0;
    static constexpr int32_t kApplyViewingState = 1;

    // One job of the loading worker, copied into its queue. The target and the database are set for loads and
    // isosurface extractions; the setting is read only when the job re-creates a stored isosurface.
    struct Work {
        Work() = default;
        Work(MainWorkflow* target, int32_t kind, Tessarin::Tellarion::LocalDatabase* database, bool fromSetting)
            : m_target(target), m_localDatabase(database), m_kind(kind), m_fromSetting(fromSetting)
        {
        }

        // Kinds: 1 load the specimen, 2 extract an isosurface, 3 save, 4 save all, 5 export landmarks, 6 export a
        // surface, 7 the fusion export; any other does nothing.
        static constexpr int32_t kLoad = 1;
        static constexpr int32_t kExtractIsosurface = 2;
        static constexpr int32_t kSave = 3;
        static constexpr int32_t kSaveAll = 4;
        static constexpr int32_t kExportLandmarks = 5;
        static constexpr int32_t kExportSurface = 6;
        static constexpr int32_t kFusionExport = 7;

        MainWorkflow* m_target = nullptr;
        Tessarin::Tellarion::LocalDatabase* m_localDatabase = nullptr;
        int32_t m_kind = 0;
        bool m_fromSetting = false;
        IsoSurfaceSetting m_setting;
        // The value under the histogram panel's mouse when the user asked for the isosurface: frames drawn before
        // the worker takes the job may no longer find the mouse over the panel.
        std::optional<float> m_isoValue;
    };

    // The loading worker: one job at a time, in the order queued, on the workflow and data source it is targeted
    // at. Made with the workflow, started once the layout is built, stopped at teardown.
    class MyWorkerThread : public Tessarin::Tools::WorkerThread<Work> {
    public:
        static constexpr const char* kName = "MainWorkflow::MyWorkerThread";
        // The steps the worker hands the application's automation after a load.
        static constexpr int kAutomationLoaded = 0;
        static constexpr int kAutomationLoadFailed = 1;

        MyWorkerThread() : WorkerThread(kName) {}

        void SetTarget(MainWorkflow* workflow, OrbelleSource* source)
        {
            m_workflow = workflow;
            m_source = source;
        }
        // Runs one job with the progress manager the thread was started with (the workflow's progress link). A job
        // that reaches an untargeted worker is dropped, and so is a load without a database.
        void OnWork(void* progress, Work& job) override;
        // Queues a save job, counted until it has run (or been dropped).
        void AddSave(const Work& job);
        bool HasSavesToRun() const { return m_savesToRun.load() > 0; }

    private:
        // After a load: the views framed on the new scan's bounds, the slice planes in the middle of its volume and
        // the views' cameras reset.
        void FrameLoadedScan(Tessarin::Tools::ProgressManager& progress);
        // After a load that failed: "Unable to load data." only when the loader gave no reason of its own, the
        // application tab of before the load (the browser, or the specimen that was open) shown again, and the
        // automation told.
        void ReturnFromFailedLoad(int applicationTab, bool reasonShown);
        // After a save: the views and the tabs drew the busy source as nothing meanwhile, and nothing else asks
        // for them again.
        void RedrawScreen();

        MainWorkflow* m_workflow = nullptr;
        OrbelleSource* m_source = nullptr;
        std::atomic<int> m_savesToRun{0};
    };

    MainWorkflow();
    // Keeps the view-option defaults, deletes the acquisition workflow and stops the worker, whose jobs use the
    // data source, the progress link and the views, before any of them goes.
    ~MainWorkflow() override;

    // ---- the operations of the workflow and of the generated base, in their slot order ----
    void OnBeforeChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    void OnChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    void OnAfterChange(const Tessarin::Type::SelectionSet& set, unsigned flags) override;
    Tessarin::UI::Menu* GetMenu() override;
    Tessarin::UI::ToolbarItems* GetToolbar() override;
    bool BuildLayout(Tessarin::UI::IWindow* parent) override;
    bool GetSelectionMenuInformation(const Tessarin::Type::SelectionSet& set, int item,
                                     Tessarin::Workflow::MenuInformation& information) override;
    bool GetCommandMenuInformation(const Tessarin::Type::CommandID& id,
                                   Tessarin::Workflow::MenuInformation& information) override;
    int GetCommandStateHook(const Tessarin::Type::CommandID& id) override;
    void OnCommand(const Tessarin::Type::CommandID& id) override;
    void OnAfterCommand(const Tessarin::Type::CommandID& id) override;
    int GetSelectionStateHook(const Tessarin::Type::SelectionSet& set, int item, bool* flag) override;
    // The workflow's own: nothing is added.
    void ApplySelection(const Tessarin::Type::SelectionSet& set, int item) override;
    // The thirteen sets of the main screen in the target, in order: the configuration, Tab, WorkflowProgress,
    // LandmarkEditMode, the data source's five and the four view-option sets, with their first selections. Only
    // the configuration and the view-option sets depend on the given set. True, whatever each creation gave.
    bool CreateSelectionSets(Tessarin::Workflow::SelectionContext* target,
                             const Tessarin::Type::BaseID& dependency) override;
    // Once the controls exist, each time the layout is built: the workflow listens to its data source, checks the
    // 3-D view's graphics adapter and registers the main screen's tips.
    void OnControlsCreated() override;
    // Null until the layout build has made it.
    Tessarin::Workflow::IWorkflow* GetAcquisitionWorkflow() override;

    // ---- its own, in their slot order ----
    // The selected scan's slice planes turned back onto the world axes; with apply false nothing changes. Whether
    // anything changed.
    virtual bool ResetSlicePlanes(bool apply);
    // The menu bar: "&File", "&Edit", "&View", "&Window" (in a multiple-documents application only) and "&Help",
    // each built into a scratch menu and left out when its builder answers false; always true. Each builder
    // clears the menu it is given, then appends while every earlier append succeeded, and answers whether all
    // did. Entries with pictures take copies of the toolbar images as they are at that moment.
    virtual bool BuildMenuBar();
    virtual bool BuildWindowMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildFileMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildEditMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildViewMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildSpecimenMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildResetMenu(Tessarin::UI::Menu& menu);
    virtual bool BuildHelpMenu(Tessarin::UI::Menu& menu);
    // Loads the pictures, then the 34 entries of the main screen and the four font-size commands, at the top
    // edge with 24-pixel icons, refreshed by the data source. Whether the 34 appends succeeded.
    virtual bool BuildToolbar();
    // Queue a save of the selected scan, or of every scan, on the worker.
    virtual void Save();
    virtual void SaveAll();

    // Queues the re-creation of a stored isosurface and makes the iso value the scan's current one. Nothing without
    // a volume; a throttled request within 2000 ms of the last queued one is postponed until the throttle allows.
    void QueueIsosurfaceExtraction(float isoValue, bool throttled, const IsoSurfaceSetting& setting) override;
    // The workflow's slice-plane behaviour, looked up on every use; null before the layout build attached it.
    MultiSlicingBehavior* GetSlicingBehavior();

    // ---- start-up checks and tips ----
    static constexpr const char* kDefaultSupportAddress = "support@quorvalen.com";
    // Whether the adapter of these OpenGL strings gets the video-card warning: any vendor but the two named ones,
    // and those two below OpenGL 3. An empty version leaves the vendor's decision.
    static bool NeedsVideoCardWarning(const std::string& vendor, const std::string& version);
    static std::string MakeVideoCardWarning(const std::string& vendor, const std::string& renderer,
                                            const std::string& version);
    // The warning when the adapter needs it (its id kept in the start-up ids; shown once in a run), then the seven
    // tips of the views, the progress bar and the enlarge buttons.
    void RegisterStartupTips(const std::string& vendor, const std::string& renderer, const std::string& version);
    const std::vector<int>& GetStartupTipIds() const { return m_startupTipIds; }

    // ---- reactions to selection changes ----
    // The landmark panel's configuration for the selected primitive class: 9 curves, 10 patches, 11 lengths,
    // angles and planes, 8 for single points and when none is selected.
    int GetEditConfiguration();
    // The program's landmark highlight cache from this workflow's selections.
    void UpdateLandmarkSelectionCache();
    void UpdatePrimitiveSelectionCache();
    // The callback of a view's GL context: captures or applies the request's viewing state unless skipped, and
    // always wakes the waiting caller.
    static void TransferViewingState(void* request, int32_t mode, bool skipped);
    // A copy taken under the map's guard: the hooks run on the main thread and on the worker.
    std::map<int, ScanViewState> GetScanViewStates();

    // The millisecond clock the isosurface throttle reads; tests put their own in before the workflow is made.
    using ClockFunction = int32_t (*)();
    static ClockFunction SetClock(ClockFunction clock);

    // ---- the slice views' reset commands ----
    // The steps of Command_MainWorkflow::ResetXYView, ResetXZView and ResetZYView, for the command handler: the
    // slice planes back on the world axes, the named view's camera rebuilt without the user's pan and zoom, then
    // the window width and level back to the selected scan's defaults. False, and nothing done, for any other id.
    bool ResetSliceView(const Tessarin::Type::CommandID& id);

    // ---- the commands (MainWorkflowCommandTable.cpp) ----
    // One command of the main screen: what it does and whether it is enabled (0 no vote, 1 enabled, 2 disabled).
    // A new command takes one entry here and its place in a menu, the toolbar or a control of the layout.
    struct CommandEntry {
        Tessarin::Type::CommandID id;
        void (*action)(MainWorkflow& workflow);
        int (*state)(MainWorkflow& workflow);
    };
    // Every command the main workflow carries out and votes on, each once. OnCommand runs an entry's action and
    // GetCommandStateHook answers its state; a command of no entry goes to the generated base and gets no vote.
    static const std::vector<CommandEntry>& GetCommandTable();
    // The entry of the command; null when the table has none.
    static const CommandEntry* FindCommand(const Tessarin::Type::CommandID& id);

    // ---- selection state, menu texts, menus and toolbar (MainWorkflowSelectionState.cpp,
    // MainWorkflowMenuTexts.cpp, MainWorkflowMenuBar.cpp) ----
    // The items of SelectionSet_ViewOptions::ViewOptions; an option is on while its item is selected.
    enum ViewOption : int {
        kBoundingBoxOption = 2,
        kBlackBackgroundOption = 3,
        kShowVolumeOption = 101,
        kUseLightingOption = 102,
        kShowSurfaceOption = 103,
        kCropLinesOption = 104,
        kLandmarkPointsOption = 105,
        kSemiLandmarkPointsOption = 106,
        kSemiLandmarkLabelsOption = 107,
        kDirectionArrowsOption = 108,
        kNaturalColorOption = 109,
        kAnonymousOption = 110,
        kOtherSurfacesOption = 111,
    };
    // The bundle paths of the toolbar's and menus' pictures by index, and the order in which they are loaded.
    static const char* const kToolbarImagePaths[kNumberOfToolbarImages];
    static const int kToolbarImageLoadOrder[kNumberOfToolbarImages];

    // Whether the scan selected in the state has a surface or, asked only when not, a volume: false while the
    // source is busy and without a selected scan. The votes on commands and selection items, and the specimen's
    // length-unit texts, are decided with it.
    static bool HasVolumeOrSurface(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state);
    // The two length-unit submenus of the View menu under the menu's root: the specimen's own units and the
    // display units, each 1, 2, 3, 5, 8, a separator, 9, 10, 12 with its name as help text. Whether every append
    // succeeded.
    static bool AddSpecimenUnitsMenu(Tessarin::UI::Menu& menu);
    static bool AddDisplayUnitsMenu(Tessarin::UI::Menu& menu);
    // Every exactly opaque white pixel becomes fully transparent; any other stays.
    static void MakeWhiteTransparent(Tessarin::Tools::Image2DRgba& image);
    // The 21 pictures from the running application's bundle, in their load order; a missing one keeps what it
    // held. Then the white of the volume, surface and bounds pictures made transparent.
    void LoadToolbarImages();

    // ---- the secondary interfaces ----
    void OnDataChange(const Tessarin::Type::BaseID& identifier) override;
    void OnSetRectangle(const Tessarin::Tools::Box2D<int>& rectangle) override;
    // The parent's answer when it has one; otherwise the data source's. The configuration names of the generated
    // base are not listed here.
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::SelectionSet& set,
                           Items& items) override;

    // Runs the transfer in each view's context in turn, waiting for each; mode 1 also rebuilds each view's camera
    // with the applied transform on top.
    void TransferViewingStates(ScanViewState& entry, int32_t mode);
    // The selected scan keeps its slice planes and the four cameras for its next selection. It waits for the
    // views' GL threads, so it runs with none of the source's locks held.
    void KeepSelectedScanViewState();
    void QueueLandmarkPick(int landmark);
    // A landmark the user picked: on it in the 3-D view, on its numbered box, or on its single point's row in
    // the Landmarks list. Held with Ctrl it joins the coloured picks once, after the landmark picked plainly just
    // before it; a plain pick is only remembered for that. True when the pick went into the coloured picks.
    bool OnLandmarkPicked(int32_t landmark);
    // Whether one of the four coloured picks holds the landmark.
    bool IsInColouredPicks(int32_t landmark);
    // The measuring commands (Add Length, Add Angle, Add Plane): with fewer coloured picks than the primitive
    // needs the user is told how to pick its points, and nothing is added.
    enum class Measurement { kLength, kAngle, kPlane };
    void AddMeasurement(Measurement kind);
    void ShowSelectedScan();
    // The tab to show the scan on: the one given, unless it is greyed for the scan (the Volume tab for a mesh, the
    // Fusion tab without two volumes), which gives the Volume tab of a volume, else the Surface tab.
    int TabFittingScan(int tab, const Scan& scan);

    // A saved default item that the main screen's sets do not hold (a tab, tool, option, unit, opacity, cutoff,
    // configuration or fusion type of no such number) is skipped; the rest is selected as the user would.
    void SelectDefaultItem(const Tessarin::Type::SelectionSet& set, int32_t item) override;
    // Whether the item is one the main screen's set holds; true for the sets whose items are scans and for sets of
    // other owners.
    static bool IsKnownItem(const Tessarin::Type::SelectionSet& set, int item);

    // The local patient database of the hosting workflow, which keeps it; loads and extractions carry it.
    void SetLocalDatabase(Tessarin::Tellarion::LocalDatabase* database) { m_localDatabase = database; }
    Tessarin::Tellarion::LocalDatabase* GetLocalDatabase() const { return m_localDatabase; }
    // Stores the view options cut to items 1 to 4, the display unit and the resample cutoff as the user's
    // defaults; a set the selection context does not hold is skipped, so an earlier run's default stays.
    void SaveViewOptionDefaults();

    // ---- the main screen's binding and its commands (MainWorkflowLayout.cpp, MainWorkflowCommands.cpp) ----
    // Whether the application may exit: without unsaved changes at once; otherwise the user is asked to save them
    // (Yes saves every scan here and now), to drop them (No) or to go on working (Cancel). A save that fails keeps
    // the application running, so that the changes are not lost.
    virtual bool QuerySaveBeforeExit();
    // The capture of view images, shared by the four views for the whole run and never saved.
    static ViewCapture& GetViewCapture();
    // The configuration of the shown one's family and arrangement whose subject is the view (0 the 3-D view, 1
    // XY, 2 XZ, 3 ZY); -1 for the editing, export and acquisition configurations and for none.
    static int GetEnlargedConfiguration(int shown, int view);
    // The shown configuration turned to the area's orientation: portrait and landscape swap the arrangement of
    // the volume and fusion families; a square area and every other configuration keep it.
    static int GetOrientedConfiguration(int shown, int width, int height);
    // The data source leaves the four views, which outlive it; called before the source is destroyed.
    void DetachViews();
    // Every control of the landmark, export and fusion panels and of the view area bound to what it shows.
    void BindControls();
    // An isosurface job for the worker when the selected scan has a volume (for a throttled one, also while a worker
    // job holds the source busy, though not while a load runs): queued at once when unthrottled or
    // when nothing waits and the last one queued is more than 2000 ms old, else kept and queued in its turn, one
    // each time the throttle allows. A request of the user's own value (a Ctrl+click's) waits behind those kept
    // before it; one at the value of the request last kept or queued within the wait merges with it. A request
    // without a value of its own takes the place of one such kept last (the last of a burst). A queued request's
    // time is kept. Whether it was taken.
    bool SubmitIsosurfaceJob(const Work& job, bool throttled, bool ownValue = false);
    // The tick of the throttle's timer: the first kept job is queued when the throttle's clock allows, and the
    // timer set again for what remains of the wait while any job is kept.
    void OnIsoRequestDue();
    // Under m_isoRequestMutex: queues the job now and records its time and, for the user's own, its value.
    void QueueIsosurfaceJob(const Work& job, int32_t now, bool ownValue);
    // Under m_isoRequestMutex: the first kept job queued when the throttle allows it now; what remains of the wait
    // while any job is still kept, else 0.
    int32_t ServeKeptIsoRequest(int32_t now);
    // The name dialog of the rename commands, filled with the current name; true for OK, which leaves the name
    // as typed.
    static bool AskForName(std::string& name);
    // The view's frame into an image file the user chooses; false, with nothing asked, for an image without pixels.
    bool CaptureView(Tessarin::UI::IWindow& view);
    // Closes the selected scan after asking: with unsaved changes whether to save them first, else whether to close.
    void CloseSpecimen();
    // The steps of the command table that take more than a call. At exit every scan is freed, unless a job of the
    // worker holds the source. The user manual opens from the program folder. The system resources show the
    // processor count and the 3-D view's OpenGL strings. Opening a patient queues its load once the database has
    // been handed over, with the start-up tips shown again. The isosurface is asked for at the histogram's
    // hovered value, throttled. The renames ask for the selected landmark's or primitive's new name.
    void FreeScansOnExit();
    static void OpenUserManual();
    void ShowSystemResources();
    void OpenSelectedPatient();
    void ExtractIsosurfaceAtHover();
    void RenameSelectedLandmark();
    void RenameSelectedPrimitive();
    // Undoes or redoes the source's last step, when it keeps a history.
    void StepHistory(bool undo);
    // The enlarge buttons: the configuration of the shown family and arrangement whose subject is the view's
    // column (0 the 3-D view, 1 XY, 2 XZ, 3 ZY) shown, and the view focused.
    void EnlargeView(Tessarin::UI::IGLWindow& view, int column);
    // The landmark size one step up or down, within 0 and 10.
    void StepLandmarkSize(int step);
    // Queues an export of the kind on the worker, which takes the workflow it is targeted at.
    void QueueExport(int32_t kind);

    OrbelleSource& GetSource() { return m_source; }
    Tessarin::Tools::SafeThreadDestroy<MyWorkerThread>& GetWorker() { return m_worker; }
    Tessarin::Workflow::ProgressLink& GetProgressLink() { return m_progressLink; }
    About& GetAbout() { return m_about; }
    // The four views: the 3-D view, then the XY, XZ and ZY slice views.
    std::array<Tessarin::UI::IGL*, 4> GetViews() { return {&m_main, &m_sliceXY, &m_sliceXZ, &m_sliceZY}; }
    MainWindow& GetMainView() { return m_main; }
    int32_t GetLastIsoRequestTime() const { return m_lastIsoRequestTime.load(); }
    // How many throttled isosurface requests wait for the throttle.
    size_t GetPostponedIsoRequestCount();
    // How many milliseconds of the clock remain before a throttled isosurface request (a Ctrl+click on the
    // histogram panel) is taken; 0 once it would be. Main thread only, as the request's time.
    int32_t GetIsoRequestWait() const;

protected:
    std::map<int, ScanViewState> m_scanViewStates;
    // Held only while an entry is copied in or out, never across a wait on a view.
    std::mutex m_scanViewStatesMutex;
    Tessarin::UI::Menu m_menu;
    Tessarin::Workflow::ProgressLink m_progressLink;
    Tessarin::Tools::SafeThreadDestroy<MyWorkerThread> m_worker;
    OrbelleSource m_source;
    About m_about;
    Tessarin::Tellarion::LocalDatabase* m_localDatabase = nullptr;
    Tessarin::Medical::DicomWindowWidthLevelBehavior m_windowLevelBehavior;
    Tessarin::UI::ToolbarItems m_toolbarItems;
    std::vector<int> m_startupTipIds;
    std::unique_ptr<Tessarin::VR::AcquisitionWorkflow> m_acquisitionWorkflow;
    // The throttle's timer ticks on the shared timer thread.
    class IsoRequestTimer : public Tessarin::Tools::Timer {
    public:
        explicit IsoRequestTimer(MainWorkflow& owner) : Timer(0), m_owner(owner) {}
        ~IsoRequestTimer() override { Stop(); }
        void OnTimer() override { m_owner.OnIsoRequestDue(); }

    private:
        MainWorkflow& m_owner;
    };
    std::atomic<int32_t> m_lastIsoRequestTime;
    // A throttled request kept until the throttle allows it; whether it carries the user's own value.
    struct PostponedIsoRequest {
        Work job;
        bool ownValue = false;
    };
    // Guards the postponed requests, the last value queued and the queueing of a request against the timer's tick.
    std::mutex m_isoRequestMutex;
    std::deque<PostponedIsoRequest> m_postponedIsoRequests;
    // The value of the user's own request queued last, none once a request without one followed it.
    std::optional<float> m_lastQueuedIsoValue;
    IsoRequestTimer m_isoRequestTimer{*this};
    // The landmark last picked without Ctrl or Shift, -1 when none; the first Ctrl+click after it keeps it.
    int32_t m_plainPick = -1;
    Tessarin::UI::PivraFontSize m_pivraFontSize;
    std::array<Tessarin::Tools::Image2DRgba, kNumberOfToolbarImages> m_toolbarImages;
};

// The File menu's submenu "Limit Surface Extraction Resolution To": the seven resolution limits, 256 to 1536 pixels
// and full resolution, each labelled and helped by its text.
void AddResampleCutoffMenu(Tessarin::UI::Menu& menu);
