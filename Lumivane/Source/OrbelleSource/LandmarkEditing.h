#pragma once

#include "OrbelleSource/MultiSlicingBehavior.h"

#include "Corlune/Landmark/SimpleLandmarkBehavior.h"
#include "Type/BaseID.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace Tessarin::Corlune {
class LandmarkManager;
class LandmarkPrimitive;
class RenderingCompanion;
}
namespace Tessarin::UI {
struct MouseEvent;
}
namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContext;
class SelectionContextState;
}

class OrbelleLandmarkManager;
class OrbelleSource;

// The data source's editing of the selected scan's landmarks and primitives: the placing behaviour of the views,
// curve entry with Shift, new primitives from the colour slots, the panel's fields, names, missing data and
// pinning, the structure edits, deleting and the keys. The source owns it, and callers reach it through
// OrbelleSource::GetLandmarkEditing().
// Every edit holds the manager through OrbelleSource::LandmarkEdit and every read through LandmarkRead (or the
// behaviour's use bracket), which keep the manager's locking rule.
class LandmarkEditing {
public:
    // The mouse behaviour that places landmarks on the selected scan in the 3-D view and the slice views. The
    // source gives itself at construction and the main workflow when the windows are attached.
    class MultipleLandmark3DBehavior : public Tessarin::Corlune::SimpleLandmark3DBehavior {
    public:
        MultipleLandmark3DBehavior() = default;
        explicit MultipleLandmark3DBehavior(OrbelleSource* source) : m_source(source) {}

        void SetSource(OrbelleSource* source) { m_source = source; }
        OrbelleSource* GetSource() const { return m_source; }
        void SetWorkflow(Tessarin::Workflow::IWorkflow* workflow) { m_workflow = workflow; }
        Tessarin::Workflow::IWorkflow* GetWorkflow() const { return m_workflow; }

        // Nothing is dragged on the "Landmarks" tab.
        bool WantsDrag(Tessarin::Workflow::IWorkflow* workflow, int32_t flags) override;
        // Every move while Shift is down, so that the to-be-added landmark follows the mouse.
        bool WantsHover(Tessarin::Workflow::IWorkflow* workflow, int32_t flags) override;
        // A press that the pick found on the to-be-added landmark (the pick passes over it only once a frame has
        // drawn it as such) lands on the surface under it: a landmark is added there, the moving end is never
        // dragged.
        // A drag taken is one edit, inside the source's edit gate until its end.
        bool OnStartDrag(const Tessarin::UI::MouseEvent& event, const Tessarin::Tools::Ray3D<float>& ray,
                         bool& redraw) override;
        void OnEndDrag(const Tessarin::UI::MouseEvent& event, bool& redraw) override;
        // The dragged landmark is pinned: the user placed it.
        void OnDrag(const Tessarin::UI::MouseEvent& event, const Tessarin::Tools::Ray3D<float>& ray,
                    bool& redraw) override;
        // The to-be-added landmark takes the ray and its curve follows.
        void OnHover(const Tessarin::UI::MouseEvent& event, const Tessarin::Tools::Ray3D<float>& ray,
                     bool& redraw) override;
        // The manager cached by the use bracket; null outside one.
        Tessarin::Corlune::LandmarkManager* GetLandmarkManager(
            Tessarin::Workflow::SelectionContextState* state) override;
        // Nothing is added in edit mode 4, "Edit Landmarks".
        bool CanAddLandmark(Tessarin::Workflow::SelectionContext* selection, int32_t flags) override;
        // Caches the selected scan's manager and holds it write-locked until the end of the use.
        void OnBeginUseOfLandmarkManagerPointer(Tessarin::Workflow::SelectionContextState* state) override;
        void OnEndUseOfLandmarkManagerPointer(Tessarin::Workflow::SelectionContextState* state) override;
        // The new landmark lies on the selected surface and becomes what the edit mode makes: a single point
        // (1), a point of the curve being entered or a new curve (2), a patch around it, after which the mode
        // is 4 (3).
        void OnLandmarkAdded(Tessarin::Workflow::SelectionContext* selection,
                             Tessarin::Corlune::RenderingCompanion* companion, int32_t landmark,
                             int32_t flags) override;

    protected:
        // Set only while the behaviour uses the manager, which it then holds write-locked under the handle (the
        // source's lock, which the manager's is), inside the source's edit gate.
        OrbelleLandmarkManager* m_landmarkManager = nullptr;
        OrbelleSource* m_source = nullptr;
        Tessarin::Workflow::IWorkflow* m_workflow = nullptr;
        int m_landmarkManagerLockHandle = 0;
        bool m_sourceLocked = false;
        bool m_editEntered = false;
        bool m_dragEntered = false;
        // The thread whose entry the drag holds: its end may come on another thread.
        std::thread::id m_dragThread;

    private:
        bool StartDragInGate(const Tessarin::UI::MouseEvent& event, const Tessarin::Tools::Ray3D<float>& ray,
                             bool& redraw);
    };

    explicit LandmarkEditing(OrbelleSource& source);
    LandmarkEditing(const LandmarkEditing&) = delete;
    LandmarkEditing& operator=(const LandmarkEditing&) = delete;

    MultipleLandmark3DBehavior& GetBehavior() { return m_behavior; }

    // ---- Landmark placing, new primitives, missing data and pinning (LandmarkEditing.cpp) ----
    // Without a scan, a manager or the selection it needs each does nothing or answers false.

    // Whether the selected primitive is a curve, respectively a patch; busy or not.
    bool IsCurveSelected(Tessarin::Workflow::SelectionContextState& state);
    bool IsPatchSelected(Tessarin::Workflow::SelectionContextState& state);
    // The landmark of the single point of that id; -1 for another kind, an unknown id or no manager.
    int32_t GetSinglePointLandmark(Tessarin::Workflow::SelectionContextState& state, int32_t primitive);
    // Whether the selected scan's manager holds the landmark.
    bool HasLandmark(Tessarin::Workflow::SelectionContextState& state, int32_t landmark);
    // Clears the landmark selection, then the red, white, blue and green slots (selection, focus and hover).
    static void ClearLandmarkSelection(Tessarin::Workflow::IWorkflow* workflow);
    // The class of the editing panel's chosen primitive class, 1 single points to 6 planes; an empty id for any
    // other item. Takes no lock.
    static Tessarin::Type::ClassID GetSelectedPrimitiveClass(Tessarin::Workflow::SelectionContextState& state);
    // The missing-data box for the current selection: on the "Landmarks" tab the selected single point's own
    // landmark, curve or patch as the chosen class says; otherwise (and for the other classes) the selected
    // landmark.
    bool IsMissing(Tessarin::Workflow::SelectionContextState& state);
    // Ticks the missing-data box (item 1) when a landmark of the selected primitive is missing, clears it (-1)
    // otherwise, with no caller so that the change does not come back as an edit.
    void UpdateLandmarkMissingToUI(Tessarin::Workflow::IWorkflow* workflow);
    // Whether the selected landmark is a free control point of the selected patch that no other primitive
    // uses; false while busy.
    bool CanUnpin(Tessarin::Workflow::SelectionContextState& state);
    // Makes the selected landmark a free point again: automatic, not pinned, with an all-zero ray that its patch
    // replaces at the next update; announces the landmark, then the primitive. False while busy, or without a
    // selected ScanLandmark. It does not ask CanUnpin.
    bool Unpin(Tessarin::Workflow::SelectionContextState& state);

    // New primitives from the colour slots, handed to the manager; then the landmark selection and the slots
    // are emptied and the new primitive is selected. False, with nothing changed, while busy, when a slot the
    // kind needs is empty or when the manager refuses the primitive. A length between red and white in the
    // preferred display units; an angle at white between red and blue, or with green between the lines
    // red-white and blue-green; a plane through red, white, blue and green when set.
    bool AddLengthPrimitive(Tessarin::Workflow::IWorkflow* workflow);
    bool AddAnglePrimitive(Tessarin::Workflow::IWorkflow* workflow);
    bool AddPlanePrimitive(Tessarin::Workflow::IWorkflow* workflow);

    // After the landmark selection changed: the slice planes cross at the selected landmark (with a slicing
    // behaviour), and unless a landmark is being collected the smallest primitive using it is selected, or the
    // primitive selection cleared when none uses it.
    void OnChangeLandmark(Tessarin::Workflow::IWorkflow* workflow, MultiSlicingBehavior* slicing);
    // After a landmark moved, the slice planes follow the selected landmark; nothing is announced.
    void UpdateLandmarkDatum(Tessarin::Workflow::IWorkflow* workflow, MultiSlicingBehavior* slicing);
    // Chooses the panel's primitive class (1 to 6) after the selected primitive's kind; any other kind, or no
    // selected primitive, changes nothing.
    void OnPrimitiveChanged(Tessarin::Workflow::IWorkflow* workflow);
    // Flips the missing flag of every landmark of the selected primitive and shows the new state in the box.
    void ToggleLandmarkMissing(Tessarin::Workflow::IWorkflow* workflow);
    // The box's state to every landmark of the selected primitive; the main workflow calls it only for a change
    // made by the panel.
    void UpdateLandmarkMissingFromUI(Tessarin::Workflow::IWorkflow* workflow);

    // Curve entry in edit mode 2, "Add Curve". With Shift down a landmark follows the mouse (the to-be-added
    // landmark, the only item of SelectionSet_OrbelleLandmarkManager::LandmarkToBeAdded) at the moving end of
    // the curve; the clicks add points just before it; releasing Shift removes it again. Pressing Shift with a
    // curve and one of its end landmarks selected goes on at that end. A repeated key-down changes nothing.
    // Everything from the press of Shift to its release is one step of the undo history ("Add Curve"). An entry
    // that adds no point to a curve, or makes a curve of one point (Shift released after its first click), is
    // taken back whole: it leaves no step and uses up no number. The first such curve of a run says in the status
    // line that Shift is held through a curve's clicks.
    void ShiftKeyDownForAddPrimitive(Tessarin::Workflow::IWorkflow* workflow);
    void ShiftKeyUpForAddPrimitive(Tessarin::Workflow::IWorkflow* workflow);
    // A point clicked into the curve being entered; newCurve for the click that began it, whose landmark is the
    // first the entry filed.
    void NoteCurveClick(const Tessarin::Corlune::LandmarkManager& manager, int32_t landmark, bool newCurve);
    // The hint of the run's first one-point curve, shown in the status line until a curve is entered with a point
    // or Shift is released outside curve entry; "" otherwise.
    std::string GetCurveHint() const;
    bool IsShiftKeyDown() const { return m_shiftKeyDown; }
    // An existing landmark picked during curve entry goes in next to the moving end; false when the selected
    // primitive is no curve, already holds it, or the to-be-added landmark is at neither end.
    bool AddToCurve(Tessarin::Workflow::IWorkflow* workflow, int landmark);
    // Puts the undo action open now into the group of the curve being entered, when one is.
    void JoinCurveUndoGroup(Tessarin::Corlune::LandmarkManager& manager) const;
    // Names the undo group of a curve entry that begins now.
    void StartCurveUndoGroup();
    // The first click of a new curve begins its group unless the press of Shift did: that press may have gone
    // to another window, and the curve must still be one step.
    void StartCurveUndoGroupOfNewCurve();

    // ---- Primitive names, editing fields, sorted lists and landmark structure (LandmarkEditingPrimitives.cpp) ----
    // None reports anything.

    // The display name of a primitive of the selected scan: the long form ("Point 3; N (missing)", "Curve 5: "
    // and the length text, ...) replaces the text; the short form of single points, curves and patches appends
    // the landmark's name or the annotation to it. False, the text as it was, for -1 (no lock is taken), an
    // unknown id, no scan or manager, a single point without a ScanLandmark and other kinds of primitive.
    bool GetPrimitiveName(std::string& text, int32_t identifier, bool shortForm,
                          Tessarin::Workflow::SelectionContextState& state);
    // A single point's landmark takes the name (modified, nobody told); any other primitive puts it through
    // its annotation. False for an unknown id, no scan or manager, or a single point without a ScanLandmark.
    bool SetPrimitiveName(const std::string& text, int32_t identifier, Tessarin::Workflow::SelectionContextState& state);

    // The missing-data box, then the selected curve's density into DensityX, or the selected patch's two into
    // DensityX and DensityY; other kinds leave both sets as they are.
    void UpdatePrimitiveToUI(Tessarin::Workflow::IWorkflow* workflow);
    // DensityX (and DensityY for a patch) to the selected curve or patch; then every primitive is recomputed,
    // whatever the kind of the selected one. A set without a density (below 1) leaves that density as it is.
    void UpdateUIToPrimitive(Tessarin::Workflow::SelectionContextState& state);
    // One place in the list of the class shown (PrimitiveClass 1 to 3). A move marks the landmark manager
    // modified, so that the new order is saved; the primitives keep their flags. False when nothing moved.
    bool MoveSortedPrimitiveUp(Tessarin::Workflow::IWorkflow* workflow);
    bool MoveSortedPrimitiveDown(Tessarin::Workflow::IWorkflow* workflow);
    // Whether the class shown in the lists (1 single points, 2 curves, 3 patches) keeps a sorted list.
    static bool IsSortedPrimitiveClassSelected(Tessarin::Workflow::SelectionContextState& state);
    // Every single point, curve and patch on the white landmark moves onto the red one, which is pinned; the
    // white landmark goes, with the lengths, angles and planes on it. The colour slots are emptied. Busy
    // meanwhile; false, nothing changed, while busy, with an empty slot, red equal to white or nothing on white.
    bool CombineLandmarks(Tessarin::Workflow::IWorkflow* workflow);
    // Of the single points, curves and patches on the selected landmark the first keeps it; each later one gets
    // a pinned copy with its surface id, moved a further 5 landmark sizes along its ray. Lengths, angles and
    // planes keep it. The landmark is pinned and the colour slots are emptied. Busy meanwhile; false while busy,
    // without a landmark or when nothing uses it.
    bool SplitPrimitives(Tessarin::Workflow::IWorkflow* workflow);
    // Reverses the selected curve or patch; the primitive channel is announced whatever was selected.
    void Flip(Tessarin::Workflow::SelectionContextState& state);
    // Turns the selected patch's corners one step, left (true) or right; announces nothing.
    void RotatePrimitive(bool left, Tessarin::Workflow::SelectionContextState& state);

    // ---- Deleting and renaming landmarks and primitives, keys of the views (LandmarkEditingKeys.cpp) ----
    // Without a scan or a manager nothing happens and nothing is reported.

    // The landmark, every primitive using it and every landmark of those that no other primitive uses; the
    // landmark selection and the primitive selection are cleared. Opens no edit of its own. Nothing while busy.
    void DeleteLandmark(int32_t landmark, Tessarin::Workflow::IWorkflow* workflow);
    // The primitive and its landmarks that no other primitive uses, as one undo step "Delete Primitive"; the
    // selections are cleared as above. Nothing while busy.
    void DeletePrimitive(int32_t primitive, Tessarin::Workflow::IWorkflow* workflow);
    // Renames a ScanLandmark, busy or not; the landmark name is announced whether or not there was one.
    void SetNameLandmark(int32_t landmark, const std::string& name, Tessarin::Workflow::SelectionContextState& state);
    // The landmark's name, or "<NULL Scan>", "<NULL Manager>", "<Not Found>".
    void GetNameLandmark(std::string& text, int32_t landmark, Tessarin::Workflow::SelectionContextState& state);
    // Renames the selected primitive through the data access of the landmark name, then announces that name.
    void SetNamePrimitive(Tessarin::Workflow::SelectionContextState& state, const std::string& name);
    // The primitive's short display name, or "<NULL Scan>", "<NULL Manager>", "<Not Found>".
    void GetNamePrimitive(std::string& text, int32_t primitive, Tessarin::Workflow::SelectionContextState& state);
    // The 3-D view's keys; the close-specimen command presses space with it before it closes a scan.
    void OnKeyDown(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers);
    // Space clears the landmark, primitive and slice-plane selections and the colour slots; Delete deletes the
    // selected landmark, then the selected primitive. Every data item is announced after either; other keys
    // do nothing.
    void HandleKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key);

private:
    // Files the primitive with the selected scan's manager in an edit named who, as one undo step
    // named edit, then empties the landmark selection and the colour slots and selects it; false, with nothing
    // changed, when it is not filed.
    bool AddPrimitiveFromSlots(Tessarin::Workflow::IWorkflow& workflow,
                               const Tessarin::Corlune::LandmarkPrimitive& primitive, const char* who,
                               const char* edit);

    OrbelleSource& m_source;
    MultipleLandmark3DBehavior m_behavior;
    // True while Shift is held for curve entry; the key handlers run on the main thread only.
    bool m_shiftKeyDown = false;
    // The undo group of the curve being entered: its clicks and the press and release of Shift that begin and end
    // it are undone and redone as one. Empty outside curve entry; main thread only.
    std::string m_curveUndoGroup;
    int m_curvesEntered = 0;
    // What the curve entry under way did: the points it clicked into a curve, whether it began the curve, and
    // the identifiers the manager would have given out before it. Main thread only.
    struct CurveEntry {
        int clicks = 0;
        bool newCurve = false;
        int32_t nextLandmark = 0;
        int32_t nextPrimitive = 0;
    };
    CurveEntry m_curveEntry;
    // The status line's hint: shown once a run, read by the views' drawing threads.
    std::atomic<bool> m_curveHintShown{false};
    bool m_curveHintGiven = false;

    // The moving end leaves the curves it ends, a curve left with one point goes, and the landmark selections are
    // emptied.
    void EndMovingEnd(OrbelleLandmarkManager& manager, Tessarin::Workflow::IWorkflow& workflow, int moving);
    // An entry that came to nothing, its changes taken back: its steps leave the history and its numbers are
    // given out again; the first one-point curve of the run shows the hint.
    void ForgetCurveEntry(OrbelleLandmarkManager& manager, bool onePointCurve);
    void EndCurveEntry();
};
