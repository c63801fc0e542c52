#pragma once

#include "Tools/FilePath.h"
#include "Tools/Matrix4x4.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace Tessarin::Tools {
class ProgressManager;
}
namespace Tessarin::Workflow {
class IWorkflow;
}

class OrbelleSource;
class Scan;

// The data source's fusion of scans: the fused list beside the open scans of the chosen atlas, the placement of
// each fused scan over its atlas and the blend the slice views draw the pair with, the slice views' keys that move
// the fused scan, and the export that resamples the atlas and every fused scan onto one grid. The source owns it,
// and callers reach it through OrbelleSource::GetFusion().
//
// The fused list, the placements and the blend cross threads: the main thread changes them, the slice views'
// drawing threads and the worker's export read them. The list and the placements are guarded by one mutex, a leaf
// taken inside the scans map's lock where both are held; the blend is atomic.
class ScanFusion {
public:
    // One scan's value at a point of the fused grid and its distance to that scan's nearest voxel centre.
    struct FusionSample {
        float value;
        float distance;
    };

    // The main screen's "Fusion" tab, on which the slice views' keys move the fused scan.
    static constexpr int32_t kFusionTab = 6;

    explicit ScanFusion(OrbelleSource& source);
    ScanFusion(const ScanFusion&) = delete;
    ScanFusion& operator=(const ScanFusion&) = delete;

    // ---- The fused list ----

    // The fused list's scan ids, in ascending order, read under the guard.
    std::set<int> CopyFusedScans();
    // The selected open scan into the fused list, and the selected fused scan back; FusionState is announced.
    void FusionMoveRight(Tessarin::Workflow::IWorkflow* workflow);
    void FusionMoveLeft(Tessarin::Workflow::IWorkflow* workflow);
    // Another atlas: the fused list and both lists' selections are emptied and the blend is 0.5 again.
    void OnFusionAtlasChanged(Tessarin::Workflow::IWorkflow* workflow);
    // An atlas is chosen and the fused list is not empty.
    bool CanFusionExport(Tessarin::Workflow::IWorkflow* workflow);

    // ---- The export ----

    // Resamples the atlas and every open fused scan onto one grid over the region they share, writes it as a
    // 16-bit TIFF stack the user names and a project file beside it, and tells the user where both went.
    // Failures are told to the user and leave no file of theirs behind.
    void FusionExport(Tessarin::Workflow::IWorkflow* workflow, Tessarin::Tools::ProgressManager& progress);
    // The samples' mean weighted by closeness to their voxel centres within the radius, truncated toward zero; a
    // single sample is its own value, none and weights that sum to 0 give 0.
    static int FusionWeightedMean(const FusionSample* samples, int count, float radius);

    // ---- Placements and blend ----

    // The stored placement of the fused scan over the atlas scan, an identity for a pair asked for the first
    // time. An id of -1 (or a null scan) answers an identity kept apart that is never stored. Entries are never
    // removed, so the reference stays valid. It is read-only: the drawing threads read the matrices, so they are
    // copied through CopyFusionTransform and changed only through SetFusionTransform, both under the guard.
    const Tessarin::Math::Matrix4x4<float>& GetFusionTransform(const Scan* atlas, const Scan* fused);
    const Tessarin::Math::Matrix4x4<float>& GetFusionTransform(int atlasId, int fusedId);
    Tessarin::Math::Matrix4x4<float> CopyFusionTransform(const Scan* atlas, const Scan* fused);
    Tessarin::Math::Matrix4x4<float> CopyFusionTransform(int atlasId, int fusedId);
    void SetFusionTransform(int atlasId, int fusedId, const Tessarin::Math::Matrix4x4<float>& transform);
    // The share of the fused scan's slice over the atlas's, 0.1 to 1; the blend is kept within them.
    float GetFusionBlend() const { return m_fusionBlend.load(); }
    void SetFusionBlend(float blend);

    // ---- Keys of the slice views ----

    // Moves the fused scan over the atlas scan: with Control the arrows turn it by pi/8 about the normal of the
    // view's plane, with Shift by pi x 0.000488281, without either they shift it by 0.5 along the plane's axes,
    // and '+' and '-' change the fusion blend by 0.1 within 0.1 to 1. The step goes on the left of the stored
    // transform. Without both fusion scans nothing changes and nothing is announced; with them the fusion
    // state is announced for every key.
    void HandleFusionKey(Tessarin::Workflow::IWorkflow* workflow, int32_t key, int32_t modifiers, int32_t plane);

private:
    // The export under the scans map's lock: without a path only whether there is something to export and whether
    // it can be (Ready), with one the export itself, which ends written, failed, or with nothing done (stopped
    // before writing). Nothing is asked of the user here.
    enum class FusionOutcome { Nothing, Failed, Ready, Written };
    FusionOutcome ExportFusion(Tessarin::Workflow::IWorkflow& workflow, const Tessarin::Tools::FilePath* path,
                               Tessarin::Tools::ProgressManager& progress);

    OrbelleSource& m_source;
    std::map<int, std::map<int, Tessarin::Math::Matrix4x4<float>>> m_fusionTransforms;
    std::set<int> m_fusedScans;
    // Guards the map's shape, the matrices that cross threads and the fused list.
    std::mutex m_fusionTransformsMutex;
    // Changed by the fusion keys on the main thread, read by the slice views' drawing threads.
    std::atomic<float> m_fusionBlend{0.5f};
};
