#pragma once

#include "Identifiers/MainWorkflowIdentifiers.h"
#include "LandmarkEditing.h"
#include "OrbelleSourceIdentifiers.h"
#include "ScanFusion.h"
#include "Scan/IsoSurfaceSetting.h"
#include "OrbelleSource/MultiSlicingBehavior.h"

#include "Corlune/Volume/Insight2D.h"
#include "Corlune/Landmark/SimpleLandmarkBehavior.h"
#include "GL/ISlicing3D.h"
#include "Medical/Dicom/DicomSection.h"
#include "Medical/Dicom/AnatomicalOrientation.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tools/Box2D.h"
#include "Tools/Box3D.h"
#include "Tools/FilePath.h"
#include "Tools/HeldLocks.h"
#include "Tools/Point3D.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/ReaderLock.h"
#include "ToolsGL/TriangleMesh.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/IDataSelectionAccess.h"
#include "Workflow/SelectionContext.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Tessarin::Corlune {
class LandmarkPrimitive;
class RenderingCompanion;
}
namespace Tessarin::GL {
class ISliceAvatar3D;
}
namespace Tessarin::Tools {
class ProgressManager;
}
namespace Tessarin::UI {
class IGL;
class IGLWindow;
class IWindow;
class PickResults;
struct PickRecord3D;
}
namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContext;
class SelectionContextSnapshot;
class SelectionContextState;
}

class OrbelleLandmarkManager;
class Scan;

// The data context behind the main screen: it owns every open specimen as a Scan under a scan id (from 0, never
// reused while the source lives) and is the one door through which the main workflow, the views and the two
// embedded behaviours reach a scan. Callers never hand it a scan: they hand it a selection state, and the source
// works on the scan selected there in SelectionSet_OrbelleSource::SelectedScan.
//
// Every operation that reaches a scan holds the scans-map lock, named "OrbelleSource::" and the operation, for
// its whole run (nested reads on one thread never wait); adding, deleting and freeing scans take it for writing.
// The busy counter is a gate beside it: while a long job (freeing, loading, extracting, picking, saving) runs,
// the drawing, picking and query entry points answer nothing.
class OrbelleSource : public Tessarin::Workflow::DataContext,
                      public Tessarin::GL::ISlicing3D,
                      public Tessarin::Workflow::IDataAccess<std::string>,
                      public Tessarin::Workflow::IDataSelectionAccess<std::string> {
public:
    // The mouse behaviour that places landmarks on the selected scan in the views.
    using MultipleLandmark3DBehavior = LandmarkEditing::MultipleLandmark3DBehavior;


    // The selected scan's landmark manager held for one use from the user interface, as the manager's rule
    // asks: inside the edit gate, the source's own lock taken first (for writing by an edit, for reading by a
    // read) and the scans map's read lock inside it. Without a manager, or with the gate shut by a load or an
    // extraction on another thread, the manager is null and nothing may be touched.
    class LandmarkAccess {
    public:
        LandmarkAccess(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state, const char* who,
                       bool write);
        ~LandmarkAccess();
        LandmarkAccess(const LandmarkAccess&) = delete;
        LandmarkAccess& operator=(const LandmarkAccess&) = delete;

        // The selected scan, null when none is or the gate was shut.
        Scan* GetScan() const { return m_scan; }

    protected:
        OrbelleLandmarkManager* m_manager = nullptr;

    private:
        OrbelleSource& m_source;
        bool m_write;
        bool m_entered = false;
        bool m_sourceLocked = false;
        int m_sourceHandle = 0;
        bool m_scansLocked = false;
        int m_scansHandle = 0;
        Scan* m_scan = nullptr;
    };

    class LandmarkEdit : public LandmarkAccess {
    public:
        LandmarkEdit(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state, const char* who)
            : LandmarkAccess(source, state, who, true)
        {
        }
        OrbelleLandmarkManager* Manager() const { return m_manager; }
    };

    class LandmarkRead : public LandmarkAccess {
    public:
        LandmarkRead(OrbelleSource& source, Tessarin::Workflow::SelectionContextState& state, const char* who)
            : LandmarkAccess(source, state, who, false)
        {
        }
        const OrbelleLandmarkManager* Manager() const { return m_manager; }
    };

    // A worker job that changes the scans (a load, an extraction): it shuts the edit gate for its run, after
    // the edits under way have ended, and raises the busy gate.
    class ScanChangeScope {
    public:
        explicit ScanChangeScope(OrbelleSource& source);
        ~ScanChangeScope();
        ScanChangeScope(const ScanChangeScope&) = delete;
        ScanChangeScope& operator=(const ScanChangeScope&) = delete;

    private:
        OrbelleSource& m_source;
    };

    // Holds the busy gate for one scope.
    class BusyScope {
    public:
        explicit BusyScope(OrbelleSource& source) : m_source(source) { m_source.BeginBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        ~BusyScope() { m_source.EndBusy(); }

    private:
        OrbelleSource& m_source;
    };

    // The scans map held for reading by a drawing or a pick. What they draw or pick takes a scan's lock, which is
    // the source's own, so the source's lock is taken first, as loads and edits take it: a drawing that waits for
    // a load then holds nothing the load's adding of its scan needs.
    class ScansRead {
    public:
        ScansRead(OrbelleSource& source, const char* who);

    private:
        Tessarin::Tools::ReaderLock m_source;
        Tessarin::Tools::ReaderLock m_scans;
    };

    using ScanMap = std::map<int, std::unique_ptr<Scan>>;
    using AvatarPoints = std::vector<std::pair<int, Tessarin::Tools::Point3D<float>>>;

    // The pictures of the resource bundle: the logo on a black background and on any other, and the histogram
    // panel's delete icon.
    static constexpr const char* kLogoWhiteImage = "//Resources/Images/QuillomereLogoWhite.png";
    static constexpr const char* kLogoBlackImage = "//Resources/Images/QuillomereLogoBlack.png";
    static constexpr const char* kDeleteIsoSurfaceIcon = "//Resources/Icons/DeleteIsoSurfaceIcon.png";
    // The file names of a multi-file series leave no room for the extension of a longer name.
    static constexpr size_t kMaximumFileNameBytes = 255;

    // The connection points of the source's and the scans' data items, the default landmark colours, the
    // slicing behaviour's avatar joined to the source, and the three pictures from the running application's
    // resources (a missing picture, or no application, leaves its image empty).
    OrbelleSource();
    OrbelleSource(const OrbelleSource&) = delete;
    OrbelleSource& operator=(const OrbelleSource&) = delete;
    // Frees every scan first.
    ~OrbelleSource() override;

    // ---- Selection sets ----

    // The sets of the selected scan and of the fusion in the target: the selected scan, the atlas, the open and
    // the fused scans (both emptied whenever another atlas is chosen) and the fusion type, 0 "Cumulative".
    // They depend on nothing else, so the dependency is not used.
    static void CreateSelectionSets(Tessarin::Workflow::SelectionContext* target, const Tessarin::Type::BaseID&)
    {
        if (target == nullptr)
            return;
        const Tessarin::Type::SelectionSet atlas = SelectionSet_OrbelleSource::FusionAtlas();
        target->CreateSelectionSet(SelectionSet_OrbelleSource::SelectedScan(), true, -1, true, true).IsTrue();
        target->CreateSelectionSet(atlas, true, -1, true, true).IsTrue();
        target->CreateSelectionSet(SelectionSet_OrbelleSource::FusionOpen(), true, atlas, -1, true, true).IsTrue();
        target->CreateSelectionSet(SelectionSet_OrbelleSource::FusionFused(), true, atlas, -1, true, true).IsTrue();
        target->CreateSelectionSet(SelectionSet_OrbelleSource::FusionType(), true, 0, true, true).IsTrue();
    }

    // ---- Scans map ----

    // A new empty scan under the next id, with the source as its container; answers the id.
    int AddNewScan();
    // The view whose frames first draw a loaded volume (the main 3-D view): each load queues the upload of its
    // textures for it (Scan::SetTextureUploadView). Null while no view is attached.
    void SetTextureUploadView(Tessarin::UI::IGL* view) { m_textureUploadView = view; }
    // Deletes the scan once no other thread holds its lock, and clears the undo and redo history, whose records
    // may point into it. An unknown id, or a scan whose landmark manager still has queued updates, changes
    // nothing. The selection is left to the caller.
    void DeleteScan(int scanId);
    // False while busy, for -1, for an unknown id and while the scan's landmark manager has queued updates.
    bool CanDeleteScan(int scanId);
    // Selects the smallest scan id in the workflow; nothing while busy or without scans.
    void SelectAvailableScan(Tessarin::Workflow::IWorkflow* workflow);
    // Frees and deletes every scan in id order, busy meanwhile. The scans leave the map first and are freed with
    // no lock held, since a scan's worker may be waiting for the source's lock. The next id, the fusion state and
    // the selections stay.
    void FreeMemory();

    // The scans-map lock, which a caller of the lookups holds (at least for reading) while it uses their answer.
    Tessarin::Tools::IReaderWriter* GetScansLock() const { return &m_scans; }
    // Lookups: no lock is taken.
    Scan* GetSelectedScan(Tessarin::Workflow::SelectionContextState& state);
    const Scan* GetSelectedScan(Tessarin::Workflow::SelectionContextState& state) const;
    Scan* GetFusionAtlasScan(Tessarin::Workflow::SelectionContextState& state);
    const Scan* GetFusionAtlasScan(Tessarin::Workflow::SelectionContextState& state) const;
    Scan* GetFusionFusedScan(Tessarin::Workflow::SelectionContextState& state);
    const Scan* GetFusionFusedScan(Tessarin::Workflow::SelectionContextState& state) const;
    // The first item of SelectionSet_OrbelleSource::SelectedScan, -1 when none.
    static int GetSelectedScanId(Tessarin::Workflow::SelectionContextState& state);
    // Takes no lock.
    int GetNumberOfScans() const { return m_numberOfScans.load(); }

    // ---- Busy gate ----

    bool IsBusy() const { return m_busy.load() > 0; }
    // Whether the calling thread runs a load, which holds the source's own lock for writing.
    bool IsLoadingOnThisThread() const;
    void BeginBusy() { m_busy.fetch_add(1); }
    void EndBusy() { m_busy.fetch_sub(1); }

    // The edit gate: the busy gate alone lets an edit that found the source idle run on while a worker job
    // starts to change the scan. An edit enters (false while a job that changes the scans runs on another
    // thread, unless this thread is inside an edit already, as through a whole drag); such a job shuts the gate
    // and waits for the edits inside to leave. An edit never waits for the worker, so neither side can hold up
    // the other.
    bool EnterEdit();
    void LeaveEdit();
    // Leaves the entry the thread made: a drag enters where its press is handled and may end on another thread.
    void LeaveEdit(std::thread::id entered);
    // How many entries into the gate the calling thread holds.
    int CountEditsOfThisThread();

    // ---- Behaviours and windows ----

    virtual void RefreshAvatars();
    virtual void AttachAvatars();
    virtual void DetachAvatars();
    // Once, while the main workflow builds its layout: the slicing behaviour joins the workflow and the three
    // slice views (planes 0 XY, 1 XZ, 2 ZY), the landmark behaviour gets the workflow and joins all four views.
    // Nothing without a workflow; a missing view is skipped.
    void AttachWindows(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IWindow* sliceXY,
                       Tessarin::UI::IWindow* sliceXZ, Tessarin::UI::IWindow* sliceZY,
                       Tessarin::UI::IWindow* view3D);
    MultiSlicingBehavior& GetSlicingBehavior() { return m_slicingBehavior; }
    MultipleLandmark3DBehavior& GetLandmarkBehavior() { return m_landmarks.GetBehavior(); }
    // The owned landmark editing and fusion, which callers reach directly; LandmarkEditing.h and ScanFusion.h say
    // what each of their calls does.
    LandmarkEditing& GetLandmarkEditing() { return m_landmarks; }
    const LandmarkEditing& GetLandmarkEditing() const { return m_landmarks; }
    ScanFusion& GetFusion() { return m_fusion; }
    const ScanFusion& GetFusion() const { return m_fusion; }

    // ---- Queries of the selected scan (false, null or nothing without one) ----

    bool HasVolume(Tessarin::Workflow::SelectionContextState& state);
    // Whether the selected scan has a volume to queue a job on, though a worker job (an extraction, a save) holds
    // the busy gate: the worker runs the new job after it. False while a load runs on another thread.
    bool HasVolumeForQueuedJob(Tessarin::Workflow::SelectionContextState& state);
    bool HasSurface(Tessarin::Workflow::SelectionContextState& state);
    bool HasNaturalColor(Tessarin::Workflow::SelectionContextState& state);
    // Whether at least two scans have a volume; busy or not.
    bool CanFuse();
    // False at once while busy.
    bool GetDataBounds(Tessarin::Tools::Box3D<float>& box, Tessarin::Workflow::SelectionContextState& state);
    // The selected scan's manager, busy or not, except on another thread than a running load's; used after the
    // lock is released.
    OrbelleLandmarkManager* GetLandmarkManager(Tessarin::Workflow::SelectionContextState& state);
    const OrbelleLandmarkManager* GetLandmarkManager(Tessarin::Workflow::SelectionContextState& state) const;
    // Whether the histogram panel has the mouse over the selected scan's delete icon; busy or not.
    bool IsHoveringOverDeleteIsoSurface(Tessarin::Workflow::IWorkflow* workflow);
    // What lies under a point of the selected scan's histogram panel, laid out for that point as the panel draws
    // itself: a click acts on this rather than on the last frame's record of the mouse, which a window that took
    // the pointer for a while (a tip) leaves without the mouse.
    struct HistogramHit {
        bool overDelete = false;
        int32_t surface = -1;
        bool offersSurface = false;
        float isoValue = 0.0f;
    };
    // False without a selected scan with a volume.
    bool HitHistogram(Tessarin::Workflow::IWorkflow* workflow, const Tessarin::Tools::Box2D<float>& box, int x, int y,
                      HistogramHit& hit);
    // The selected scan's anatomical orientation, when it was loaded from DICOM files; false, the value
    // untouched, otherwise.
    bool GetOrientation(Tessarin::Workflow::SelectionContextState& state,
                        Tessarin::Medical::AnatomicalOrientation& orientation);

    // ---- Slicing ----

    // The selected scan's answers; false, 0 or nothing while busy or without a scan. The index and handle
    // mappings keep the interface's own (each is the other).
    bool GetDefaultSliceAvatar(Tessarin::Workflow::SelectionContextState& state,
                               Tessarin::Tools::Point3D<float>& point) override;
    int32_t GetNumberOfSlicingSections(Tessarin::Workflow::SelectionContextState& state) override;
    bool GetSectionBoundingBox(Tessarin::Workflow::SelectionContextState& state, int32_t index,
                               Tessarin::Tools::Box3D<float>& box) override;
    void GetValidAvatarBounds(Tessarin::Workflow::SelectionContextState& state,
                              const Tessarin::Tools::Frame3D<float>& frame,
                              std::vector<Tessarin::Tools::Box3D<float>>& boxes) override;
    // (scan id, default slice point) of every scan that has one, in id order; the list is emptied first.
    // Nothing at all while busy.
    void GetAvatarData(Tessarin::Workflow::SelectionContextState& state, AvatarPoints& points);
    // A copy of the selected scan's slice record; false without a scan or record.
    bool GetAvatarData(Tessarin::Workflow::SelectionContextState& state, MultiSlicingBehavior::AvatarData& data);
    // Turns the slice planes back onto the world axes about their crossing point, with the step that suits the
    // selected scan (one voxel for a volume, a thousandth of the bounds for a surface). With apply false nothing
    // changes; true when the avatar changed.
    bool ResetSliceAvatar(Tessarin::Workflow::IWorkflow* workflow, bool apply);
    // Asks the selected scan to recompute, on its worker, where its selected surface meets the slicing
    // behaviour's three planes. Nothing while busy, without a behaviour, a record or a scan.
    void UpdateIsosurfaceSliceIntersections(Tessarin::Workflow::SelectionContextState& state,
                                            MultiSlicingBehavior* slicing);

    // ---- Undo and redo ----

    // Hands a replayed operation to the scan that was selected when it was recorded, as an edit (LandmarkEdit);
    // a failed result when there was none or a load or an extraction runs.
    Tessarin::Type::Result OnOperation(Tessarin::Workflow::SelectionContext* selection, int type,
                                       const Tessarin::Workflow::OperationInformation& operation) override;

    // ---- Project file path ----

    // Beside a single file: the file itself when it is a project file, else its name with ".qlmr" added.
    // Otherwise the series' name from its records in the folder of its first file.
    static Tessarin::Tools::FilePath MakeProjectFilePath(const Tessarin::Tellarion::LocalDatabase::Patient& patient,
                                                         const Tessarin::Tellarion::LocalDatabase::Study& study,
                                                         const Tessarin::Tellarion::LocalDatabase::Series& series);
    // "<name>_<sex>_<birth date>_<patient ID>-<study ID>_<date>_<time>-<series number>.qlmr", cleaned, in the
    // folder of the series' first sorted file.
    static Tessarin::Tools::FilePath MakeSeriesProjectFileName(
        const Tessarin::Tellarion::LocalDatabase::Patient& patient,
        const Tessarin::Tellarion::LocalDatabase::Study& study,
        const Tessarin::Tellarion::LocalDatabase::Series& series);
    // Every character but ASCII letters, digits and "$-.=[]_{}" becomes '_', and each run of '_' one '_'.
    static std::string SanitizeFileName(const std::string& text);

    // ---- Data access of the main screen (OrbelleSourceDataAccess.cpp) ----
    // The main screen's fields and lists read and write the selected specimen through these, with the main
    // workflow's selection state; nothing is kept between calls. While the source is busy every field and every
    // list but the scan, fusion and fusion-type lists is refused.

    // The fields: the selected primitive's short name, the landmark export preview of the selected format, the
    // edited landmark's X, Y and Z in the display units ("%1.3f" in the C locale) and the display units'
    // abbreviation. The edited landmark is the selected landmark, else the landmark of the selected single point.
    // Set renames the primitive (announcing the name whatever the result) or moves the edited landmark along one
    // axis, pins it and points it against the volume gradient; a text that holds no number moves nothing. Every
    // other id, the preview and the unit label included, is refused by Set.
    bool Get(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             std::string& value) override;
    bool Set(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::BaseID& id,
             const std::string& value) override;
    // The items of a list, appended in display order: the scans (all, with a volume for the atlas, the open and
    // fused ones beside the atlas), the fusion types, the primitives of the chosen class, the fixed choices of
    // class, formats and units, the selected scan's surfaces, and for any other set the selected scan's
    // landmark manager's answer. Scan labels are "Anon <id>" with "Anonymous" on, and are shortened to fit.
    bool GetSelectionItems(Tessarin::Workflow::SelectionContextState& state, const Tessarin::Type::SelectionSet& set,
                           std::vector<std::pair<int, std::string>>& items) override;
    // The longest scan label a list shows whole is one character shorter.
    static constexpr int kScanLabelLength = 21;

    // ---- Drawing and picking (OrbelleSourceRendering.cpp) ----
    // Every entry point draws or picks nothing while the source is busy (the 3-D avatar layer excepted), without
    // a selected scan, or when the scan lacks what the layer shows. The 3-D layers take the scan from the frame's
    // selection snapshot in the companion; the slice-view surface layer and the picks from the given state.

    // What the 3-D surface layer hands the scan: the mesh's own vertex colours only with "Use Natural Color"
    // selected and a scan that has them; the transparent pass for any opacity but "100%".
    static Tessarin::Tools::TriangleMesh::RenderParams MakeSurfaceRenderParams(
        Tessarin::Workflow::SelectionContextState& snapshot, bool hasNaturalColor, Tessarin::UI::IGL* window,
        Tessarin::Corlune::RenderingCompanion* companion);
    // The selected surface in the 3-D view, all GL attributes kept.
    void RenderSurface(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    // Where the selected surface meets the slice planes, in the 3-D view.
    void RenderSurfaceSlice(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    // Where the selected surface meets the plane of a slice view.
    void RenderSurface(Tessarin::Workflow::SelectionContextState& state, Tessarin::UI::IGL* window, int plane);
    // The landmarks and primitives in the 3-D view.
    void Render3D(Tessarin::Corlune::RenderingCompanion* companion);
    // The slicing frame of a slice view over the view's region.
    void RenderAvatarsInSlice(Tessarin::UI::IGLWindow* window, int plane);
    // The slicing frame in the 3-D view over the selected scan's bounds (an all-zero box without them), drawn
    // while busy too; lighting is off meanwhile and every GL attribute is kept.
    void RenderAvatarsIn3D(Tessarin::UI::IGLWindow* window, Tessarin::Corlune::RenderingCompanion* companion);

    // The picks add to the results only, and count as busy while the scan picks, so that a frame on another
    // thread draws nothing meanwhile. In the 3-D view nothing is picked with "Show Landmark Points" off.
    void Pick_Main(Tessarin::Workflow::SelectionContext& selection, const Tessarin::UI::PickRecord3D& record,
                   Tessarin::UI::PickResults& results);
    void Pick_Slice(Tessarin::Workflow::SelectionContext& selection, int plane, Tessarin::GL::ISliceAvatar3D* avatar,
                    const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results);

    // ---- Bottom status line ----

    // The status line of the selected scan: its name (or "Anon <id>" in anonymous display), the volume's voxel
    // counts and spacing, the selected surface's triangles, then the build, the video memory of every GL object
    // and the frame rate. Only the build part while busy; "" without a selected scan.
    std::string GetBottomLineText(Tessarin::Workflow::SelectionContextState& state, float frameRate,
                                  int64_t vramBytes);
    // The same with the window's frame rate (0 without a window) and the footprint of every GL object.
    std::string GetBottomLineText(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IWindow* window);
    // "Tris: 999 ", "Tris: 2.5K ", "Tris: 1.5M ": thousands up to a million itself.
    static std::string FormatTriangleCount(int64_t triangles);

    // ---- Volume layers, overlays and the histogram panel's actions (OrbelleSourceRendering.cpp) ----
    // The volume layers take the scan from the frame's selection snapshot in the window's (or the given)
    // companion; the slice-view forms keep every GL attribute and draw with lighting off.

    // The selected scan's slice of the view's plane (0 XY, 1 XZ, 2 ZY) through the slicing behaviour's planes.
    void RenderVolumeSlice(Tessarin::UI::IGLWindow* window, int plane);
    // The fusion's atlas scan's slice, with the fused scan's slice over it at the fusion blend, placed by the
    // pair's fusion transform; nothing without an atlas scan.
    void RenderVolumeSliceFused(Tessarin::UI::IGLWindow* window, int plane);
    // The landmarks near the view's slice plane.
    void RenderLandmarksSlice(Tessarin::UI::IGLWindow* window, int plane);
    // In the 3-D view the volume texture is shown on the slice plane selected there only: nothing without one.
    void RenderVolumeSlice(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    void RenderVolumeSliceFused(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    // The selected scan's volume, lit from its gradient with "Use Lighting" selected.
    void RenderVolume(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    // A fusion shows no volume: the atlas scan draws nothing.
    void RenderVolumeFused(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    // What the volume layer hands the scan: the view ray and frame of the current GL matrices (the eye on the
    // near plane under the viewport's centre, looking into the scene), lighting from "Use Lighting", no
    // landmarks (the landmark layer draws them) and the snapshot's window.
    static Tessarin::Medical::DicomSection::VolumeRenderParams MakeVolumeRenderParams(
        Tessarin::Workflow::SelectionContextSnapshot& snapshot, Tessarin::UI::IGL* window,
        Tessarin::Corlune::RenderingCompanion* companion);

    // The logo at the rectangle's origin at its own pixel size, white with "Use black background" selected and
    // black otherwise; drawn with no scan and while busy too.
    void RenderLogo(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                    const Tessarin::Tools::Box2D<float>& box);
    // GetBottomLineText in 8-point text, its top left 5 pixels right of and 1 below the rectangle's origin,
    // white with "Use black background" selected and black otherwise; nothing without a selected scan.
    void RenderBottomLine(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                          const Tessarin::Tools::Box2D<float>& box);
    // The selected scan's histogram panel in the rectangle, with the delete icon; nothing without a volume.
    void RenderHistogram(Tessarin::Workflow::IWorkflow* workflow, Tessarin::UI::IGLWindow* window,
                         const Tessarin::Tools::Box2D<float>& box);
    void ComputeHistogram(Tessarin::Workflow::SelectionContextState& state);
    // ---- The primitive overlay list (OrbelleSourceOverlayList.cpp) ----
    // A numbered box per single point, curve and patch of the selected scan, in columns from the view's top
    // left, each a pick region of what it stands for; the hovered one gets its name and "Missing Data" beside
    // it. Nothing while busy, without a scan that has a volume or a surface, or in a view too small for a box.
    void RenderOverlayPrimitivesCommon(Tessarin::UI::IGLWindow* window, Tessarin::Corlune::RenderingCompanion& companion);
    void RenderOverlayPrimitives3D(Tessarin::UI::IGLWindow* window, Tessarin::Corlune::RenderingCompanion& companion);
    void RenderOverlayPrimitivesSlice(Tessarin::UI::IGLWindow* window,
                                      Tessarin::Corlune::RenderingCompanion& companion);
    // The type size of the list in a view whose boxes have the given side, and the label size of a primitive's
    // box: smaller for longer ids.
    static float GetOverlayBasePointSize(float boxSize);
    static float GetOverlayLabelPointSize(int32_t identifier, float basePointSize);

    // The workflow's window width and level back to the selected scan's defaults; nothing without a volume.
    void ResetDefaultWidthAndLevel(Tessarin::Workflow::IWorkflow* workflow);
    // The iso value a new isosurface of the selected scan is extracted at.
    void SetIsoHoverValue(float value, Tessarin::Workflow::SelectionContextState& state);
    // Deletes the selected isosurface of the selected volume scan as one undo step "Delete Iso Surface", under
    // the scan's write lock; the scan asks first when primitives were placed on it.
    void DeleteIsoSurface(Tessarin::Workflow::IWorkflow* workflow);

    // ---- Landmark and surface exports (OrbelleSourceExport.cpp) ----

    // What an export tells the user, in a message box with OK.
    static constexpr const char* kExportCompletedText = "Export completed successfully";
    static constexpr const char* kExportFailedText = "An error occured while exporting";
    static constexpr const char* kNoLandmarksToExportText = "There are no landmarks to export: no file was written.";
    static constexpr const char* kNoSurfaceToExportText = "There is no surface to export: no file was written.";
    // Let the user choose the selected scan's landmark (or surface) export file, starting from the last one, and
    // select the format its extension names. Nothing without a scan or when the dialog is cancelled.
    void BrowseLandmarkExportFilename(Tessarin::Workflow::IWorkflow* workflow);
    void BrowseSurfaceExportFilename(Tessarin::Workflow::IWorkflow* workflow);
    // Ask for a file and let the selected scan write its landmarks (or its selected surface) there in the format
    // the extension names, else in the selected one; the user is told how it went. False without a scan (no
    // dialog), when cancelled (nothing shown), when there is nothing to export (the user is told so, with no
    // dialog and no file) or when nothing was written. The format selection is not changed.
    bool ExportLandmarks(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::ProgressManager& progress);
    bool ExportSurface(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::ProgressManager& progress);

    // ---- Loading, isosurfaces, units and saving ----

    // Opens the series chosen in the database's three lists of the workflow as a new, selected scan. True when
    // it loaded, when it was open already (it is then only selected) or while busy; false when nothing is chosen
    // or the scan did not load (only the new scan is then dropped and the earlier selection comes back).
    bool LoadStudy(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tellarion::LocalDatabase& database,
                   Tessarin::Tools::ProgressManager& progress);
    // The id of the open scan whose project file path is the path, compared exactly; -1 when none.
    int IsFileOpen(const Tessarin::Tools::FilePath& path);
    // A surface of the selected scan at the iso value under the histogram panel's mouse; nothing without one.
    // The user's extraction is one undo step "Extract Surface"; a replayed one records nothing and gives the
    // setting to the new surface.
    // A user's extraction may carry the value that was under the mouse when the user asked for it.
    void ExtractIsosurface(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager& progress,
                           bool replay, const IsoSurfaceSetting* setting,
                           std::optional<float> askedValue = std::nullopt);
    // A Ctrl+click's value for a new isosurface, the one under the click's own point, kept for the extract command
    // that the click submits next: a frame drawn in between resets the panel's hover value, never this one.
    void AskIsoSurfaceAt(float value);
    // The value the extract command takes: the one a click asked for (taken once), else the one the selected scan's
    // histogram panel offers; none while neither is there. `asked` tells whether a click asked for it.
    std::optional<float> TakeIsoRequestValue(Tessarin::Workflow::IWorkflow* workflow, bool* asked = nullptr);
    // The display units of the selection to every length, curve and patch of the selected scan. Nothing on
    // another thread than a running load's; the load applies the display units itself when it ends.
    void UpdatePreferredLengthUnits(Tessarin::Workflow::SelectionContextState& state);
    // The specimen units of the selection to the selected scan's landmarks, then the display units again. Asked on
    // another thread than a running load's, the change waits for the load's end, which applies the units then
    // selected.
    void UpdateSpecimenLengthUnits(Tessarin::Workflow::SelectionContextState& state);
    // Whether some open scan has unsaved changes.
    bool IsDirty(Tessarin::Workflow::SelectionContextState& state);
    bool IsSelectedScanDirty(Tessarin::Workflow::SelectionContextState& state);
    // The selected scan's project file; false without a selected scan or when it was not written.
    virtual bool Save(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager& progress);
    // Every scan's project file in id order, stopping at the first that is not written (it and the later ones
    // stay dirty); true without scans.
    virtual bool SaveAll(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager& progress);
    // The selected scan, used after the lock is released; null while busy.
    Scan* GetScan(Tessarin::Workflow::SelectionContextState& state);

    // ---- Keys of the views ----

    // Key codes the views hand on (the platform's virtual keys) and the modifier bits of the window's key state.
    static constexpr int32_t kKeySpace = 32;
    static constexpr int32_t kKeyLeft = 37;
    static constexpr int32_t kKeyUp = 38;
    static constexpr int32_t kKeyRight = 39;
    static constexpr int32_t kKeyDown = 40;
    static constexpr int32_t kKeyDelete = 46;
    static constexpr int32_t kKeyPlus = 187;
    static constexpr int32_t kKeyMinus = 189;
    static constexpr int32_t kModifierControl = 1;
    static constexpr int32_t kModifierShift = 2;
    // The slice views' keys: those of every view, and on the "Fusion" tab the fusion moves in the view's plane.
    void OnKeyDownSlice(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers, int32_t plane);
    // ---- What the main screen's commands may do (OrbelleSourceCommandState.cpp) ----

    // Whether the move commands can reorder a sorted list: the class shown keeps one (1 single points, 2 curves,
    // 3 patches). Busy or not; takes no lock.
    bool CanMoveSortedPrimitive(Tessarin::Workflow::SelectionContextState& state) const;

    // ---- Pictures ----

    Tessarin::Corlune::Insight2D& GetLogo(bool blackBackground)
    {
        return blackBackground ? m_imgLogoWhite : m_imgLogoBlack;
    }
    Tessarin::Corlune::Insight2D& GetDeleteIsoSurfaceIcon() { return m_imgDeleteIsoSurface; }

protected:
    friend class LandmarkEditing;
    friend class ScanFusion;

    // The scan under the id, null when none; the caller holds the scans-map lock.
    Scan* FindScan(int scanId) const;
    // The picture at the bundle path into the renderer; left empty when it cannot be read.
    static void LoadResourceImage(const char* path, Tessarin::Corlune::Insight2D& image);


    // Data access of the main screen (OrbelleSourceDataAccess.cpp): the preview of the selected export format
    // under the selected scan's consolidation and lock, and the lists that read the scans map, each under its
    // read lock; false without what the list is made from.
    bool GetLandmarkExportPreviewText(Tessarin::Workflow::SelectionContextState& state, std::string& text);
    bool AppendScanItems(Tessarin::Workflow::SelectionContextState& state,
                         std::vector<std::pair<int, std::string>>& items,
                         const std::function<bool(int, const Scan&)>& listed);
    bool AppendPrimitiveItems(Tessarin::Workflow::SelectionContextState& state,
                              std::vector<std::pair<int, std::string>>& items);
    bool AppendSurfaceItems(Tessarin::Workflow::SelectionContextState& state,
                            std::vector<std::pair<int, std::string>>& items);

    // A load replaces the landmark manager of the scan it fills while it holds the source's data lock for
    // writing; meanwhile the landmark entry points reach no manager from any other thread. Asked under the
    // scans-map read lock: the load marks itself before it takes its write lock and adds the new scan, which
    // needs the scans map for writing.
    bool IsLoadingOnAnotherThread() const;
    // The thread of a running load, 0 when none.
    std::atomic<uint32_t> m_loadingThread{0};
    // Set by a change of the specimen units that came while a load ran; the load's end applies it.
    std::atomic<bool> m_unitsChangedDuringLoad{false};

    LandmarkEditing m_landmarks;
    ScanFusion m_fusion;
    MultiSlicingBehavior m_slicingBehavior;
    // Locked by the const lookups too. Where both are held, the source's own data lock (which every scan's and
    // every landmark manager's lock is) is taken first and this one inside it.
    mutable Tessarin::Tools::ProtectWithReaderWriter<ScanMap> m_scans;
    std::atomic<int> m_busy{0};
    std::atomic<Tessarin::UI::IGL*> m_textureUploadView{nullptr};
    std::mutex m_editGateMutex;
    std::condition_variable m_editGateChanged;
    std::multiset<std::thread::id> m_editThreads;
    int m_editGateShut = 0;
    std::thread::id m_editGateShutBy;
    // An edit under way on a thread holds the gate: a worker job that changes the scans waits for it to leave.
    Tessarin::Tools::HeldLockProbe m_editGateProbe{[this] { return CountEditsOfThisThread(); }};
    // A Ctrl+click's value, from the click to the extract command it submits.
    std::mutex m_askedIsoValueMutex;
    std::optional<float> m_askedIsoValue;
    Tessarin::Corlune::Insight2D m_imgLogoWhite;
    Tessarin::Corlune::Insight2D m_imgLogoBlack;
    Tessarin::Corlune::Insight2D m_imgDeleteIsoSurface;
    int m_nextScanId = 0;
    // The map's size, kept beside it under the write lock so that it can be read without one.
    std::atomic<int> m_numberOfScans{0};
};
