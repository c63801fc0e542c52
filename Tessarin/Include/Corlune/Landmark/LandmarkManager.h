#pragma once

#include "Corlune/Landmark/LandmarkPrimitive.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "Corlune/Landmark/Landmarks.h"
#include "GL/IGLObject.h"
#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/Matrix3x3.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Mutex.h"
#include "Tools/Ray2D.h"
#include "Tools/Ray3D.h"
#include "Tools/Timer.h"
#include "Tools/Vector3D.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::UI {
class PickResults;
struct PickRecord3D;
}  // namespace Tessarin::UI
namespace Tessarin::Workflow {
class SelectionContext;
class SelectionContextSnapshot;
}  // namespace Tessarin::Workflow

namespace Tessarin::Corlune {

class RenderingCompanion;

TESSARIN_CLASS_ID(LandmarkManager)

// One specimen's landmarks and the primitives built on them. It files primitives under identifiers, indexes which
// primitives use each landmark, records every edit bracket as one undo step, recomputes the primitives that depend
// on moved landmarks in batches on its own timer thread, applies per-landmark display transforms and reads and
// writes the whole set. Users lock the manager (its data context): writers to edit, readers to draw and pick.
class LandmarkManager : public Landmarks,
                        public Workflow::DataContext,
                        public LandmarkPrimitive::IListener,
                        public GL::IGLObject,
                        public Tools::Timer {
public:
    static constexpr int32_t kVersion = 256;
    // Undo records: the state before an edit and the state after it.
    static constexpr int32_t kBeforeEdit = 1;
    static constexpr int32_t kAfterEdit = 2;
    // Delay of the deferred update, in milliseconds.
    static constexpr uint32_t kUpdateDelay = 10;
    // Landmark sizes are chosen in steps from 0 to 10; a new manager has step 4.
    static constexpr int kLargestSizeStep = 10;
    static constexpr int kDefaultSizeStep = 4;

    LandmarkManager();
    // The copy's timer runs on the shared timer thread; transforms and pending updates are not copied.
    LandmarkManager(const LandmarkManager& other);
    LandmarkManager& operator=(const LandmarkManager& other);
    ~LandmarkManager() override;
    // Deleting a manager stops its timer (waiting for a batch under way, which runs the virtual operations of the
    // most-derived class) and cancels its transfers before any destructor runs, so no deriving class needs to.
    void operator delete(LandmarkManager* manager, std::destroying_delete_t);

    // The landmark set, with the primitives.
    void Clear() override;
    // Removes every primitive that uses the landmark and their landmarks that nothing else uses; false when the
    // set does not hold the landmark.
    bool DeleteLandmark(int32_t identifier) override;
    bool Read(Tools::IFile& file) override;
    // Clears the set's modified flag only when everything was written.
    bool Write(Tools::IFile& file, bool leaveOutTemporary) override;
    void SetModified(bool modified) override;
    bool IsModified() const override;

    virtual bool GetPrimitivesUsingLandmark(int32_t landmark, std::set<int32_t>& primitives) const;
    virtual void UpdatePrimitivesOfLandmark(int32_t landmark);
    // Files a clone; -1 when none could be made or a filed primitive uses the same landmarks.
    virtual int32_t AddPrimitive(const LandmarkPrimitive& primitive);
    // The next primitive added takes this identifier instead of the next one, so that a primitive read back keeps
    // the number it was shown and exported under; later additions go on after the highest identifier. False, and
    // nothing claimed, for an identifier below 1, INT_MAX or one a filed primitive holds.
    bool ClaimPrimitiveIdentifier(int32_t identifier);
    virtual const LandmarkPrimitive* GetPrimitive(int32_t identifier) const;
    virtual LandmarkPrimitive* GetPrimitive(int32_t identifier);
    virtual bool RemovePrimitive(int32_t identifier, bool deleteOrphanedLandmarks);
    virtual size_t GetNumberOfPrimitives() const { return m_primitives.size(); }
    virtual void GetPrimitiveIDs(std::vector<int32_t>& identifiers, bool leaveOutTemporary) const;
    // An identifier with an empty name matches every primitive.
    virtual void GetPrimitivesOfClass(std::vector<const LandmarkPrimitive*>& primitives,
                                      const Type::ClassID& classId) const;
    virtual void GetPrimitivesOfClass(std::vector<LandmarkPrimitive*>& primitives, const Type::ClassID& classId);
    virtual void GetPrimitiveIDsOfClass(std::vector<int32_t>& identifiers, const Type::ClassID& classId) const;
    // The library's primitive kinds by class name; null for any other name.
    virtual std::unique_ptr<LandmarkPrimitive> CreatePrimitive(const Type::ClassID& classId);

    // Drawing and picking.
    virtual bool GetRenderParamsFlag(Workflow::SelectionContextSnapshot& snapshot);
    virtual Tools::Box3D<float> GetRenderBox(Workflow::SelectionContextSnapshot& snapshot,
                                             RenderingCompanion* companion);
    virtual void RenderLandmarkBox(const Landmark3D& landmark, const LandmarkRenderParams& params);
    virtual void RenderLandmark2D(const Landmark2D& landmark, const LandmarkRenderParams& params);
    virtual void RenderLandmark3D(const Landmark3D& landmark, const LandmarkRenderParams& params,
                                  const Tools::Ray3D<float>& plane, float distance);
    virtual void Render2D(RenderingCompanion* companion, const std::vector<Workflow::SelectionRequest>& requests,
                          int option);
    virtual void Render3D(RenderingCompanion* companion, const std::vector<Workflow::SelectionRequest>& requests,
                          int option);
    virtual void RenderSlice(RenderingCompanion* companion, const Tools::Ray3D<float>& plane, float distance,
                             const std::vector<Workflow::SelectionRequest>& requests, int option);
    virtual void Pick(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                      UI::PickResults& result);
    virtual void Pick3D(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                        UI::PickResults& result, const std::vector<Workflow::SelectionRequest>& requests);
    virtual void PickOnSlice(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                             UI::PickResults& result, const Tools::Ray3D<float>& plane,
                             const std::vector<Workflow::SelectionRequest>& requests);
    virtual bool AcceptLandmarkHit(Workflow::SelectionContextSnapshot& snapshot, int32_t landmark,
                                   const std::vector<Workflow::SelectionRequest>& requests);
    virtual void RenderLandmarkDisc(LandmarkManager& manager, const Landmark3D& landmark,
                                    const LandmarkRenderParams& params, Tools::ColorRgba<float>& color, float size,
                                    const Tools::Ray3D<float>& plane, bool selectedPass,
                                    const Tools::Vector3D<float>& scale);

    // Display transforms.
    virtual void SetUseTransforms(bool use);
    virtual void DisableTransforms();
    virtual Tools::Ray2D<float>& GetTransformedRay2D(Tools::Ray2D<float>& out, int32_t landmark,
                                                     const Tools::Ray2D<float>& ray) const;
    virtual Tools::Vector2D<float>& GetTransformedPosition2D(Tools::Vector2D<float>& out, int32_t landmark,
                                                             const Tools::Ray2D<float>& ray) const;
    virtual Tools::Ray3D<float>& GetTransformedRay3D(Tools::Ray3D<float>& out, int32_t landmark,
                                                     const Tools::Ray3D<float>& ray) const;
    virtual Tools::Point3D<float>& GetTransformedPosition3D(Tools::Point3D<float>& out, int32_t landmark,
                                                            const Tools::Ray3D<float>& ray) const;
    virtual void SetTransform2D(int32_t landmark, const Math::Matrix3x3<float>& transform);
    virtual void SetTransform3D(int32_t landmark, const Math::Matrix4x4<float>& transform);
    virtual void ClearTransforms();

    // State colours and what is drawn and picked.
    virtual bool GetStateColor(const Landmark& landmark, Workflow::SelectionContextSnapshot& snapshot, int state,
                               Tools::ColorRgba<float>& color);
    virtual bool ShouldRenderPrimitive(const LandmarkPrimitive& primitive,
                                       Workflow::SelectionContextSnapshot& snapshot);
    virtual bool ShouldPickLandmark(const Landmark& landmark, Workflow::SelectionContextSnapshot& snapshot,
                                    bool onSlice);
    virtual Tools::Vector3D<float> GetLandmarkScale(Workflow::SelectionContextSnapshot& snapshot);

    // Hooks of the edit bracket.
    virtual void OnBeginEdit(const std::string& name, Workflow::SelectionContext* selection);
    virtual void OnEndEdit(Workflow::SelectionContext* selection);
    // Stops the deferred update and brings every primitive up to date at once.
    virtual void UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state);
    // Called once per registry operation, never from inside another call.
    virtual void OnChanged(int32_t landmark, int32_t primitive);
    virtual void BeginLandmarkRendering(RenderingCompanion* companion);
    virtual void EndLandmarkRendering();
    virtual void GetLandmarksNearPlane(std::vector<const Landmark3D*>& landmarks, const Tools::Ray3D<float>& plane,
                                       float distance) const;
    virtual void RegisterPrimitiveMarks(int32_t primitive);
    virtual void UnregisterPrimitiveMarks(int32_t primitive);
    // Queues the landmark's primitives, or the primitive, for the next batch, 10 ms from now.
    virtual void Process(int32_t landmark, int32_t primitive);
    // One batch: takes the pending sets out, updates what they name and announces the data items.
    virtual void ProcessPending(Workflow::SelectionContextState* state) = 0;

    // Landmark::IListener.
    void OnLandmarkMoved(int identifier) override;
    void OnLandmarkChanged(int identifier) override;
    // LandmarkPrimitive::IListener.
    void OnMarkAdded(int primitive, int landmark) override;
    void OnMarkRemoved(int primitive, int landmark) override;
    void OnPrimitiveChanged(int primitive) override;

    // Undo (the state before the edit) and redo (the state after it) of the edit bracket's records.
    Type::Result OnOperation(Workflow::SelectionContext* selection, int type,
                             const Workflow::OperationInformation& operation) override;
    // The deferred update, on the timer's thread.
    void OnTimer() override;

    void NotifyChanged(int32_t landmark, int32_t primitive);
    // Brackets nest; the outermost pair records the whole state before and after as one undo step, unless
    // nothing changed in between.
    void BeginEdit(const std::string& name, Workflow::SelectionContext* selection);
    void EndEdit(Workflow::SelectionContext* selection);
    // One bracket for the life of a scope, so that every way out of a user's edit closes it.
    class EditScope {
    public:
        EditScope(LandmarkManager& manager, const std::string& name, Workflow::SelectionContext* selection)
            : m_manager(manager), m_selection(selection)
        {
            m_manager.BeginEdit(name, m_selection);
        }
        ~EditScope() { m_manager.EndEdit(m_selection); }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        LandmarkManager& m_manager;
        Workflow::SelectionContext* m_selection;
    };
    int32_t GetEditNesting() const { return m_editNesting; }
    void EnableProcessing() { m_processingEnabled = true; }
    void DisableProcessing() { m_processingEnabled = false; }
    bool IsProcessingEnabled() const { return m_processingEnabled; }
    void UpdateAllPrimitives(Workflow::SelectionContextState* state) { UpdateAllPrimitivesImplementation(state); }
    bool IsUsingTransforms() const { return m_useTransforms; }
    int32_t GetNextPrimitiveIdentifier() const { return m_nextPrimitiveIdentifier; }
    // The next landmark and primitive identifiers given out are these again, each when nothing filed holds it or
    // one above it: what a withdrawn edit took is not used up.
    void GiveBackIdentifiers(int32_t nextLandmark, int32_t nextPrimitive);
    // The use counts of the primitives that announced the landmark; null when it has no entry.
    const std::map<int32_t, int32_t>* GetLandmarkUses(int32_t landmark) const;

    // The factor of a size step from 0 to 10, rising from 0.0625 to 3; 1 for any other step.
    static constexpr float SizeFactorOfStep(int step)
    {
        if (step < 0 || step > kLargestSizeStep)
            return 1.0f;
        const float s = float(step) / float(kLargestSizeStep);
        return 0.0625f * (1.0f - s) + 3.0f * s;
    }
    float GetLandmarkSize() const { return m_landmarkScale * m_sizeFactor; }
    float GetLandmarkRadius() const { return GetLandmarkSize() * 0.5f; }
    float GetSemiLandmarkRadius() const { return GetLandmarkRadius() * 0.75f; }
    float GetSemiLandmarkHalfRadius() const { return GetSemiLandmarkRadius() * 0.5f; }
    float GetLandmarkSizeFactor() const { return m_sizeFactor; }
    void SetLandmarkSize(float scale);
    // The scale becomes percent per cent of the median of the box's three extents.
    void SetLandmarkSizeFromBounds(const Tools::Box3D<float>& bounds, float percent);
    // The factor of the step selected in the size set; no selected step changes nothing.
    void UpdateLandmarkSizeFromSelection(Workflow::SelectionContextState& state);

    Type::Result CreateConnectionPoints();
    // The three selection sets of the landmarks in the selection context, under the given parents.
    static void CreateSelectionSets(Workflow::SelectionContext& selection,
                                    const std::set<Type::SelectionSet>& parents);
    static void CreateSelectionSets(Workflow::SelectionContext& selection, const Type::SelectionSet& parent);

protected:
    // The pending sets, taken out and left empty.
    void TakePending(std::set<int32_t>& landmarks, std::set<int32_t>& primitives, const char* who);
    // Disarms the timer without waiting for a batch under way, which may itself wait for the caller's lock.
    void DisarmUpdate();
    // One batch of the deferred update: the primitives of the pending landmarks and the pending primitives, each
    // once, get their 2-D or their 3-D values updated; then every data item is announced.
    void UpdatePendingPrimitives(Workflow::SelectionContextState* state, bool twoDimensional);
    // Disarms the deferred update and brings the 2-D or the 3-D values of every primitive up to date.
    void UpdateEveryPrimitive(Workflow::SelectionContextState* state, bool twoDimensional);
    // Each primitive in identifier order.
    template <typename Visit>
    void ForEachPrimitive(Visit visit)
    {
        for (auto& [identifier, primitive] : m_primitives)
            visit(*primitive);
    }

private:
    // Whether a filed primitive is the same as this one, either way round.
    bool FilesSamePrimitive(const LandmarkPrimitive& primitive) const;
    // Keeps OnChanged quiet for one registry operation.
    class QuietScope;

    void CopyFrom(const LandmarkManager& other);
    // The render params of one drawing call.
    LandmarkRenderParams MakeRenderParams(RenderingCompanion* companion,
                                          const std::vector<Workflow::SelectionRequest>& requests, int option);
    // The landmark and primitive passes of the 2-D or the 3-D view.
    void RenderView(RenderingCompanion* companion, const std::vector<Workflow::SelectionRequest>& requests,
                    int option, bool twoDimensional);
    void PickLandmarks(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                       UI::PickResults& result, const std::vector<const Landmark3D*>& landmarks,
                       const std::vector<Workflow::SelectionRequest>& requests, bool onSlice);
    // Tells the index of every landmark the filed primitive uses, as gained or as lost.
    void AnnounceMarks(int32_t primitive, bool added);
    void File(std::unique_ptr<LandmarkPrimitive> primitive);
    bool ReadPrimitive(Tools::IFile& file);
    void RecordEdit(Workflow::SelectionContext* selection, int32_t command);

    float m_landmarkScale = 1.0f;
    float m_sizeFactor = SizeFactorOfStep(kDefaultSizeStep);
    int32_t m_nextPrimitiveIdentifier = 1;
    // The identifier the next addition takes instead, 0 for none.
    int32_t m_claimedPrimitiveIdentifier = 0;
    std::map<int32_t, std::unique_ptr<LandmarkPrimitive>> m_primitives;
    std::map<int32_t, std::map<int32_t, int32_t>> m_landmarkIndex;
    bool m_useTransforms = false;
    std::map<int32_t, Math::Matrix3x3<float>> m_transforms2D;
    std::map<int32_t, Math::Matrix4x4<float>> m_transforms3D;
    Tools::Mutex m_pendingLock;
    std::map<int32_t, int32_t> m_pendingLandmarks;
    std::map<int32_t, int32_t> m_pendingPrimitives;
    int32_t m_notificationDepth = 0;
    int32_t m_editNesting = 0;
    std::atomic<bool> m_processingEnabled{true};
};

}  // namespace Tessarin::Corlune
