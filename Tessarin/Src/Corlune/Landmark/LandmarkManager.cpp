/*
 * Owns the primitives built on landmarks, keyed by identifier, and an index from each landmark to
 * the primitives that use it. Edits change both inside a QuietScope and send NotifyChanged once it
 * has closed. Moved landmarks and added primitives are also queued by Process, and a timer later
 * updates the primitives concerned. BeginEdit and EndEdit store the whole set before and after an
 * edit, and OnOperation reads it back for undo and redo. Code that files or removes a single
 * primitive must register or unregister its marks too, or the index goes stale.
 */
#include "Corlune/Landmark/LandmarkManager.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/BallPrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "GL/GLObjectDeletion.h"
#include "Corlune/Landmark/LinePrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/IFile.h"
#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/Trace.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/UpdateConsolidationManager.h"
#include "Zephrin/Script.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace Tessarin::Corlune {

namespace {

constexpr int kOwnTimerThread = 1;
constexpr int kSharedTimerThread = 0;
constexpr int kGLObjectReaders = 8;
// A stored primitive takes at least its class name's length and its own version.
constexpr int64_t kSmallestStoredPrimitive = 8;

}  // namespace

// Raises the notification depth for its scope; the operation sends its one NotifyChanged after the scope.
class LandmarkManager::QuietScope {
public:
    // A counter lets scopes nest. DeleteLandmark raises it to 1 and the RemovePrimitive it calls
    // to 2; when the inner scope closes the depth is still 1, so the inner NotifyChanged stays
    // silent.
    explicit QuietScope(LandmarkManager& manager) : m_manager(manager) { ++m_manager.m_notificationDepth; }
    ~QuietScope() { --m_manager.m_notificationDepth; }
    // A copied scope would lower the depth once more than it was raised.
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    LandmarkManager& m_manager;
};

LandmarkManager::LandmarkManager() : GL::IGLObject(kGLObjectReaders), Tools::Timer(kOwnTimerThread)
{
    CreateConnectionPoints();
    NotifyChanged(-1, -1);
}

// The Landmarks base starts empty and is filled by CopyFrom, so construction and assignment share
// one path for landmarks, primitives and index.
LandmarkManager::LandmarkManager(const LandmarkManager& other)
    : Landmarks(), Workflow::DataContext(other), LandmarkPrimitive::IListener(), GL::IGLObject(other),
      Tools::Timer(kSharedTimerThread)
{
    CreateConnectionPoints();
    NotifyChanged(-1, -1);
    CopyFrom(other);
}

LandmarkManager& LandmarkManager::operator=(const LandmarkManager& other)
{
    // Without this check CopyFrom would clear the very set it is about to copy.
    if (this == &other)
        return *this;
    Workflow::DataContext::operator=(other);
    CopyFrom(other);
    return *this;
}

LandmarkManager::~LandmarkManager()
{
    if (IsRunning())
        Stop();
    LandmarkManager::Clear();
}

// A destroying delete is entered before any destructor has run, so the timer is stopped while the
// object is still whole. The language runs no destructor by itself here; that is left to the call
// that receives the pointer.
void LandmarkManager::operator delete(LandmarkManager* manager, std::destroying_delete_t)
{
    // Unconditionally: a one-shot tick being delivered no longer counts as running, and the stop waits for it.
    manager->Stop();
    GL::CancelTransfersAndDelete(manager);
}

void LandmarkManager::CopyFrom(const LandmarkManager& other)
{
    {
        QuietScope quiet(*this);
        Clear();
        Landmarks::operator=(other);
        // Moves of the copied landmarks must reach this manager, as those of added and read ones do.
        std::vector<Landmark*> landmarks;
        GetLandmarks(landmarks, 0);
        for (Landmark* landmark : landmarks)
            landmark->SetListener(this);
        m_landmarkScale = other.m_landmarkScale;
        m_sizeFactor = other.m_sizeFactor;
        // Clear has put this counter back to 1, so the source's value has to be taken over after
        // it.
        m_nextPrimitiveIdentifier = other.m_nextPrimitiveIdentifier;
        for (const auto& [identifier, primitive] : other.m_primitives) {
            if (!primitive)
                continue;
            std::unique_ptr<LandmarkPrimitive> clone = primitive->Clone();
            if (!clone)
                continue;
            // The source's identifier is kept, gaps included, so a number that named a primitive
            // in the source names its clone here.
            clone->SetIdentifier(identifier);
            File(std::move(clone));
            // This must follow File: AnnounceMarks looks the primitive up by its identifier and
            // does nothing if it is not filed yet.
            RegisterPrimitiveMarks(identifier);
        }
    }
    NotifyChanged(-1, -1);
}

void LandmarkManager::File(std::unique_ptr<LandmarkPrimitive> primitive)
{
    // The identifier has to be set before filing, as it becomes the key. An entry already held
    // under the same key would be replaced and destroyed.
    const int32_t identifier = primitive->GetIdentifier();
    primitive->SetListener(this);
    m_primitives[identifier] = std::move(primitive);
}

// ---- Registry ----

void LandmarkManager::NotifyChanged(int32_t landmark, int32_t primitive)
{
    // Inside a scope the notice is dropped, not queued, so whoever opened the scope has to send
    // one after closing it.
    if (m_notificationDepth > 0)
        return;
    // The depth is raised around the hook as well, so changes made from within OnChanged do not
    // call it again.
    QuietScope quiet(*this);
    OnChanged(landmark, primitive);
}

void LandmarkManager::GiveBackIdentifiers(int32_t nextLandmark, int32_t nextPrimitive)
{
    Landmarks::GiveBackIdentifiers(nextLandmark);
    // The map is ordered, so its last key is the highest identifier filed. With 7 the highest, 8
    // is accepted as the next one, while 7 is refused because it would be handed out twice.
    if (nextPrimitive < 1 || (!m_primitives.empty() && m_primitives.rbegin()->first >= nextPrimitive))
        return;
    m_nextPrimitiveIdentifier = nextPrimitive;
}

void LandmarkManager::Clear()
{
    {
        QuietScope quiet(*this);
        m_nextPrimitiveIdentifier = 1;
        m_claimedPrimitiveIdentifier = 0;
        // Primitives and index are emptied together, without going through OnMarkRemoved, so no
        // use count is left for a primitive that is gone.
        m_primitives.clear();
        m_landmarkIndex.clear();
        Landmarks::Clear();
        // An emptied set counts as modified. Read, which starts with Clear, resets the flag after
        // it has gone through the content.
        SetOwnModified(true);
        m_useTransforms = false;
        SetChanged();
        ClearTransforms();
    }
    NotifyChanged(-1, -1);
}

bool LandmarkManager::DeleteLandmark(int32_t identifier)
{
    bool held = false;
    {
        QuietScope quiet(*this);
        held = Landmarks::DeleteLandmark(identifier);
        // The users are copied into a set of their own, because RemovePrimitive changes the index
        // entry they come from.
        std::set<int32_t> users;
        GetPrimitivesUsingLandmark(identifier, users);
        // Passing true makes this recursive. If a primitive uses landmarks 3 and 5 and 3 is
        // deleted, the primitive goes, and 5 goes with it unless another primitive still uses it.
        // The recursion ends because landmarks are only followed once their last user has been
        // unregistered.
        for (int32_t primitive : users)
            RemovePrimitive(primitive, true);
    }
    // The notice goes out even if the landmark was not held; the return value tells the two cases
    // apart.
    NotifyChanged(identifier, -1);
    UpdateAllListeners().IsTrue();
    return held;
}


void LandmarkManager::SetModified(bool modified)
{
    Landmarks::SetModified(modified);
    for (auto& [identifier, primitive] : m_primitives)
        primitive->SetModified(modified);
}

bool LandmarkManager::IsModified() const
{
    if (Landmarks::IsModified())
        return true;
    for (const auto& [identifier, primitive] : m_primitives)
        if (primitive->IsModified())
            return true;
    return false;
}

bool LandmarkManager::GetPrimitivesUsingLandmark(int32_t landmark, std::set<int32_t>& primitives) const
{
    primitives.clear();
    const auto found = m_landmarkIndex.find(landmark);
    if (found == m_landmarkIndex.end())
        return false;
    for (const auto& [primitive, count] : found->second)
        primitives.insert(primitive);
    // OnMarkRemoved can leave a landmark's entry in place with no primitives in it, so finding the
    // entry does not yet mean there are users.
    return !primitives.empty();
}

// Gives the use count per primitive, or null for a landmark that was never indexed. The pointer
// leads into the live index: later marks show through it, and Clear leaves it dangling.
const std::map<int32_t, int32_t>* LandmarkManager::GetLandmarkUses(int32_t landmark) const
{
    const auto found = m_landmarkIndex.find(landmark);
    return found == m_landmarkIndex.end() ? nullptr : &found->second;
}

void LandmarkManager::UpdatePrimitivesOfLandmark(int32_t landmark)
{
    std::set<int32_t> users;
    GetPrimitivesUsingLandmark(landmark, users);
    // Updates at once instead of through the timer. Looking up each primitive by number skips one
    // that was removed during an earlier turn of the loop.
    for (int32_t identifier : users)
        if (LandmarkPrimitive* primitive = GetPrimitive(identifier))
            primitive->OnLandmarkUpdated(landmark, *this);
    NotifyChanged(landmark, -1);
}

bool LandmarkManager::ClaimPrimitiveIdentifier(int32_t identifier)
{
    // The previous claim lapses first, so a refused identifier leaves no claim at all. INT_MAX is
    // refused because no next identifier could lie above it.
    m_claimedPrimitiveIdentifier = 0;
    if (identifier < 1 || identifier == INT_MAX || m_primitives.count(identifier) > 0)
        return false;
    m_claimedPrimitiveIdentifier = identifier;
    return true;
}

int32_t LandmarkManager::AddPrimitive(const LandmarkPrimitive& primitive)
{
    // A claim serves this addition only, refused or not.
    const int32_t claimed = std::exchange(m_claimedPrimitiveIdentifier, 0);
    std::unique_ptr<LandmarkPrimitive> clone = primitive.Clone();
    if (!clone)
        return -1;
    // A duplicate is turned away before an identifier is used up, so the numbering has no gap from
    // it.
    if (FilesSamePrimitive(*clone))
        return -1;
    // With the next identifier at 5, an unclaimed primitive gets 5 and the next becomes 6. A claim
    // of 9 moves the next to 10, and a claim of 2 leaves it at 5.
    const int32_t identifier = claimed > 0 ? claimed : m_nextPrimitiveIdentifier;
    {
        QuietScope quiet(*this);
        clone->SetIdentifier(identifier);
        // Every filed identifier stays below the next one.
        m_nextPrimitiveIdentifier =
            std::max(m_nextPrimitiveIdentifier, identifier < INT_MAX ? identifier + 1 : identifier);
        File(std::move(clone));
        RegisterPrimitiveMarks(identifier);
        SetOwnModified(true);
        SetChanged();
    }
    NotifyChanged(-1, identifier);
    // The update itself is left to the timer; this only queues the new primitive, so callers must
    // not expect its computed values on return.
    Process(-1, identifier);
    UpdateAllListeners().IsTrue();
    return identifier;
}

// Primitives are the same only when they share their landmarks, so a primitive that uses landmarks can match only
// those filed under one of them; the landmark index keeps opening a large project from comparing every pair.
bool LandmarkManager::FilesSamePrimitive(const LandmarkPrimitive& primitive) const
{
    // Both sides are asked, so the answer does not depend on which of the two primitives was filed
    // first.
    const auto same = [&primitive](const LandmarkPrimitive& filed) {
        return filed.IsSame(primitive) || primitive.IsSame(filed);
    };
    std::set<int32_t> landmarks;
    primitive.GetLandmarksInUse(landmarks);
    // Without landmarks the index offers no shortlist, so the primitive is compared with every
    // filed one.
    if (landmarks.empty())
        return std::any_of(m_primitives.begin(), m_primitives.end(),
                           [&same](const auto& entry) { return same(*entry.second); });
    for (int32_t landmark : landmarks) {
        const auto uses = m_landmarkIndex.find(landmark);
        if (uses == m_landmarkIndex.end())
            continue;
        // A filed primitive that shares two landmarks is compared twice; that costs a little time
        // but does not affect the result.
        for (const auto& [identifier, count] : uses->second) {
            const LandmarkPrimitive* filed = GetPrimitive(identifier);
            if (filed != nullptr && same(*filed))
                return true;
        }
    }
    return false;
}

// Null means an unknown identifier. The manager keeps ownership, and the pointer is good only
// until the primitive is removed or the set is cleared or read anew.
const LandmarkPrimitive* LandmarkManager::GetPrimitive(int32_t identifier) const
{
    const auto found = m_primitives.find(identifier);
    return found == m_primitives.end() ? nullptr : found->second.get();
}

LandmarkPrimitive* LandmarkManager::GetPrimitive(int32_t identifier)
{
    const auto found = m_primitives.find(identifier);
    return found == m_primitives.end() ? nullptr : found->second.get();
}

bool LandmarkManager::RemovePrimitive(int32_t identifier, bool deleteOrphanedLandmarks)
{
    const auto found = m_primitives.find(identifier);
    if (found == m_primitives.end())
        return false;
    {
        QuietScope quiet(*this);
        std::set<int32_t> landmarks;
        // The landmarks are noted and the marks taken back before the erase, because both steps
        // need the primitive itself.
        found->second->GetLandmarksInUse(landmarks);
        UnregisterPrimitiveMarks(identifier);
        m_primitives.erase(identifier);
        SetOwnModified(true);
        SetChanged();
        if (deleteOrphanedLandmarks) {
            for (int32_t landmark : landmarks) {
                const auto uses = m_landmarkIndex.find(landmark);
                // A missing entry and an empty one both mean that no primitive uses the landmark
                // any more. DeleteLandmark then finds no users, so it does not come back here for
                // this landmark.
                if (uses == m_landmarkIndex.end() || uses->second.empty())
                    DeleteLandmark(landmark);
            }
        }
    }
    NotifyChanged(-1, identifier);
    UpdateAllListeners().IsTrue();
    return true;
}

void LandmarkManager::GetPrimitiveIDs(std::vector<int32_t>& identifiers, bool leaveOutTemporary) const
{
    identifiers.clear();
    identifiers.reserve(m_primitives.size());
    for (const auto& [identifier, primitive] : m_primitives)
        if (!leaveOutTemporary || !primitive->IsTemporary())
            identifiers.push_back(identifier);
}

namespace {

bool OfClass(const LandmarkPrimitive& primitive, const Type::ClassID& classId)
{
    // A class ID without a name works as a wildcard that lets every primitive through.
    return classId.GetName().empty() || primitive.GetClassID() == classId;
}

}  // namespace

void LandmarkManager::GetPrimitivesOfClass(std::vector<const LandmarkPrimitive*>& primitives,
                                           const Type::ClassID& classId) const
{
    primitives.clear();
    primitives.reserve(m_primitives.size());
    for (const auto& [identifier, primitive] : m_primitives)
        if (OfClass(*primitive, classId))
            primitives.push_back(primitive.get());
}

void LandmarkManager::GetPrimitivesOfClass(std::vector<LandmarkPrimitive*>& primitives,
                                           const Type::ClassID& classId)
{
    primitives.clear();
    primitives.reserve(m_primitives.size());
    for (auto& [identifier, primitive] : m_primitives)
        if (OfClass(*primitive, classId))
            primitives.push_back(primitive.get());
}

void LandmarkManager::GetPrimitiveIDsOfClass(std::vector<int32_t>& identifiers, const Type::ClassID& classId) const
{
    identifiers.clear();
    identifiers.reserve(m_primitives.size());
    for (const auto& [identifier, primitive] : m_primitives)
        if (OfClass(*primitive, classId))
            identifiers.push_back(identifier);
}

std::unique_ptr<LandmarkPrimitive> LandmarkManager::CreatePrimitive(const Type::ClassID& classId)
{
    // A new primitive class needs a branch here; otherwise null is returned and ReadPrimitive
    // rejects any stored set that contains one.
    if (classId == ClassID_SinglePointPrimitive())
        return std::make_unique<SinglePointPrimitive>();
    if (classId == ClassID_BallPrimitive())
        return std::make_unique<BallPrimitive>();
    if (classId == ClassID_LinePrimitive())
        return std::make_unique<LinePrimitive>();
    if (classId == ClassID_LengthPrimitive())
        return std::make_unique<LengthPrimitive>();
    if (classId == ClassID_AnglePrimitive())
        return std::make_unique<AnglePrimitive>();
    if (classId == ClassID_PlanePrimitive())
        return std::make_unique<PlanePrimitive>();
    return nullptr;
}

void LandmarkManager::AnnounceMarks(int32_t primitive, bool added)
{
    const LandmarkPrimitive* filed = GetPrimitive(primitive);
    if (filed == nullptr)
        return;
    {
        QuietScope quiet(*this);
        std::set<int32_t> landmarks;
        // The set holds a landmark once even if the primitive uses it twice, so registering adds
        // one to its count and unregistering takes one away.
        filed->GetLandmarksInUse(landmarks);
        for (int32_t landmark : landmarks) {
            // Naming the class bypasses virtual dispatch, so the handlers below run here and not a
            // derived class's version of them.
            if (added)
                LandmarkManager::OnMarkAdded(primitive, landmark);
            else
                LandmarkManager::OnMarkRemoved(primitive, landmark);
        }
    }
    NotifyChanged(-1, primitive);
}

void LandmarkManager::RegisterPrimitiveMarks(int32_t primitive)
{
    AnnounceMarks(primitive, true);
}

void LandmarkManager::UnregisterPrimitiveMarks(int32_t primitive)
{
    AnnounceMarks(primitive, false);
}

// ---- Notifications ----

void LandmarkManager::OnMarkAdded(int primitive, int landmark)
{
    SetChanged();
    // Missing entries are created with a count of 0, so the first mark makes it 1.
    ++m_landmarkIndex[landmark][primitive];
    NotifyChanged(landmark, primitive);
}

void LandmarkManager::OnMarkRemoved(int primitive, int landmark)
{
    const auto entry = m_landmarkIndex.find(landmark);
    // A mark that was never counted is ignored, with no notice and no update.
    if (entry == m_landmarkIndex.end())
        return;
    const auto count = entry->second.find(primitive);
    if (count == entry->second.end())
        return;
    // With a count of 2 the primitive stays indexed at 1 after one removal and drops out at the
    // next.
    if (--count->second <= 0)
        entry->second.erase(count);
    SetChanged();
    NotifyChanged(landmark, primitive);
    // A primitive that lost a landmark needs a new update. If it is being removed altogether, the
    // batch finds nothing under its number and skips it.
    Process(-1, primitive);
}

// Only notes the change, which EndEdit later asks about; nothing is announced or queued, unlike
// for a moved landmark.
void LandmarkManager::OnPrimitiveChanged(int)
{
    SetChanged();
}

void LandmarkManager::OnLandmarkChanged(int)
{
    SetChanged();
}

void LandmarkManager::OnLandmarkMoved(int identifier)
{
    SetChanged();
    NotifyChanged(identifier, -1);
    // The landmark is queued, not its primitives: who uses it is looked up when the batch runs, so
    // marks added in the meantime count too.
    Process(identifier, -1);
}

void LandmarkManager::OnChanged(int32_t, int32_t) {}

// ---- Edit bracket ----

void LandmarkManager::RecordEdit(Workflow::SelectionContext* selection, int32_t command)
{
    Zephrin::Script* script = GetScript();
    Workflow::OperationInformation record;
    record.SetClassID(ClassID_LandmarkManager());
    record.SetCommandID(command);
    record.SetFlags(Workflow::OperationInformation::kRecorderFlags);
    if (selection != nullptr) {
        selection->Snapshot(record.GetFirstSnapshot());
        selection->Snapshot(record.GetSecondSnapshot());
    }
    // Writing can clear modified flags, as it does for a 3D landmark. The state is noted first and
    // restored afterwards, because a record for undo is not a save.
    const bool wasModified = IsModified();
    // The state before an edit goes to the undo side, the state after it to the do side.
    Workflow::OperationInformation::Side side = record.GetSide(command == kAfterEdit ? 1 : 0);
    // Passing false keeps temporary primitives in the record, so undo and redo bring them back as
    // well.
    Write(side.stream, false);
    if (wasModified)
        SetModified(true);
    if (script != nullptr)
        script->AddOperation(record);
}

void LandmarkManager::BeginEdit(const std::string& name, Workflow::SelectionContext* selection)
{
    // Brackets nest, and only the outermost one opens an action and records the state. Inner ones
    // just raise the counter and run the hook.
    if (m_editNesting++ == 0) {
        if (Zephrin::Script* script = GetScript())
            script->BeginAction(name);
        RecordEdit(selection, kBeforeEdit);
        // Resetting here makes EndEdit judge only what changed inside the bracket.
        ResetChanged();
    }
    OnBeginEdit(name, selection);
}

void LandmarkManager::EndEdit(Workflow::SelectionContext* selection)
{
    // An end without a matching begin is ignored, so the counter does not go below zero.
    if (m_editNesting < 1)
        return;
    // The hook runs before the final state is recorded, so whatever it changes is still part of
    // the redo record.
    OnEndEdit(selection);
    if (--m_editNesting > 0)
        return;
    RecordEdit(selection, kAfterEdit);
    Zephrin::Script* script = GetScript();
    if (script == nullptr)
        return;
    // An edit that changed nothing drops its own records only: an action it runs inside keeps the others'.
    if (!IsChanged())
        script->AbortStep();
    script->EndAction();
}

void LandmarkManager::OnBeginEdit(const std::string&, Workflow::SelectionContext*) {}

void LandmarkManager::OnEndEdit(Workflow::SelectionContext*) {}

Type::Result LandmarkManager::OnOperation(Workflow::SelectionContext*, int type,
                                          const Workflow::OperationInformation& operation)
{
    if (!(operation.GetClassID() == ClassID_LandmarkManager()))
        return Type::False();
    // An edit leaves two records. Undo acts on the one made before it and redo on the one made
    // after it; the other is passed over but still answered with True.
    const bool redo = Workflow::OperationInformation::IsDoType(type) && operation.GetCommandID() == kAfterEdit;
    const bool undo = Workflow::OperationInformation::IsUndoType(type) && operation.GetCommandID() == kBeforeEdit;
    if (redo || undo) {
        // The record's streams are read in place; the script rewinds them before every replay.
        auto& record = const_cast<Workflow::OperationInformation&>(operation);
        Workflow::OperationInformation::Side side = record.GetSide(redo ? 1 : 0);
        Read(side.stream);
        // Reading files what it reads as saved; a replayed step leaves the set other than the project file holds.
        SetModified(true);
        // The snapshot comes from the same side as the stream, so the restored primitives are
        // updated against the selection recorded with them.
        UpdateAllPrimitives(&side.snapshot);
        UpdateAllListeners().IsTrue();
    }
    return Type::True();
}

Type::Result LandmarkManager::CreateConnectionPoints()
{
    Type::Result result = CreateConnectionPoint(Datum_LandmarkManager::Landmark());
    if (result.IsTrue())
        result = CreateConnectionPoint(Datum_LandmarkManager::LandmarkPrimitive());
    return result;
}

void LandmarkManager::CreateSelectionSets(Workflow::SelectionContext& selection,
                                          const std::set<Type::SelectionSet>& parents)
{
    selection.CreateSelectionSet(SelectionSet_LandmarkManager::Landmark(), true, parents, -1, true, true).IsTrue();
    selection.CreateSelectionSet(SelectionSet_LandmarkManager::LandmarkPrimitive(), true, parents, -1, true, true)
        .IsTrue();
    selection
        .CreateSelectionSet(SelectionSet_LandmarkManager::LandmarkSize(), true, parents, kDefaultSizeStep, true, true)
        .IsTrue();
}

void LandmarkManager::CreateSelectionSets(Workflow::SelectionContext& selection, const Type::SelectionSet& parent)
{
    CreateSelectionSets(selection, std::set<Type::SelectionSet>{parent});
}

// ---- Deferred updates ----

void LandmarkManager::Process(int32_t landmark, int32_t primitive)
{
    if (!m_processingEnabled)
        return;
    {
        // Keys collapse repeats: a landmark that moves ten times before the tick is one entry and
        // is handled once.
        Tools::MutexLock lock(&m_pendingLock, "LandmarkManager::Process");
        if (landmark != -1)
            m_pendingLandmarks[landmark] = landmark;
        if (primitive != -1)
            m_pendingPrimitives[primitive] = primitive;
    }
    // The timer is started after the lock is released, so a tick that calls TakePending does not
    // have to wait for this call.
    Start(kUpdateDelay, false);
}

void LandmarkManager::TakePending(std::set<int32_t>& landmarks, std::set<int32_t>& primitives, const char* who)
{
    landmarks.clear();
    primitives.clear();
    // Copying and clearing under one lock means an identifier queued meanwhile lands either in
    // this batch or in the next, and is not lost between them.
    Tools::MutexLock lock(&m_pendingLock, who);
    for (const auto& [key, value] : m_pendingLandmarks)
        landmarks.insert(key);
    for (const auto& [key, value] : m_pendingPrimitives)
        primitives.insert(key);
    m_pendingLandmarks.clear();
    m_pendingPrimitives.clear();
}

// Only the timer is disarmed; identifiers already pending stay queued.
void LandmarkManager::DisarmUpdate()
{
    Disarm();
}

void LandmarkManager::UpdatePendingPrimitives(Workflow::SelectionContextState* state, bool twoDimensional)
{
    std::set<int32_t> landmarks;
    std::set<int32_t> primitives;
    TakePending(landmarks, primitives, "LandmarkManager::OnTimer");
    // Moved landmarks are widened to their users in the same set. If landmark 4 is used by
    // primitives 1 and 2, and 2 is queued already, the batch is 1 and 2, each updated once.
    for (int32_t landmark : landmarks) {
        std::set<int32_t> users;
        GetPrimitivesUsingLandmark(landmark, users);
        primitives.insert(users.begin(), users.end());
    }
    for (int32_t identifier : primitives) {
        LandmarkPrimitive* primitive = GetPrimitive(identifier);
        // The primitive may have been removed between being queued and this batch.
        if (primitive == nullptr)
            continue;
        if (twoDimensional)
            primitive->Update2D(*this, state);
        else
            primitive->Update3D(*this, state);
    }
    UpdateAllListeners().IsTrue();
}

void LandmarkManager::UpdateEveryPrimitive(Workflow::SelectionContextState* state, bool twoDimensional)
{
    DisarmUpdate();
    for (auto& [identifier, primitive] : m_primitives) {
        if (twoDimensional)
            primitive->Update2D(*this, state);
        else
            primitive->Update3D(*this, state);
    }
    UpdateAllListeners().IsTrue();
}

void LandmarkManager::OnTimer()
{
    // Locals are destroyed in reverse order, so the reader lock is released before the
    // consolidation object ends.
    Workflow::UpdateConsolidationManager consolidation(this);
    Tools::ReaderLock lock(this, "LandmarkManager::OnTimer()");
    // A tick has no selection state to offer, hence the null. The 2D and 3D managers each supply
    // their own ProcessPending to choose the kind of update.
    ProcessPending(nullptr);
}

void LandmarkManager::UpdateAllPrimitivesImplementation(Workflow::SelectionContextState* state)
{
    // A batch under way may be waiting for the lock the caller holds: only disarm. What it still finds pending
    // it updates once the lock is free.
    DisarmUpdate();
    // This version updates both the 2D and the 3D side of each primitive; the 2D and 3D managers
    // go through UpdateEveryPrimitive for one side only.
    for (auto& [identifier, primitive] : m_primitives) {
        primitive->Update2D(*this, state);
        primitive->Update3D(*this, state);
    }
    UpdateAllListeners().IsTrue();
}

// ---- Transforms ----

void LandmarkManager::SetUseTransforms(bool use)
{
    // The stored matrices are kept when use is turned off, so turning it on again applies them as
    // before.
    m_useTransforms = use;
}

void LandmarkManager::DisableTransforms()
{
    SetUseTransforms(false);
}

namespace {

Tools::Vector2D<float> ApplyHomography(const Math::Matrix3x3<float>& h, const Tools::Vector2D<float>& p)
{
    // The perspective divisor. With a bottom row of 0 0 1 it is 1 and the mapping is affine: a
    // scale of 2 takes (3, 4) to (6, 8). A bottom row of 0 0 2 halves that back to (3, 4).
    const float w = h.GetValue(2, 0) * p.x + h.GetValue(2, 1) * p.y + h.GetValue(2, 2);
    return Tools::Vector2D<float>((h.GetValue(0, 0) * p.x + h.GetValue(0, 1) * p.y + h.GetValue(0, 2)) / w,
                                  (h.GetValue(1, 0) * p.x + h.GetValue(1, 1) * p.y + h.GetValue(1, 2)) / w);
}

template <typename Map>
const typename Map::mapped_type* FindTransform(bool use, const Map& transforms, int32_t landmark)
{
    // Null stands both for transforms switched off and for a landmark without one; callers then
    // pass the input through unchanged.
    if (!use)
        return nullptr;
    const auto found = transforms.find(landmark);
    return found == transforms.end() ? nullptr : &found->second;
}

}  // namespace

Tools::Ray2D<float>& LandmarkManager::GetTransformedRay2D(Tools::Ray2D<float>& out, int32_t landmark,
                                                          const Tools::Ray2D<float>& ray) const
{
    const Math::Matrix3x3<float>* h = FindTransform(m_useTransforms, m_transforms2D, landmark);
    if (h == nullptr) {
        out = ray;
        return out;
    }
    const Tools::Vector2D<float> origin = ApplyHomography(*h, ray.origin);
    // A homography maps points, not directions, so the tip is mapped too and the direction is the
    // difference. Under a scale of 2, origin (1, 1) with direction (1, 0) gives points (2, 2) and
    // (4, 2), so the direction becomes (2, 0).
    const Tools::Vector2D<float> tip = ApplyHomography(*h, ray.origin + ray.direction);
    // The output is written last, so it may be the same object as the input ray.
    out = Tools::Ray2D<float>(origin, tip - origin);
    return out;
}

Tools::Vector2D<float>& LandmarkManager::GetTransformedPosition2D(Tools::Vector2D<float>& out, int32_t landmark,
                                                                  const Tools::Ray2D<float>& ray) const
{
    const Math::Matrix3x3<float>* h = FindTransform(m_useTransforms, m_transforms2D, landmark);
    out = h == nullptr ? ray.origin : ApplyHomography(*h, ray.origin);
    return out;
}

Tools::Ray3D<float>& LandmarkManager::GetTransformedRay3D(Tools::Ray3D<float>& out, int32_t landmark,
                                                          const Tools::Ray3D<float>& ray) const
{
    const Math::Matrix4x4<float>* m = FindTransform(m_useTransforms, m_transforms3D, landmark);
    out = m == nullptr ? ray : m->TransformRay(ray);
    return out;
}

Tools::Point3D<float>& LandmarkManager::GetTransformedPosition3D(Tools::Point3D<float>& out, int32_t landmark,
                                                                 const Tools::Ray3D<float>& ray) const
{
    const Math::Matrix4x4<float>* m = FindTransform(m_useTransforms, m_transforms3D, landmark);
    out = m == nullptr ? ray.origin : m->TransformPoint(ray.origin);
    return out;
}

void LandmarkManager::SetTransform2D(int32_t landmark, const Math::Matrix3x3<float>& transform)
{
    // Replaces an earlier matrix for the landmark, and has no effect until transforms are switched
    // on.
    m_transforms2D[landmark] = transform;
}

void LandmarkManager::SetTransform3D(int32_t landmark, const Math::Matrix4x4<float>& transform)
{
    m_transforms3D[landmark] = transform;
}

void LandmarkManager::ClearTransforms()
{
    m_transforms2D.clear();
    m_transforms3D.clear();
}

// ---- Stored form ----

bool LandmarkManager::Write(Tools::IFile& file, bool leaveOutTemporary)
{
    // The list is collected first because the count is stored ahead of the primitives and has to
    // match what follows when temporary ones are left out.
    std::vector<LandmarkPrimitive*> written;
    written.reserve(m_primitives.size());
    for (auto& [identifier, primitive] : m_primitives)
        if (!leaveOutTemporary || !primitive->IsTemporary())
            written.push_back(primitive.get());
    int32_t object = 0;
    file.BeginObject("Corlune::LandmarkManagerBase", &object);
    bool ok = file.WriteInt(kVersion, "Corlune::LandmarkManagerBase::VERSION") &&
              Landmarks::Write(file, leaveOutTemporary) &&
              file.WriteInt(int32_t(written.size()), "Number of primitives");
    int32_t loop = 0;
    file.BeginLoop("Primitives", 0, &loop);
    for (size_t i = 0; i < written.size(); ++i) {
        int32_t item = 0;
        // Items are opened and closed even after a failure, while the writes inside are skipped,
        // so the begin and end calls stay paired.
        file.BeginLoopItem(int32_t(i), &item);
        // The class name goes ahead of the primitive's own data, because ReadPrimitive needs it to
        // create the right object before it can read on.
        ok = ok && file.WriteString(written[i]->GetClassID().GetName(), "Primitive class ID") &&
             written[i]->Write(file);
        file.EndLoopItem(item);
    }
    file.EndLoop(loop);
    file.EndObject(object);
    // A save that did not get everything out keeps the set marked as unsaved.
    if (!ok)
        SetOwnModified(true);
    return ok;
}

bool LandmarkManager::ReadPrimitive(Tools::IFile& file)
{
    std::string name;
    if (!file.ReadString(name, kMaximumClassNameLength))
        return false;
    std::unique_ptr<LandmarkPrimitive> primitive = CreatePrimitive(Type::ClassID(name, __FILE__, __LINE__));
    if (!primitive) {
        Tools::Trace("LandmarkManager::Read() Could not allocate landmark primitive class [%s].\r\n", name.c_str());
        return false;
    }
    if (!primitive->Read(file))
        return false;
    // A negative or repeated identifier would lose or overwrite a filed primitive; INT_MAX leaves no next one.
    const int32_t identifier = primitive->GetIdentifier();
    if (identifier < 0 || identifier == INT_MAX || m_primitives.count(identifier) > 0)
        return false;
    // While reading, the counter holds the highest identifier met so far, not the next free one;
    // Read adds the missing step at the end.
    if (identifier > m_nextPrimitiveIdentifier)
        m_nextPrimitiveIdentifier = identifier;
    File(std::move(primitive));
    RegisterPrimitiveMarks(identifier);
    return true;
}

bool LandmarkManager::Read(Tools::IFile& file)
{
    bool ok = false;
    {
        QuietScope quiet(*this);
        // The former content is gone from here on, even if the version or a later part turns out
        // to be unreadable.
        Clear();
        int32_t version = 0;
        if (!file.ReadInt(version) || version > kVersion) {
            ok = false;
        } else {
            int32_t count = 0;
            ok = Landmarks::Read(file) && file.ReadInt(count);
            const int64_t left = int64_t(file.GetLength()) - file.Tell();
            // The count is checked against the bytes left before the loop trusts it: 100 bytes
            // allow 12 primitives, which need at least 96, but not 13, which need 104. The product
            // is formed in 64 bits, so a huge count cannot overflow it.
            ok = ok && count >= 0 && int64_t(count) * kSmallestStoredPrimitive <= left;
            // Reading stops at the first primitive that fails; those before it stay filed.
            for (int32_t i = 0; ok && i < count; ++i)
                ok = ReadPrimitive(file);
            // Turns the highest identifier read into the next free one: after primitives 2 and 7
            // it goes from 7 to 8.
            if (m_nextPrimitiveIdentifier < INT_MAX)
                ++m_nextPrimitiveIdentifier;
            SetOwnModified(false);
            SetChanged();
        }
    }
    NotifyChanged(-1, -1);
    return ok;
}

}  // namespace Tessarin::Corlune
