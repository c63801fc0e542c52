/*
 * Keeps one avatar record per scan, holding a frame, a step and the owning source, and serves the
 * selected scan's slicing planes from it. SetSource stores the source and has RefreshAvatars build
 * the map from the source's points. Later reads copy a record out under the reader lock, and
 * OnSetInternal changes one under the writer lock. UseTransform leaves an inverse matrix for the
 * calling thread, which OnGetInternal applies until that thread calls ClearTransform. The map lock
 * and the transform mutex are never held together.
 */
#include "MultiSlicingBehavior.h"

#include "OrbelleSource.h"

#include "Tools/MutexLock.h"
#include "Tools/ReaderLock.h"
#include "Tools/ThreadIdentity.h"
#include "Tools/WriterLock.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;

namespace {

// A stored value changes only when one of its components moves further than the library's float tolerance.
constexpr float kAvatarChangeTolerance = 0.00001f;

// The given value is measured against the stored one, not the last one given, so tiny moves add up
// until they pass the tolerance. Against a stored 1.0, 1.000005 is ignored and 1.1 is taken.
bool AvatarValueDiffers(const Point3D<float>& given, const Point3D<float>& stored)
{
    return std::fabs(given.x - stored.x) > kAvatarChangeTolerance ||
           std::fabs(given.y - stored.y) > kAvatarChangeTolerance ||
           std::fabs(given.z - stored.z) > kAvatarChangeTolerance;
}

// Stores the given value when it differs, answering the flag then and 0 otherwise.
int32_t StoreAvatarValue(const Point3D<float>* given, Point3D<float>& stored, int32_t flag)
{
    // A null pointer means the caller leaves this value as it is.
    if (given == nullptr || !AvatarValueDiffers(*given, stored))
        return 0;
    stored = *given;
    return flag;
}

}  // namespace

MultiSlicingBehavior::MultiSlicingBehavior() = default;

MultiSlicingBehavior::~MultiSlicingBehavior()
{
    Tessarin::Tools::WriterLock lock(&m_avatars, "MultiSlicingBehavior::~MultiSlicingBehavior()");
    for (auto& [id, record] : m_avatars)
        record.reset();
}

Tessarin::Type::BaseID& MultiSlicingBehavior::GetClassID(Tessarin::Type::BaseID& out)
{
    out = ClassID_MultiSlicingBehavior();
    return out;
}

bool MultiSlicingBehavior::IsEnabled()
{
    bool shown = false;
    for (int32_t plane = 0; plane < 3; ++plane) {
        WindowBehavior2D* behavior = GetWindowBehavior(plane);
        if (behavior != nullptr && behavior->IsAnyWindowShown())
            shown = true;
    }
    // One shown window among the three planes is enough, but the base class must agree too.
    return shown && Behavior::IsEnabled();
}

Tessarin::GL::ISlicing3D* MultiSlicingBehavior::GetActiveVolume()
{
    AvatarData data;
    GetSelectedActiveData(data);
    return data.owner;
}

void MultiSlicingBehavior::SetSource(OrbelleSource* source)
{
    // Without an owner the source is not even stored.
    if (GetOwner() == nullptr)
        return;
    m_source.store(source);
    RefreshAvatars();
}

void MultiSlicingBehavior::RefreshAvatars()
{
    // The pointer is loaded once, so a DetachAvatars on another thread cannot turn it null between
    // the test and the use.
    OrbelleSource* source = m_source.load();
    Tessarin::Workflow::SelectionContext* owner = GetOwner();
    if (source == nullptr || owner == nullptr)
        return;
    // A busy source leaves the list empty, and every record goes.
    OrbelleSource::AvatarPoints points;
    source->GetAvatarData(*owner, points);
    AvatarMap previous;
    {
        Tessarin::Tools::WriterLock lock(&m_avatars, "MultiSlicingBehavior::RefreshAvatars()");
        // Records are moved back one by one, so a scan that stays keeps the planes where they were
        // put. With records for scans 1 and 2 and points for 2 and 3, scan 2 keeps its frame, 3
        // starts at its point and 1 is dropped.
        previous.swap(m_avatars);
        for (const auto& [scanId, point] : points) {
            auto kept = previous.find(scanId);
            // A record emptied by DetachAvatars counts as absent and is built anew.
            if (kept != previous.end() && kept->second != nullptr) {
                m_avatars[scanId] = std::move(kept->second);
                previous.erase(kept);
                continue;
            }
            auto record = std::make_unique<AvatarData>();
            record->owner = source;
            record->frame.origin = point;
            m_avatars[scanId] = std::move(record);
        }
    }
    // The dropped records are destroyed after the map has been released.
    previous.clear();
    UpdateSliceCount();
    UpdateListeners(Datum_ISliceAvatar3D::AvatarPoint()).IsTrue();
    UpdateListeners(Datum_ISliceAvatar3D::AvatarFrame()).IsTrue();
}

void MultiSlicingBehavior::DetachAvatars()
{
    {
        Tessarin::Tools::WriterLock lock(&m_avatars, "MultiSlicingBehavior::DetachAvatars()");
        m_source.store(nullptr);
        // The keys stay with empty records, which GetAvatarData answers with null just as for an
        // unknown scan.
        for (auto& [id, record] : m_avatars)
            record.reset();
    }
    UpdateSliceCount();
}

bool MultiSlicingBehavior::HasActiveData()
{
    AvatarData data;
    return GetSelectedActiveData(data);
}

bool MultiSlicingBehavior::GetSelectedActiveData(AvatarData& data)
{
    Tessarin::Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || m_source.load() == nullptr)
        return false;
    return GetActiveData(OrbelleSource::GetSelectedScanId(*owner), data);
}

bool MultiSlicingBehavior::GetActiveData(int scanId, AvatarData& data)
{
    Tessarin::Tools::ReaderLock lock(&m_avatars, "MultiSlicingBehavior::GetActiveData");
    const AvatarData* record = GetAvatarData(scanId);
    if (record == nullptr)
        return false;
    // The record is copied out, so the caller holds no pointer into the map once the lock is gone.
    data = *record;
    return true;
}

// Takes no lock itself: the caller must hold the map's lock for as long as it uses the pointer.
// The lookup never inserts, so a reader lock is enough for it.
MultiSlicingBehavior::AvatarData* MultiSlicingBehavior::GetAvatarData(int scanId)
{
    auto found = m_avatars.find(scanId);
    return found == m_avatars.end() ? nullptr : found->second.get();
}

void MultiSlicingBehavior::UseTransform(const Tessarin::Math::Matrix4x4<float>& transform)
{
    Tessarin::Math::Matrix4x4<float> inverse = transform;
    // A transform without an inverse carries nothing: the frame is read as stored.
    const bool invertible = inverse.Invert();
    // The inversion is done before the mutex is taken. Entries are kept per thread, so one view's
    // transform does not affect a read on another thread.
    Tessarin::Tools::MutexLock lock(&m_transformMutex, "UseTransform");
    if (invertible)
        m_inverseTransforms.insert_or_assign(Tessarin::Tools::GetCurrentThreadID(), inverse);
    else
        m_inverseTransforms.erase(Tessarin::Tools::GetCurrentThreadID());
}

void MultiSlicingBehavior::ClearTransform()
{
    Tessarin::Tools::MutexLock lock(&m_transformMutex, "ClearTransform");
    m_inverseTransforms.erase(Tessarin::Tools::GetCurrentThreadID());
}

int32_t MultiSlicingBehavior::OnSetInternal(const Point3D<float>* origin, const Point3D<float>* xAxis,
                                            const Point3D<float>* yAxis, const Point3D<float>* zAxis,
                                            const Point3D<float>* step)
{
    Tessarin::Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return 0;
    const int scanId = OrbelleSource::GetSelectedScanId(*owner);
    int32_t flags = 0;
    {
        // The record is changed here, so the map is taken for writing: two threads moving the planes at once
        // would otherwise write one record together.
        Tessarin::Tools::WriterLock lock(&m_avatars, "MultiSlicingBehavior::OnSetInternal");
        AvatarData* record = GetAvatarData(scanId);
        if (record == nullptr)
            return 0;
        // The three axes share one flag, so a caller learns that the axes changed but not which
        // one.
        flags |= StoreAvatarValue(origin, record->frame.origin, OriginChanged);
        flags |= StoreAvatarValue(xAxis, record->frame.xAxis, AxesChanged);
        flags |= StoreAvatarValue(yAxis, record->frame.yAxis, AxesChanged);
        flags |= StoreAvatarValue(zAxis, record->frame.zAxis, AxesChanged);
        flags |= StoreAvatarValue(step, record->step, SpacingChanged);
    }
    // The base class is called after the map is released, and its flags are joined with those
    // found here.
    return ISlicingAvatarBehavior::OnSetInternal(origin, xAxis, yAxis, zAxis, step) | flags;
}

bool MultiSlicingBehavior::OnGetInternal(Frame3D<float>& frame, Point3D<float>& step)
{
    AvatarData data;
    if (!GetSelectedActiveData(data))
        return false;
    frame = data.frame;
    step = data.step;
    Tessarin::Math::Matrix4x4<float> inverse;
    {
        Tessarin::Tools::MutexLock lock(&m_transformMutex, "OnGetInternal");
        auto found = m_inverseTransforms.find(Tessarin::Tools::GetCurrentThreadID());
        // Without a transform for this thread the stored frame is the answer.
        if (found == m_inverseTransforms.end())
            return true;
        inverse = found->second;
    }
    // The axes are carried as the points one axis away from the origin, and not normalised.
    const Point3D<float> origin = inverse.TransformPoint(data.frame.origin);
    frame.origin = origin;
    // Subtracting the carried origin cancels the translation. If the inverse halves and then
    // shifts by 10 along x, origin 0 goes to 10 and point 1 to 10.5, leaving an axis of 0.5. The
    // step is returned as stored.
    frame.xAxis = inverse.TransformPoint(data.frame.origin + data.frame.xAxis) - origin;
    frame.yAxis = inverse.TransformPoint(data.frame.origin + data.frame.yAxis) - origin;
    frame.zAxis = inverse.TransformPoint(data.frame.origin + data.frame.zAxis) - origin;
    return true;
}
