#pragma once

#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/Frame3D.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Mutex.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Vector3D.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class OrbelleSource;

// The slice planes of the main screen, kept per open scan: one record of frame and step for every scan of the
// data source, and every answer given from the record of the scan selected in the main workflow, so that
// switching scans brings back that scan's planes. Dragging, drawing and picking the planes are the library's
// slicing-avatar behaviour; this class only chooses whose frame they work on.
class MultiSlicingBehavior : public Tessarin::Medical::ISlicingAvatarBehavior {
public:
    // One scan's slice planes: the volume they cut (always the data source), the frame whose origin is where the
    // three planes cross and whose axes are their directions, and the step of the planes along the axes.
    struct AvatarData {
        Tessarin::GL::ISlicing3D* owner = nullptr;
        Tessarin::Tools::Frame3D<float> frame;
        Tessarin::Tools::Vector3D<float> step{1.0f, 1.0f, 1.0f};
    };

    MultiSlicingBehavior();
    ~MultiSlicingBehavior() override;

    Tessarin::Type::BaseID& GetClassID(Tessarin::Type::BaseID& out) override;
    // Only while the behaviour is enabled and at least one slice view is shown.
    bool IsEnabled() override;
    // The volume of the selected scan's record; null without one.
    Tessarin::GL::ISlicing3D* GetActiveVolume() override;

    // Stores the source and refreshes, once the behaviour has joined a workflow; before that nothing is stored.
    virtual void SetSource(OrbelleSource* source);
    // Brings the records in line with the source's open scans: a record that exists keeps its frame and step, a
    // new scan's record starts at its default point, the records of scans no longer open are deleted. Then the
    // slice counts are redone and the avatar's point and frame announced.
    virtual void RefreshAvatars();
    // Forgets the source and deletes every record (the ids stay known, without a record).
    virtual void DetachAvatars();
    virtual bool HasActiveData();
    // A copy of the selected scan's record; false, the record untouched, without a workflow, a source or one.
    virtual bool GetSelectedActiveData(AvatarData& data);
    // A copy of the scan's record; false, the record untouched, when it has none.
    virtual bool GetActiveData(int scanId, AvatarData& data);

    // While a transform is in force (from UseTransform to ClearTransform, which the same thread calls), that
    // thread's frame reads give the frame carried back through the transform's inverse; the other threads read the
    // stored frame meanwhile, without waiting. The fused slice drawing brackets the fused scan with the two, so that
    // the atlas's planes cut the fused scan in its own space. That drawing takes the scan's lock, which a thread
    // moving the planes may hold for writing while it reads the frame: nothing is held across it.
    void UseTransform(const Tessarin::Math::Matrix4x4<float>& transform);
    void ClearTransform();

    // Stores into the selected scan's record the given values that differ from it by more than the float
    // tolerance and answers their change flags; then the library sets the slices of the new origin.
    int32_t OnSetInternal(const Tessarin::Tools::Point3D<float>* origin, const Tessarin::Tools::Point3D<float>* xAxis,
                          const Tessarin::Tools::Point3D<float>* yAxis, const Tessarin::Tools::Point3D<float>* zAxis,
                          const Tessarin::Tools::Point3D<float>* step) override;
    // The selected scan's frame and step (carried through the inverse transform while one is in force on this
    // thread); false, the values untouched, when the scan has no record.
    bool OnGetInternal(Tessarin::Tools::Frame3D<float>& frame, Tessarin::Tools::Point3D<float>& step) override;

protected:
    // The scan's record, null when it has none; the caller holds m_avatars.
    AvatarData* GetAvatarData(int scanId);

    using AvatarMap = std::map<int, std::unique_ptr<AvatarData>>;

    // Set and cleared by the loading worker while the main thread reads it.
    std::atomic<OrbelleSource*> m_source{nullptr};
    Tessarin::Tools::ProtectWithReaderWriter<AvatarMap> m_avatars;
    // The inverse transforms in force, by the thread that draws with one; the mutex guards the map only.
    Tessarin::Tools::Mutex m_transformMutex;
    std::map<uint32_t, Tessarin::Math::Matrix4x4<float>> m_inverseTransforms;
};
