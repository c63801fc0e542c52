#pragma once

#include "Medical/Dicom/DicomScan.h"
#include "Scan/IsoSurfaceSetting.h"
#include "Scan/ScanIdentifiers.h"
#include "Tellarion/ImageStackInfo.h"
#include "Tools/Box1D.h"
#include "Tools/Box2D.h"
#include "Tools/CsvFile.h"
#include "Tools/ColorRgb.h"
#include "Tools/ColorRgba.h"
#include "Tools/FilePath.h"
#include "Tools/Histogram.h"
#include "Tools/Matrix4x4.h"
#include "ToolsGL/Polygon.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/Ray3D.h"
#include "Tools/Timer.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Tessarin::Tools {
class IFile;
class ProgressManager;
class TriangleMesh;
}
namespace Tessarin::GL {
class ISliceAvatar3D;
}
namespace Tessarin::Corlune {
class Insight2D;
}
namespace Tessarin::UI {
class IGL;
class IGLWindow;
class PickResults;
struct PickRecord3D;
}
namespace Tessarin::Workflow {
class SelectionContext;
}

class MultiSlicingBehavior;
class OrbelleLandmarkManager;

// One opened specimen: a volume of DICOM-style sections, any number of triangle-mesh surfaces (isosurfaces of the
// volume or a mesh read from a file), the records it was opened from, the window defaults found when it was
// loaded, the polylines where the selected surface meets the slice planes, the last export paths and one
// OrbelleLandmarkManager. The scan's lock is the reader-writer lock of its data context: readers of the surfaces
// hold it for reading, their writers for writing.
class Scan : public Tessarin::Medical::DicomScan, public Tessarin::Tools::Timer {
public:
    // One surface: its meshes (one per volume section for an isosurface, the mesh of a missing section empty;
    // one for a mesh read from a file), its id (its key among the scan's surfaces, -1 until added), the iso value
    // it was extracted at (-1 for a mesh file), name, colour and whether it changed since the last save. A copy
    // shares the mesh pointers: the scan's stored record owns them and frees them with FreeMeshes.
    class Surface {
    public:
        Surface(int32_t isoValue, int32_t id);

        // Each setter marks the surface modified.
        void SetId(int32_t id);
        void SetIsoValue(int32_t isoValue);
        void SetName(const std::string& name);
        void SetColor(const Tessarin::Tools::ColorRgb<unsigned char>& color);
        void SetModified(bool modified) { this->modified = modified; }
        bool IsModified() const { return modified; }
        int32_t GetId() const { return id; }
        int32_t GetIsoValue() const { return isoValue; }

        // Deletes every mesh and puts a new empty one in each of count slots.
        void ResetMeshes(size_t count);
        // Deletes every mesh and empties the list.
        void FreeMeshes();
        int64_t GetNumberOfTriangles() const;

        std::vector<Tessarin::Tools::TriangleMesh*> meshes;
        int32_t id;
        int32_t isoValue;
        std::string name;
        Tessarin::Tools::ColorRgb<unsigned char> color{200, 200, 200};
        bool modified = true;
    };

    // The polylines of one slice plane that one buffer holds; it owns them.
    using IntersectionBuffer =
        Tessarin::Tools::ProtectWithReaderWriter<std::vector<std::unique_ptr<Tessarin::Tools::Polygon>>>;

    // A request to the scan's worker: kind 1 cuts the surface by the three slice planes (point and normal of
    // each) into the buffers named by target, remembering which buffer of each plane was shown when it was made.
    struct ScanWork {
        static constexpr int32_t kIsoSurfaceIntersection = 1;

        int32_t kind = 0;
        int32_t surfaceId = -1;
        std::array<Tessarin::Tools::Ray3D<float>, 3> planes{};
        std::array<std::atomic<int32_t>*, 3> currentIndex{};
        std::array<int32_t, 3> generation{};
        std::array<IntersectionBuffer*, 3> target{};
    };

    // The scan's own thread for its slice intersections.
    class ScanWorkerThread : public Tessarin::Tools::WorkerThread<ScanWork> {
    public:
        ScanWorkerThread();
        void SetScan(Scan* scan) { m_scan = scan; }
        Scan* GetScan() const { return m_scan; }
        // Requests of kind 1 are cut; any other kind is dropped.
        void OnWork(void* data, ScanWork& work) override;
        // Cuts the request's surface under the scan's read lock and makes each plane's target buffer the shown
        // one, then announces the new polylines. A surface that is gone changes nothing and announces nothing.
        void IsoSurfaceIntersection(ScanWork& work);

    private:
        Scan* m_scan = nullptr;
    };

    using SurfaceMap = std::map<int32_t, Surface>;

    // What every new surface mesh is made ready with: box, normals, octree and components. Drawing, the slice
    // planes' cuts and picking read none of the vertex triangle lists, which would hold a large surface's
    // 17 bytes a vertex and 12 a triangle through the first frames: the first edit or list query builds them.
    static constexpr int kSurfaceWork =
        Tessarin::Tools::TriangleMesh::kAllWork & ~Tessarin::Tools::TriangleMesh::kVertexTriangles;
    static constexpr const char* kExtractionFailedText =
        "An error occured while extracting this isosurface. Try selecting a different option in File | Limit "
        "Surface Extraction Resolution To.";

    // Texts of the landmark tables: a landmark's state, and the missing-value code of NTSYS files.
    static constexpr const char* kLandmarkMissing = "missing";
    static constexpr const char* kLandmarkNormal = "normal";
    static constexpr const char* kNtsysMissingValue = "9999";

    // An empty scan with its landmark manager linked back to it and its worker running; the default surface
    // colour is set again in the colour store.
    Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    // Unlinks the landmark manager, stops the timer and the worker (its queued work dropped), then frees the
    // sections, surfaces and meshes.
    ~Scan() override;

    // The manager of the scan's landmarks.
    std::unique_ptr<Tessarin::Corlune::LandmarkManager3D> CreateLandmarkManager() override;
    // Back to empty: no histogram, flags, surfaces or sections, a fresh landmark manager linked to the scan and
    // no project path. The records, export paths, window defaults and ranges, intersection buffers and pending
    // work stay.
    void FreeMemory() override;

    virtual Tessarin::Type::ClassID GetClassID() const;

    // The scan's volume (ScanVolume.cpp). Sections made for the scan know it, so that they can be drawn as the
    // fused overlay of a fusion view.
    class QuillomereDicomSection;
    Tessarin::Medical::DicomSection* CreateSection() override;
    // The colour scheme of the sections: 1 grey, 2 the atlas of a fusion, 3 the scan fused over it; any type
    // other than 2 and 3 is grey. Applied to every section when the type changes. The views draw on threads of
    // their own, each in the type it needs: a drawing sets the type and renders under the palette lock.
    void SetPaletteType(int32_t type);
    int32_t GetPaletteType() const { return m_paletteType.load(); }
    // The volume of a ".nii", ".hdr", ".oct", ".isi" or ".qlmr" file as the scan's one section; a failure is
    // shown in a message box and leaves the scan without sections.
    bool SetupDicomFromImageStack(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                                  Tessarin::Tools::ProgressManager& progress);
    // How the values of the image stack last loaded relate to those that readers gave before JPEG stacks read 0
    // to 255 (they read 16 times as much) and another program's unsigned 16-bit TIFF read as stored (it read
    // 32768 lower): then = now x scale + offset. A project saved then holds its iso values and window in those
    // values.
    struct StackValueChange {
        int32_t scale = 1;
        int32_t offset = 0;
        // How the stack read then, for the user.
        const char* then = "";

        bool IsNone() const { return scale == 1 && offset == 0; }
        int32_t ValueNow(int32_t stored) const;
        int32_t WidthNow(int32_t stored) const;
    };
    const StackValueChange& GetStackValueChange() const { return m_stackValueChange; }
    // A stack of TIFF or JPEG files (a single TIFF name: every page of it) into the volume; the stack's value change
    // is set anew.
    Tessarin::Type::Result LoadImageStack(Tessarin::Tools::Array3DLarge<short>& volume,
                                          const std::vector<Tessarin::Tools::FilePath>& files,
                                          Tessarin::Tools::ProgressManager* progress);
    const Tessarin::Tellarion::ImageStackInfo& GetImageStackInfo() const { return m_imageStackInfo; }

    // ---- Loading (ScanLoading.cpp) ----

    using DicomScan::Load;
    // The specimen of the records into the emptied scan: a volume (a DICOM series, or one file of the scan's own
    // volume kinds) with its window defaults and default isosurface, or a single mesh file. The selections that
    // follow from the specimen go to the workflow. False when the specimen did not load.
    virtual bool Load(const Tessarin::Tools::FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow,
                      const Patient& patient, const Study& study, const Series& series, bool isDicom,
                      Tessarin::Tools::ProgressManager& progress);
    // The window width and level ranges and defaults found when the volume was loaded, into the workflow.
    void ResetDefaultWidthAndLevel(Tessarin::Workflow::SelectionContext* selection);
    // The textures of every section; the voxels stay.
    bool AllocateMemory(Tessarin::Tools::ProgressManager& progress);
    // The view whose frames will first draw a loaded volume: once the textures are made, the load queues their
    // upload for it on the GL object worker, which then runs beside the rest of the load. Null: none is queued.
    // The same view has the buffers of the surfaces the load extracts queued for it, so that a tab that shows a
    // surface draws it at its first frame.
    void SetTextureUploadView(Tessarin::UI::IGL* view) { m_textureUploadView = view; }

    // ---- Slicing and modified state (ScanLoading.cpp) ----
    // Without a volume the slice planes are placed over the selected surface.
    bool GetDefaultSliceAvatar(Tessarin::Workflow::SelectionContextState& selection,
                               Tessarin::Tools::Point3D<float>& point) override;
    int32_t GetNumberOfSlicingSections(Tessarin::Workflow::SelectionContextState& selection) override;
    bool GetSectionBoundingBox(Tessarin::Workflow::SelectionContextState& selection, int32_t index,
                               Tessarin::Tools::Box3D<float>& box) override;
    // Whether the landmarks or some surface changed since the specimen was loaded or saved.
    bool IsDirty() const override;
    using DicomScan::SetDirty;
    // The flag to the landmark manager and every surface.
    void SetDirty(bool dirty);
    // The records the scan was opened from and one surface entry per surface in id order.
    void FillPatientRecord(Tessarin::Tellarion::PatientRecord& record) const;

    // ---- Project file (ScanProjectFile.cpp) ----
    // The landmarks, records, surfaces and window into the project file at the project path. The scan becomes
    // clean only when the file was written whole; after a failure it stays dirty, the old file is unchanged and a
    // message box names the file and the system's reason. False also when the landmark manager is not the
    // product's.
    virtual bool SaveProjectFile(Tessarin::Workflow::IWorkflow* workflow);
    // The same save with the failure's text left in error (empty when there is nothing to tell), for callers
    // that hold locks and show it once they are released.
    bool WriteProjectFile(Tessarin::Workflow::IWorkflow* workflow, std::string& error);
    // An OK box with the text of a failed save; nothing for an empty text.
    static void ShowSaveFailure(const std::string& error);
    // The project file at the path into the landmark manager and the record (its surfaces are those the load
    // extracts). A missing file is no error; a damaged one is shown once in a message box and what was read
    // stays. False only when the landmark manager is not the product's. The progress manager is not used.
    virtual bool LoadProjectFile(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::IWorkflow* workflow,
                                 Tessarin::Tools::ProgressManager& progress,
                                 Tessarin::Tellarion::PatientRecord& record);
    // A project saved before the stack's values changed has its surfaces' iso values (and the names that are
    // their text) and its window converted to the values read now, and the user is told; false when nothing was
    // converted.
    bool ConvertOldStackValues(const Tessarin::Tools::FilePath& path, Tessarin::Workflow::SelectionContext* selection,
                               Tessarin::Tellarion::PatientRecord& record);

    // ---- Slice intersections (ScanIntersections.cpp) ----
    // Asks for the polylines where the selected surface meets the three planes (point and normal each); only the
    // newest request made before the slice planes rest is computed, on the scan's worker.
    void QueueIsoSurfaceIntersections(Tessarin::Workflow::SelectionContextState& selection,
                                      const Tessarin::Tools::Ray3D<float>& xy,
                                      const Tessarin::Tools::Ray3D<float>& xz,
                                      const Tessarin::Tools::Ray3D<float>& zy);
    void OnTimer() override;
    // Whether the worker has taken every request given to it; it may still be cutting the last one.
    bool HasWorkerTakenItsWork();

    // ---- Data histogram (ScanHistogram.cpp) ----
    using DicomScan::ComputeHistogram;
    // The voxel values of every section in two passes, the second over the range the first found. Nothing
    // without a volume.
    void ComputeHistogram();
    const Tessarin::Math::Histogram& GetHistogram() const { return m_histogram; }
    // Whether the histogram holds both passes over the volume loaded last: false before a load, and after one whose
    // analysis was cancelled.
    bool IsHistogramFilled() const { return m_histogramFilled; }
    // The histogram panel in the box (window pixels, y downwards) with a marker per surface and, under the
    // mouse, the offer of a new isosurface; records what the mouse is over.
    void RenderHistogram(Tessarin::Workflow::SelectionContext& selection, Tessarin::UI::IGLWindow* window,
                         const Tessarin::Tools::Box2D<float>& box, Tessarin::Corlune::Insight2D* deleteIcon);
    // Where the panel's markers, delete icon and new-isosurface cue lie for the mouse (null when unknown).
    struct HistogramPanel {
        struct Marker {
            int32_t id = -1;
            float y = 0.0f;
            bool selected = false;
            std::string label;
        };
        float emphasis = 0.5f;
        bool mouseInside = false;
        // The value axis: the observed minimum and the span above it (1 for a volume of one value).
        float minimum = 0.0f;
        float span = 1.0f;
        bool showSurfaces = false;
        std::vector<Marker> markers;
        int32_t hoveredId = -1;
        bool hasDeleteIcon = false;
        Tessarin::Tools::Box2D<float> deleteBox;
        bool deleteHover = false;
        bool cue = false;
        float cueY = 0.0f;
        float cueValue = 0.0f;
    };
    HistogramPanel LayOutHistogramPanel(Tessarin::Workflow::SelectionContextState& selection,
                                        const Tessarin::Tools::Vector2D<int>* mouse,
                                        const Tessarin::Tools::Box2D<float>& box) const;
    // A marker's label: the name is shown only when it is not the iso value's decimal text.
    static std::string HistogramMarkerLabel(const std::string& name, int32_t isoValue, bool selected);
    // The value the cue offers, rounded as the new isosurface will be.
    static std::string HistogramCueText(float value);
    bool IsHoveringOverNewIsoSurface() const { return m_isoHoverValid.load(std::memory_order_relaxed); }
    bool IsHoveringOverDeleteIsoSurface() const { return m_deleteHover.load(std::memory_order_relaxed); }

    // The connection points of the data items a scan announces, on the scan or on a context that forwards them
    // (the data source, whose listeners hear its scans).
    static void CreateConnectionPoints(Tessarin::Workflow::DataContext& context);
    // The scan's single-selection sets in the workflow's selection context, each with its default item.
    static void CreateSelectionSets(Tessarin::Workflow::SelectionContext& selection,
                                    const Tessarin::Type::CallerID& caller);

    // Stores a copy under the surface's id, or under the smallest free id when it is -1 (the copy is then
    // marked modified), replacing a surface stored there; answers the stored record.
    Surface& AddSurface(const Surface& surface);
    // The caller holds the scan's lock.
    const SurfaceMap& GetSurfaces() const { return m_surfaces; }

    // ---- Surfaces: extraction, undo, drawing, deletion, export, picks and bounds ----

    // A new surface at the iso value plus 0.5 truncated toward zero, one mesh per section, extracted with the
    // cutoff the selection's resample setting (and perhaps the user) gives; with a setting the surface takes its
    // name, id, iso value and colour. The new surface's id, or -1 (nothing stored) without sections.
    int ExtractIsoSurfaces(float isoValue, Tessarin::Workflow::SelectionContext* selection,
                           Tessarin::Tools::ProgressManager& progress, const IsoSurfaceSetting* setting);
    // One section's surface into the mesh, from a coarser mip-map level when the section is longer than the
    // cutoff. False when the extraction failed.
    bool ExtractSectionSurface(Tessarin::Medical::DicomSection& section, float isoValue,
                               Tessarin::Tools::TriangleMesh& mesh, int cutoff, Tessarin::Tools::ProgressManager& progress);
    // The resolution cutoff of an extraction: the selected resample cutoff, raised to a section's longest axis
    // when the user agrees to a full-size surface.
    void ConfirmLargeScan(Tessarin::Workflow::SelectionContext* selection, int& cutoff);
    // Deletes the selected surface (asking first when primitives lie on it, unless the user has agreed already)
    // and selects the first remaining one.
    void DeleteIsoSurface(Tessarin::Workflow::SelectionContext* selection, bool agreed = false);
    // The outermost bracket records the isosurface settings before and after as two operations of one undo
    // action, and brackets an edit of the landmark manager.
    void BeginEdit(const std::string& name, Tessarin::Workflow::SelectionContext* selection);
    void EndEdit(Tessarin::Workflow::SelectionContext* selection);
    Tessarin::Type::Result OnOperation(Tessarin::Workflow::SelectionContext* selection, int type,
                                       const Tessarin::Workflow::OperationInformation& operation) override;
    // The settings of every surface: count, then id, iso value, name and colour each, in id order.
    bool WriteIsoSurfaceSettings(Tessarin::Tools::IFile& file);
    // Brings the surfaces to the stored settings through the main workflow's extraction queue (the replaying
    // workflow's, when it has one); false without one (nothing changed) or when the stream did not hold whole
    // settings.
    bool ReadIsoSurfaceSettings(Tessarin::Tools::IFile& file, Tessarin::Workflow::SelectionContext* replaying = nullptr);

    // Surface queries; the caller holds the scan's lock.
    std::vector<Tessarin::Tools::TriangleMesh*>* FindSurfaceMeshes(int32_t id);
    void GetSurfaceIDs(std::vector<int32_t>& ids) const;
    bool GetSurfaceIsoValue(int32_t id, int& isoValue) const;
    bool GetSurfaceName(int32_t id, std::string& name) const;
    int64_t GetSurfaceTriangleCount(int32_t id) const;
    int64_t GetSelectedSurfaceTriangleCount(Tessarin::Workflow::SelectionContextState& selection) const;
    int32_t GetNumberOfSurfaces() const { return int32_t(m_surfaces.size()); }
    void SelectFirstSurface(Tessarin::Workflow::SelectionContext& selection);
    // Deletes the surface and the primitives placed on it, asking first unless the user has agreed already or an
    // undo replay runs; false when the surface is missing or the user keeps it.
    bool ConfirmDeleteSurface(int32_t id, bool agreed = false);
    // The points, curves and patches that use a landmark placed on the surface; the caller holds the scan's lock.
    std::set<int32_t> GetPrimitivesOnSurface(int32_t id);
    // The question whether the surface goes with the primitives placed on it; true for Yes. Asked with no lock
    // held: the box waits for the main thread, which draws the views under the scans' locks.
    static bool AskToDeleteSurfaceWithPrimitives(int count);
    // The selected surface as PLY (0), OBJ (1) or STL (2); an isosurface is painted in its colour first and its
    // section meshes are written as one mesh. False when nothing was written, and no file is made when the
    // surface has no triangle.
    bool HasSurfaceToExport(Tessarin::Workflow::SelectionContextState& selection) const
    {
        return GetSelectedSurfaceTriangleCount(selection) > 0;
    }
    bool ExportSurface(Tessarin::Workflow::SelectionContextState& selection, Tessarin::Tools::FilePath path, int format,
                       Tessarin::Tools::ProgressManager* progress);

    // Drawing inside a frame of a view.
    void RenderSurface3D(Tessarin::Tools::TriangleMesh::RenderParams& params);
    // Queues the upload of the surface's meshes for the view on the GL object worker; nothing without a view or
    // for an unknown surface.
    void RequestSurfaceUpload(int32_t id, Tessarin::UI::IGL* view, float priority);
    void RenderSurface(Tessarin::UI::IGL* window, int slice);
    void RenderSurfaceSlice(Tessarin::UI::IGL* window, Tessarin::Corlune::RenderingCompanion* companion);
    void RenderLandmarksSlice(const Tessarin::Medical::DicomSection::SliceRenderParams& params) override;
    void RenderLandmarks3D(Tessarin::Corlune::RenderingCompanion* companion,
                           const std::vector<Tessarin::Workflow::SelectionRequest>& requests);
    // The volume, and one slice of it, in the grey palette.
    void RenderVolume(const Tessarin::Medical::DicomSection::VolumeRenderParams& params);
    void RenderVolumeSlice(const Tessarin::Medical::DicomSection::SliceRenderParams& params);
    // The atlas's volume, then the fused scan's placed by the transform, each in its own window.
    void RenderVolumeFused(const Tessarin::Medical::DicomSection::VolumeRenderParams& params, Scan* fused,
                           const Tessarin::Math::Matrix4x4<float>& transform);
    // This scan's slice in the atlas palette at full opacity; then, with a fused scan, that scan's slice in the
    // fused palette at the weight, without depth test, placed by the transform (fused to atlas space), while the
    // slicing behaviour hands the planes to it in its own space. Every GL attribute and the matrix are kept.
    void RenderVolumeSliceFused(const Tessarin::Medical::DicomSection::SliceRenderParams& params, Scan* fused,
                                const Tessarin::Math::Matrix4x4<float>& transform, MultiSlicingBehavior& slicing,
                                float weight);

    // Picks append to the results: the selected surface's hits (mask 29), then the landmark manager's.
    void Pick_Main(Tessarin::Workflow::SelectionContext& selection, const Tessarin::UI::PickRecord3D& record,
                   Tessarin::UI::PickResults& results);
    // The landmark manager's hits, then the hit on the view's slice plane (mask 23).
    void Pick_Slice(Tessarin::Workflow::SelectionContext& selection, int view, Tessarin::GL::ISliceAvatar3D* avatar,
                    const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results,
                    const std::vector<Tessarin::Workflow::SelectionRequest>& requests);
    // False while busy, the box untouched; else whether the specimen's box (volume or surfaces, grown by the
    // landmarks) is not empty.
    bool GetDataBounds(Tessarin::Tools::Box3D<float>& box);
    static bool GetSurfaceBounds(const Surface& surface, Tessarin::Tools::Box3D<float>& box);
    Tessarin::Tools::Vector3D<float> ComputeGradient(const Tessarin::Tools::Point3D<float>& point) const;
    // The nearest hit of the ray on the surface (with frontFacingOnly, among the faces the ray meets from their
    // back side), measured along the reference ray when one is given.
    bool ProjectToSurface(int32_t id, const Tessarin::Tools::Ray3D<float>& ray, Tessarin::Tools::Ray3D<float>& result,
                          bool frontFacingOnly, const Tessarin::Tools::Ray3D<float>* reference = nullptr);
    // The point of the surface nearest to the ray's origin, at most reach away, with its triangle's normal turned
    // the way the ray points: where a ray finds no face of the surface near it (over a hole), a surface point may
    // still lie near. False for an unknown surface or none within reach.
    bool NearestSurfacePoint(int32_t id, const Tessarin::Tools::Ray3D<float>& ray, float reach,
                             Tessarin::Tools::Ray3D<float>& result);
    // The unit normal of the surface's triangle nearest to the point, at most reach away, as the order of its
    // corners turns it: which of a thin wall's two faces a point lies on. False for an unknown surface or none
    // within reach.
    bool NearestFaceNormal(int32_t id, const Tessarin::Tools::Point3D<float>& point, float reach,
                           Tessarin::Tools::Vector3D<float>& normal);
    // The same among the points where the plane (a point of it and its normal) cuts the surface that the band
    // allows: a point of the section through a curve's span that stays on that span.
    bool NearestSurfacePointInPlane(int32_t id, const Tessarin::Tools::Ray3D<float>& ray,
                                    const Tessarin::Tools::Ray3D<float>& plane, float reach,
                                    const Tessarin::Tools::TriangleMesh::SectionBand& band,
                                    Tessarin::Tools::Ray3D<float>& result);
    // Where the ray's line meets the surface first, within reach of the ray's origin, as seen by a viewer standing
    // far out along the ray's direction and looking back: the hit furthest along the direction, whichever way its
    // face turns, with the normal turned the ray's way. False for an unknown surface or no hit within reach.
    bool FirstHitFromViewer(int32_t id, const Tessarin::Tools::Ray3D<float>& ray, float reach,
                            Tessarin::Tools::Ray3D<float>& result);
    // The direction of the 3-D view's last pick ray on the surface, the line of sight through the pressed pixel
    // into the scene; none before one. A new patch takes the side its viewer saw it from.
    std::optional<Tessarin::Tools::Vector3D<float>> GetPickViewDirection() const;
    void SetPickViewDirection(const Tessarin::Tools::Vector3D<float>& direction);
    bool ProjectToSelectedSurface(Tessarin::Workflow::SelectionContextState& selection,
                                  const Tessarin::Tools::Ray3D<float>& ray, Tessarin::Tools::Ray3D<float>& result,
                                  bool frontFacingOnly, const Tessarin::Tools::Ray3D<float>* reference = nullptr);
    // Where the selected landmark is; none without one. The caller holds the manager for reading.
    std::optional<Tessarin::Tools::Point3D<float>> GetSelectedLandmarkPoint(
        Tessarin::Workflow::SelectionContextState& selection);
    virtual bool CenterSlicesOnSelectedLandmark(Tessarin::Workflow::SelectionContextState& selection,
                                                Tessarin::GL::ISliceAvatar3D* avatar);
    virtual bool SetSlicePoint(const Tessarin::Tools::Point3D<float>& point, Tessarin::GL::ISliceAvatar3D* avatar);

    // The volume and surface flags read false while the scan is busy.
    bool HasVolume() const;
    bool HasSurface() const;
    bool HasNaturalColor() const { return m_hasNaturalColor; }
    // A volume whose every section is one slice deep: the 3-D view shows it by its slice, which a volume
    // rendering of no depth does not.
    bool IsOneSliceDeep();

    // The scan in scan lists: with a volume the family name, ":" and the study ID, ":" and the series number
    // (each part only when not empty); otherwise the mesh's label.
    std::string GetListLabel() const;
    // The status line: with a volume the display form of the name and the same parts; otherwise the family name
    // and the given name joined directly (for a mesh file, the file's name and extension).
    std::string GetStatusLabel() const;
    // The name and extension of the mesh's file; the patient name's display form without a file.
    std::string GetMeshLabel() const;
    // The name without folder and extension of the series' first file in sort order; "" without files.
    std::string GetFirstFileName() const;

    Tessarin::Tools::FilePath GetProjectPath() const { return m_projectPath; }
    // The reference forms let the save dialogs start from the path and store the chosen one back.
    Tessarin::Tools::FilePath& GetLandmarkExportPath() { return m_landmarkExportPath; }
    Tessarin::Tools::FilePath GetLandmarkExportPath() const { return m_landmarkExportPath; }
    Tessarin::Tools::FilePath& GetSurfaceExportPath() { return m_surfaceExportPath; }
    Tessarin::Tools::FilePath GetSurfaceExportPath() const { return m_surfaceExportPath; }
    // A value set from outside (a replayed extraction) counts as under the mouse until the panel's next drawing.
    void SetIsoHoverValue(float value)
    {
        m_isoHoverValue.store(value, std::memory_order_relaxed);
        m_isoHoverValid.store(true, std::memory_order_relaxed);
    }
    float GetIsoHoverValue() const { return m_isoHoverValue.load(std::memory_order_relaxed); }
    bool IsDicom() const { return m_isDicom; }
    const Patient& GetPatient() const { return m_patient; }
    const Study& GetStudy() const { return m_study; }
    const Series& GetSeries() const { return m_series; }
    int32_t GetDefaultWidth() const { return m_defaultWidth; }
    int32_t GetDefaultLevel() const { return m_defaultLevel; }
    // The window the scan opened with, which it keeps as the second scan of a fusion.
    Tessarin::Medical::WindowWidthLevel GetOwnWindow() const;
    // The landmark manager of the scan as the product's kind; null when it is of another kind.
    OrbelleLandmarkManager* GetOrbelleLandmarkManager();

    // ---- Landmark tables (ScanLandmarkExport.cpp) ----
    // The landmark table formats: 0 comma-separated, 1 Morphologika, 2 NTSYS, 3 IDAV points.
    static constexpr int kLandmarkCsv = 0;
    static constexpr int kLandmarkMorphologika = 1;
    static constexpr int kLandmarkNtsys = 2;
    static constexpr int kLandmarkIdav = 3;
    using LandmarkTable = Tessarin::Tools::CsvFile::Table;

    // Writes the scan's single points and semi-landmarks as a table of the format, replacing the file only once
    // the whole table is written. False for any other format, when a listed primitive is of the wrong kind (no
    // file is touched then) and when the file cannot be written (the old one stays). A scan with no landmark
    // writes the table's headings: the export command asks HasLandmarksToExport first.
    bool ExportLandmarks(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path, int format,
                         Tessarin::Tools::ProgressManager* progress);
    // The same content as text; the path is not opened. The text is emptied first.
    bool GetLandmarkExportPreview(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path,
                                  int format, Tessarin::Tools::ProgressManager* progress, std::string* text);
    // Whether a landmark table would hold any point.
    bool HasLandmarksToExport(Tessarin::Workflow::SelectionContext& selection);
    // One place up or down in the user order of single points, curves or patches; false without the product's
    // landmark manager, or at the end of the list.
    bool MoveSortedPrimitiveUp(int32_t identifier, const Tessarin::Type::ClassID& classId);
    bool MoveSortedPrimitiveDown(int32_t identifier, const Tessarin::Type::ClassID& classId);
    // The header row, the column names and one row per point; false, with the table incomplete, when the walk
    // over the landmarks fails.
    bool BuildLandmarkTable(Tessarin::Workflow::SelectionContext& selection, LandmarkTable& table,
                            Tessarin::Tools::ProgressManager* progress);
    // With a preview the content goes there and no file is opened; otherwise into the file at the path.
    bool WriteLandmarksCsv(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path,
                           Tessarin::Tools::ProgressManager* progress, std::string* preview);
    bool WriteLandmarksMorphologika(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path,
                                    Tessarin::Tools::ProgressManager* progress, std::string* preview);
    bool WriteLandmarksNtsys(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path,
                             Tessarin::Tools::ProgressManager* progress, std::string* preview);
    bool WriteLandmarksIdav(Tessarin::Workflow::SelectionContext& selection, Tessarin::Tools::FilePath path,
                            Tessarin::Tools::ProgressManager* progress, std::string* preview);
    // A copy with every blank, tab and line break replaced by the character.
    static std::string ReplaceBlanks(std::string text, char c);

    static Tessarin::Tools::ColorRgb<unsigned char> MakeColor(unsigned char red, unsigned char green,
                                                              unsigned char blue);
    static Tessarin::Tools::ColorRgba<unsigned char> MakeColor(const Tessarin::Tools::ColorRgb<unsigned char>& color,
                                                               unsigned char alpha);
    // A sampler of the section's voxels over its box, answering outsideValue where it cannot sample.
    static Tessarin::Medical::DicomSection::Sampler MakeSectionSampler(const Tessarin::Medical::DicomSection& section,
                                                                       float outsideValue);

protected:
    // The steps of Load for a volume and for a mesh file; the record holds the surfaces to extract.
    bool LoadVolume(const Tessarin::Tools::FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow,
                    const std::vector<Tessarin::Tools::FilePath>& files, bool imageStack,
                    Tessarin::Tellarion::PatientRecord& record, Tessarin::Tools::ProgressManager& progress);
    bool LoadMesh(const Tessarin::Tools::FilePath& projectPath, Tessarin::Workflow::IWorkflow* workflow,
                  const Tessarin::Tools::FilePath& file, Tessarin::Tellarion::PatientRecord& record,
                  Tessarin::Tools::ProgressManager& progress);
    // The histogram, window defaults and ranges of the loaded voxels; without recorded surfaces, the default
    // isosurface joins the record.
    // A project file with a stored window keeps it as the default.
    void AnalyzeVolume(Tessarin::Workflow::SelectionContext* selection, const Tessarin::Tools::FilePath& projectPath,
                       Tessarin::Tellarion::PatientRecord& record, Tessarin::Tools::ProgressManager& progress);
    // The record's surfaces, one after the other; false when an extraction failed (that surface is dropped).
    bool ExtractRecordedSurfaces(Tessarin::Workflow::SelectionContext* selection,
                                 const Tessarin::Tellarion::PatientRecord& record,
                                 Tessarin::Tools::ProgressManager& progress);
    // One mesh per section at the surface's iso value, each extracted, then made ready, in a step of the text;
    // false when some section's extraction failed (its mesh stays empty).
    bool ExtractSurfaceOfSections(Tessarin::Workflow::SelectionContext* selection, Surface& surface,
                                  Tessarin::Tools::ProgressManager& progress, const char* extractingText,
                                  const char* processingText);
    // Reads one mesh file into the surface by its extension; whether it was read. failure gets the reader's
    // reason for a refused file, notice what the user should know of a file read in part.
    bool ReadMeshFile(const Tessarin::Tools::FilePath& file, Surface& surface, Tessarin::Tools::ProgressManager& progress,
                      std::string& failure, std::string& notice);
    // ReadMeshFile for a VRML scene; colours gets whether any shape has a colour of its own.
    bool ReadSceneFile(const Tessarin::Tools::FilePath& file, Surface& surface,
                       Tessarin::Tools::ProgressManager& progress, std::string& failure, std::string& notice,
                       bool& colours);
    // The surface flag is raised once some surface has a triangle; it is never lowered here.
    void UpdateHasSurface();
    // After a DICOM load (loaded: whether its sections had memory): one message of what the user should know of it
    // (slices at one position, files of several frames, compressions not decoded, slices not read whole, the run
    // too large to hold). False, with the sections freed, when no slice of the series can be decoded.
    bool ExplainDicomLoad(bool loaded, bool cancelled);
    // Runs of slices at one position are noted, with the spacing their box took, for the user, and so are files of
    // several frames and slices in a compression that is not decoded.
    void OnSeriesGrouped(Tessarin::Workflow::IWorkflow* workflow, const Tessarin::Medical::DicomSeries& series) override;
    const Surface* FindSelectedSurface(Tessarin::Workflow::SelectionContextState& selection) const;

    // Everything FreeMemory frees, without a new landmark manager.
    void ReleaseMemory();
    // Gives the landmark manager (made when there is none) the scan, or null.
    void LinkLandmarkManager(Scan* scan);
    Tessarin::Tools::ReaderWriter* GetScanLock();
    // The buffer of the plane's polylines that is shown now.
    IntersectionBuffer& ShownIntersections(int plane);
    // The direction the 3-D view looks in: through the centre of the current GL viewport, normalised.
    virtual Tessarin::Tools::Vector3D<float> GetViewDirection() const;
    // Runs the writer of the format; false for an unknown one.
    bool WriteLandmarks(Tessarin::Workflow::SelectionContext& selection, const Tessarin::Tools::FilePath& path,
                        int format, Tessarin::Tools::ProgressManager* progress, std::string* preview);
    // The text into the preview, or into the file through a temporary one beside it.
    static bool DeliverLandmarkText(const std::string& text, const Tessarin::Tools::FilePath& path,
                                    std::string* preview);

    // The type and the sections' colour tables it made stay one pair while a drawing uses them.
    template <typename Params>
    void RenderInPalette(int32_t type, const Params& params);
    void ApplyPaletteType(int32_t type);
    std::mutex m_paletteMutex;
    std::atomic<int32_t> m_paletteType{0};
    mutable std::mutex m_pickViewMutex;
    std::optional<Tessarin::Tools::Vector3D<float>> m_pickView;
    Patient m_patient;
    Study m_study;
    Series m_series;
    bool m_isDicom = false;
    Tessarin::Tellarion::ImageStackInfo m_imageStackInfo;
    Tessarin::Tools::Box1D<int> m_widthRange{0, 0};
    Tessarin::Tools::Box1D<int> m_levelRange{0, 0};
    int32_t m_defaultWidth = 0;
    int32_t m_defaultLevel = 0;
    bool m_hasVolume = false;
    bool m_hasSurface = false;
    bool m_hasNaturalColor = false;
    // What the last DICOM load says of slices that lie at one position or are stacked askew to their planes,
    // of files that hold more frames than the one shown and of colour shown as grey.
    std::vector<std::string> m_stackedSliceNotices;
    StackValueChange m_stackValueChange;
    // The runs of the last DICOM load, described for a section too large to hold, and its slices whose pixel data
    // is not read, under the reason why.
    struct GroupedRun {
        int32_t columns = 0, rows = 0;
        size_t slices = 0;
        // The slices that stand in for missing positions, among slices.
        size_t filled = 0;
        Tessarin::Tools::FilePath first;
        Tessarin::Tools::Point3D<float> normal;
    };
    std::vector<GroupedRun> m_groupedRuns;
    std::map<std::string, std::vector<Tessarin::Tools::FilePath>> m_undecodedSlices;
    SurfaceMap m_surfaces;
    Tessarin::Tools::SafeThreadDestroy<ScanWorkerThread> m_worker;
    Tessarin::Tools::ProtectWithReaderWriter<std::vector<ScanWork>> m_pendingWork;
    int32_t m_editDepth = 0;
    // Written by the drawing of the histogram panel, read by the commands of the data source.
    std::atomic<float> m_isoHoverValue{0.0f};
    std::atomic<bool> m_isoHoverValid{false};
    std::atomic<bool> m_deleteHover{false};
    Tessarin::Math::Histogram m_histogram;
    bool m_histogramFilled = false;
    // Per slice plane one buffer is shown while the worker fills the other.
    std::array<std::array<IntersectionBuffer, 2>, 3> m_sliceIntersections;
    // Written by the worker under the named buffer's write lock, read by the drawing before it locks that buffer.
    std::array<std::atomic<int32_t>, 3> m_currentIntersection{};
    Tessarin::Tools::FilePath m_landmarkExportPath;
    Tessarin::Tools::FilePath m_surfaceExportPath;
    Tessarin::Tools::FilePath m_projectPath;
    std::atomic<Tessarin::UI::IGL*> m_textureUploadView{nullptr};
};
