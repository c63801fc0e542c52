#pragma once

#include "GL/ISlicing3D.h"
#include "GL/Texture3DParams.h"
#include "Medical/Dicom/AnatomicalOrientation.h"
#include "Medical/Dicom/BusyScope.h"
#include "Medical/Dicom/DicomArchive.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tellarion/Database/LocalDatabase.h"
#include "Tools/Box3D.h"
#include "Tools/FilePath.h"
#include "Tools/IKestrowTwoPass.h"
#include "Tools/Point3D.h"
#include "Tools/ProtectWithReaderWriter.h"
#include "Type/Result.h"
#include "Workflow/DataContext.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessarin::Math {
class Histogram;
}  // namespace Tessarin::Math

namespace Tessarin::Corlune {
class LandmarkManager3D;
}  // namespace Tessarin::Corlune

namespace Tessarin::Tools {
class MD5;
class ProgressManager;
class ZipArchive;
}  // namespace Tessarin::Tools

namespace Tessarin::Workflow {
class IWorkflow;
}  // namespace Tessarin::Workflow

namespace Tessarin::Medical {

class DicomFile;
class DicomSeries;

// One DICOM study or series in memory as an ordered list of sections, each a block of parallel slices with its
// own voxels and box. The list is guarded by the scan's own reader-writer lock (the list's lock forwards to it),
// and a busy count tells render and texture code on other threads to keep away while a worker rebuilds it.
class DicomScan : public Workflow::DataContext, public Tools::IKestrowTwoPass, public GL::ISlicing3D {
public:
    using SectionList = Tools::ProtectWithReaderWriter<std::vector<DicomSection*>>;
    using Patient = Tellarion::LocalDatabase::Patient;
    using Study = Tellarion::LocalDatabase::Study;
    using Series = Tellarion::LocalDatabase::Series;
    using FileLists = std::vector<std::vector<Tools::FilePath>>;

    // The statistics of a slice, summed over time points and averaged by their number.
    struct SliceStatistics {
        float minimum = 0;
        float maximum = 0;
        float mean = 0;
        float variance = 0;
        float standardDeviation = 0;
        int32_t count = 0;

        // Adds the five values of the other and counts one more.
        void Add(const SliceStatistics& other);
        void Average();
    };

    DicomScan();
    // The data-context and two-pass parts of the other scan, then its content.
    DicomScan(const DicomScan& other);
    ~DicomScan() override;

    // Undo and redo go to the landmarks first.
    Type::Result OnOperation(Workflow::SelectionContext* selection, int direction,
                             const Workflow::OperationInformation& operation) override;
    virtual DicomScan& operator=(const DicomScan& other);
    virtual int32_t DetermineType(const DicomFile& header);
    virtual void SetType(int32_t type);
    virtual int32_t GetType() const;
    // A new, empty section that carries the scan's database flag; the caller owns it.
    virtual DicomSection* CreateSection();
    virtual bool IsFromDatabase() const;
    // A study archive written by WriteZipArchive, opened by the caller. False, with the scan empty, when the
    // archive does not describe its sections.
    virtual bool Load(Workflow::IWorkflow* workflow, Tools::ZipArchive& archive, Tools::ProgressManager& progress);
    // The files, grouped into runs of parallel slices, one section per run. False when a section's voxels could
    // not be held; the sections read before stay.
    virtual bool Load(Workflow::IWorkflow* workflow, Patient patient, Study study, const Series& series,
                      const std::vector<Tools::FilePath>& files, Tools::ProgressManager& progress);
    virtual bool LoadSeries(Workflow::IWorkflow* workflow, const Patient& patient, const Study& study,
                            const Series& series, Tools::ProgressManager& progress);
    // Empty sections shaped by the groups; no pixels are read.
    virtual bool SetSize(const DicomSeries& series);
    // The union of the section boxes; the empty box at the origin without sections.
    virtual void GetBoundingBox(Tools::Box3D<float>& box);
    // The polygon in which the plane of a slice view cuts the section that holds the avatar.
    virtual Type::Result GetSlicePlane(const GL::Texture3DSliceRenderParams& params,
                                       std::vector<Tools::Point3D<float>>& polygon);
    // The plane record of the section that holds the avatar, for the plane kinds 0 to 2: an Error for any other
    // kind, False without an avatar frame, and the section's Warning while that section is busy.
    virtual Type::Result GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane);
    // Null outside the list.
    virtual DicomSection* GetSection(int32_t index);
    virtual const DicomSection* GetSection(int32_t index) const;
    // The section whose box holds the avatar's origin, else the one with the nearest box centre.
    virtual Type::Result GetSection(Workflow::SelectionContextState& selection, GL::ISliceAvatar3D* avatar,
                                    int32_t& index);
    virtual void SetTransferFunction(const Corlune::TransferFunction1D& function);
    // The landmarks, then every section back to front along the view ray, all inside one saved attribute state.
    // Nothing while busy.
    virtual void Render(const DicomSection::VolumeRenderParams& params);
    // Every section's slice when the valid avatar boxes match the section list, then the landmarks near the
    // plane. Nothing while busy, for invalid parameters or without an avatar frame.
    virtual void Render(const DicomSection::SliceRenderParams& params);
    // The landmarks near the plane through the centre of the slice polygon.
    virtual void RenderLandmarksSlice(const DicomSection::SliceRenderParams& params);
    virtual std::unique_ptr<Corlune::LandmarkManager3D> CreateLandmarkManager();
    // Made on first use, with the scan as its container; any thread may ask.
    virtual Corlune::LandmarkManager3D* GetLandmarkManager();
    virtual int32_t GetNumberOfSections();
    // 0 for an index outside the list.
    virtual int32_t GetSectionWidth(int32_t index);
    virtual int32_t GetSectionHeight(int32_t index);
    virtual int32_t GetSectionDepth(int32_t index);
    // False, box untouched, for an index outside the list.
    virtual bool GetSectionBounds(int32_t index, Tools::Box3D<float>& box);
    virtual AnatomicalOrientation GetAnatomicalOrientation();
    // The first section's header; false, header untouched, without sections.
    virtual bool GetDicomInformation(DicomFile& header);
    // Whether some section's texture is missing; false while busy.
    virtual bool NeedToAllocateTextures();
    // Fills the texture of every section that lacks one, in list order, until an upload fails; with freeVoxels
    // each section whose texture is in place drops its voxels. True, doing nothing, while busy; false after a
    // failed upload.
    virtual bool AllocateTextures(Tools::ProgressManager* progress, bool freeVoxels);
    // Queues the upload of every section's texture for the GL object worker, for the window that will draw them
    // (LargeTexture3D::RequestUploads); nothing while busy.
    void RequestTextureUploads(UI::IGL* window, float priority);
    virtual void FreeMemory();
    virtual bool IsBusy() const;
    // The digest of every section's voxels in list order (see DicomSection::AddToMD5); false when a section has
    // no voxels, an update failed or the run was cancelled.
    virtual bool ComputeMD5(Tools::MD5& digest, Tools::ProgressManager& progress);
    // Rebuilds this scan as one section (type 6) of how much each voxel of the functional series in source (type
    // 5; one section per time point, those smaller than the largest left out) varies over time, in 0 to 2048,
    // once unsteady time points are rejected and the rest aligned in plane. False, this scan unchanged, when
    // source is this scan or of another type, has no time point, rejects every one or memory runs out.
    virtual bool ProcessFunctionalMRI(DicomScan& source, void* unused);
    // Every voxel of every section into the bins over the whole 16-bit range.
    virtual void ComputeHistogram(Math::Histogram& histogram, int32_t numberOfBins, Tools::ProgressManager& progress);
    virtual bool ShouldCreateZipArchive(Workflow::IWorkflow* workflow);
    virtual bool CreateZipArchive(const Patient& patient, const Study& study, const Series& series,
                                  const DicomSeries& groups, Tools::ProgressManager& progress);
    virtual Tools::FilePath GetZipArchivePath(const Patient& patient, const Study& study, const Series& series);
    virtual bool WriteZipArchive(Tools::FilePath& path, const Patient& patient, const Study& study,
                                 const Series& series, const DicomSeries& groups, Tools::ProgressManager& progress);
    // The caller holds the read lock.
    virtual bool GetSectionBoundingBoxUnlocked(Workflow::SelectionContextState& selection, int32_t index,
                                               Tools::Box3D<float>& box);
    virtual void OnSeriesGrouped(Workflow::IWorkflow* workflow, const DicomSeries& series);
    virtual bool ReadZipArchive(Tools::ZipArchive& archive, FileLists& files, std::vector<DicomArchive::SectionInfo>& shapes);
    // The value range that the section textures map.
    virtual void GetTextureRange(short& low, short& high);

    bool GetDefaultSliceAvatar(Workflow::SelectionContextState& selection, Tools::Point3D<float>& point) override;
    int32_t GetNumberOfSlicingSections(Workflow::SelectionContextState& selection) override;
    bool GetSectionBoundingBox(Workflow::SelectionContextState& selection, int32_t index,
                               Tools::Box3D<float>& box) override;
    int32_t MapIndexToHandle(Workflow::SelectionContextState& selection, int32_t index) override;
    int32_t MapHandleToIndex(Workflow::SelectionContextState& selection, int32_t handle) override;

    // Storage in a block store: the scan's own light part (type, orientation, landmarks) and heavy part (its
    // version) in its item, each section in a numbered child of the group kSectionsGroup under that item.
    static constexpr int32_t kLightVersion = 256;
    static constexpr int32_t kHeavyVersion = 256;
    static constexpr const char* kSectionsGroup = "SECTIONS_DicomScan";

    // With the sections' flags; the light part also counts moved landmarks.
    bool IsLightDirty() const override;
    bool IsHeavyDirty() const override;
    bool IsHeavyLoaded() const override;
    // The scan's own light part: moved landmarks or its own flag.
    bool NeedsLightWrite() const override;
    // Rebuilds the section list from the children and reads their light parts; the sections are kept when their
    // number matches. False for a newer version (nothing changed), a failed read or a cancel.
    bool ReadLight(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    bool WriteLight(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    // Reads the heavy parts of the sections that the light read made, then fills their textures' bricks.
    bool ReadHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    bool WriteHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    // Gives every section a child item of its own, deleting the children of sections that are gone. False
    // without an item of the scan's own or when a section is left without one.
    bool AssignHandles(Tools::Kestrow& store) override;
    bool OnSaveLightChildren(Tools::Kestrow& store, Tools::ProgressManager* progress) override;
    bool OnSaveHeavyChildren(Tools::Kestrow& store, Tools::ProgressManager* progress) override;

    // The value at a world point in the first section whose box holds it (lower faces inclusive, upper ones not;
    // an axis of no extent holds the points on its plane) and the distance to the nearest voxel centre. Take no
    // lock: the caller holds its own read lock on the scan.
    bool GetValue(const Tools::Point3D<float>& point, float& value, float& distance) const;
    // The same for a position in voxel coordinates, answered by the first section whose voxels reach it.
    bool GetVoxelValue(const Tools::Point3D<float>& voxelPoint, float& value, float& distance) const;
    // Central differences over step in the first section whose box holds the point, the probes kept in the box.
    bool GetGradient(const Tools::Point3D<float>& point, const Tools::Point3D<float>& step,
                     Tools::Point3D<float>& gradient) const;

    // The axis labels for a volume whose slices have this normal: the axis nearest the normal (ties to the later
    // test) decides which way the volume is seen.
    static void ChooseOrientation(AnatomicalOrientation& orientation, const Tools::Point3D<float>& normal);

    // A change of the setting reaches every section; false for the current value, and when no section changed.
    bool SetInternalNumberOfBits(uint32_t bits);
    uint32_t GetInternalNumberOfBits() const { return m_internalNumberOfBits; }
    // The voxels of a section, null for an index outside the list.
    Tools::Array3DLarge<short>* GetRawVolume(int32_t index);
    const Tools::Array3DLarge<short>* GetRawVolume(int32_t index) const;

    SectionList& GetSectionList() { return m_sections; }
    // The files of the last load whose slices did not read whole, in load order: their missing voxels are 0.
    // Read it once the load has returned.
    const std::vector<Tools::FilePath>& GetIncompleteSlices() const { return m_incompleteSlices; }

protected:
    // Gives a section of the list the scan's number of bits and its renderer and makes the scan its container;
    // the caller holds the writer lock.
    void AdoptSection(DicomSection* section);
    // The upload loop of AllocateTextures, busy or not; the caller holds the lock. The sections marked in refill
    // (by list index) are filled again even when they hold a texture, from their bricks' own buffers; one that the
    // loop does not reach after a failure is left without a texture.
    bool AllocateTexturesUnlocked(Tools::ProgressManager& progress, bool freeVoxels,
                                  const std::vector<bool>& refill = {});
    // Frees the textures of the sections marked stale (by list index) from index from on: they show voxels that
    // were read again. The caller holds the lock.
    void FreeStaleTextures(const std::vector<bool>& stale, size_t from);

private:
    // Fills one section per file list under the writer lock; groups for files on disk, shapes for an archive.
    bool LoadSections(const FileLists& lists, const DicomSeries* groups,
                      const std::vector<DicomArchive::SectionInfo>* shapes, Tools::ZipArchive* archive,
                      Tools::ProgressManager& progress);
    // What every load leaves: the scan dirty and its heavy part in memory.
    void EndLoad();
    // The caller holds the lock.
    const DicomSection* SectionAt(int32_t index) const;
    // The manager if there is one, without making it.
    Corlune::LandmarkManager3D* FindLandmarkManager() const;
    // The caller holds the writer lock.
    void DeleteSectionsUnlocked();
    // Saves the light or heavy pass of every section that it concerns, one step each; the caller holds the lock.
    bool SaveSectionsUnlocked(Tools::Kestrow& store, Tools::ProgressManager& progress, bool light);
    // One render or texture pass that found the scan idle: counted until it ends.
    class RenderPass;
    // For a change made under the shared lock while busy: waits until the passes that found the scan idle before
    // it was busy have ended. The caller has raised the busy count and holds no lock.
    void WaitForRenderPasses();

    // Read by the render threads while a worker rebuilds the list.
    mutable std::atomic<int32_t> m_busyCount{0};
    bool m_fromDatabase = false;
    std::atomic<uint32_t> m_internalNumberOfBits{1};
    int32_t m_type = 0;
    AnatomicalOrientation m_orientation;
    // Made by whichever thread asks first, under its own mutex; deleted under the writer lock, so that a render
    // holding the read lock keeps it.
    std::unique_ptr<Corlune::LandmarkManager3D> m_landmarkManager;
    mutable std::mutex m_landmarkManagerMutex;
    // The render passes under way, and the wake-up of a change waiting for them to end.
    std::atomic<int32_t> m_renderPasses{0};
    std::mutex m_renderPassMutex;
    std::condition_variable m_renderPassesEnded;
    SectionList m_sections;
    std::vector<Tools::FilePath> m_incompleteSlices;
};

}  // namespace Tessarin::Medical
