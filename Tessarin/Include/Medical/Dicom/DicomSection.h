#pragma once

#include "Corlune/Volume/Insight3D.h"
#include "GL/Texture3D.h"
#include "Medical/Dicom/BusyScope.h"
#include "Medical/Dicom/DicomFile.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "Tools/IKestrowTwoPass.h"
#include "ToolsGL/Isosurface.h"
#include "Tools/Point3D.h"
#include "Tools/Vector3D.h"
#include "Tools/VolumeSampler.h"
#include "Type/Result.h"
#include "Workflow/DataContext.h"
#include "Workflow/SelectionRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Corlune {
class RenderingCompanion;
}  // namespace Tessarin::Corlune

namespace Tessarin::Math {
class Histogram;
}  // namespace Tessarin::Math

namespace Tessarin::Tools {
class MD5;
class ProgressManager;
class TriangleMesh;
}  // namespace Tessarin::Tools

namespace Tessarin::Medical {

class DicomContiguousGroup;

// One run of equally sized parallel slices of a DICOM series as one signed 16-bit volume. The section keeps the
// first slice's header whole and, per slice, only the tags in which that slice differs from it; its box runs
// from the first to the last slice centre in patient millimetres. It is stored in a light part (box and header)
// and a heavy part (slice records and voxels), and it is the grid of its own isosurface extraction.
class DicomSection : public Workflow::DataContext, public Tools::Isosurface::IGrid, public Tools::IKestrowTwoPass {
public:
    static constexpr int32_t kLightVersion = 256;
    static constexpr int32_t kHeavyVersion = 257;

    // What the section adds to a draw call: the window's companion, the landmarks and the DICOM window.
    template <typename Base>
    class RenderParamsOf : public Base {
    public:
        bool IsValid() const override { return Base::IsValid() && companion != nullptr; }

        // Takes the window from the frame's selection snapshot when the context it was taken from holds the
        // window-level behaviour; otherwise the window stays as it is.
        void ApplyWindowWidthLevel() { DicomSection::ReadWindowWidthLevel(this->selectionSnapshot, windowWidthLevel); }

        Corlune::RenderingCompanion* companion = nullptr;
        // Handed unchanged to the drawing of the landmarks.
        std::vector<Workflow::SelectionRequest> selectionRequests;
        bool drawLandmarks = true;
        WindowWidthLevel windowWidthLevel;
    };

    // Writes the window of the snapshot into out when the snapshot's context holds the window-level behaviour.
    static bool ReadWindowWidthLevel(Workflow::SelectionContextSnapshot* snapshot, WindowWidthLevel& out);

    // The section's renderer: the volume renderer whose fragment programs read the section's signed 16-bit
    // texture (stored shifted into 0 .. 1) and window it with the DICOM window.
    class SectionInsight : public Corlune::Insight3D {
    public:
        ~SectionInsight() override;
        // Types 0 to 2 are the base's vertex programs; 3 to 5 the section's slice, volume and lit volume
        // programs, whatever the texture's format. An Error for any other type, the text left as it is.
        Type::Result GetShaderProgram(int type, std::string& text) override;
    };

    using SliceRenderParams = RenderParamsOf<Corlune::Insight3D::SliceRenderParams>;
    using VolumeRenderParams = RenderParamsOf<Corlune::Insight3D::VolumeRenderParams>;
    using Sampler = Tools::VolumeSampler<Tools::Array3DLarge<short>>;

    // fromDatabase: the owning scan was loaded from the local patient database, whose files stay where they are,
    // so the heavy part stores no voxels.
    explicit DicomSection(bool fromDatabase = false);
    // The bases and then the content; the copy has its own busy count and bit setting.
    DicomSection(const DicomSection& other);
    ~DicomSection() override;

    // Header, box, slice records, voxels and the database flag; both parts become dirty.
    virtual DicomSection& operator=(const DicomSection& other);
    // Empties the section, then sizes it (negative sizes count as 0); a size with z below 1 leaves it empty.
    // False, with no voxels, when the voxels could not be allocated; records and box are set all the same. A
    // section whose voxels are in memory counts as heavy-loaded, so a heavy save writes them.
    virtual bool Allocate(const Tools::Box3D<float>& box, const Tools::Point3D<int>& size);
    // Header, records and box of a contiguous group of headers; the voxels are allocated, not read (false, with
    // no voxels and not heavy-loaded, when they could not be).
    virtual bool AllocateFromFiles(const DicomContiguousGroup& group);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual int32_t GetDepth() const;
    virtual Tools::Point3D<int> GetSize() const;
    virtual bool IsFromDatabase() const;
    virtual void FreeMemory();
    virtual const DicomFile& GetHeader() const;
    // The full header of one slice: the section header with the slice's own tags over it.
    virtual bool GetSlice(int32_t index, DicomFile& header) const;
    virtual void GetVoxelSpacing(Tools::Vector3D<float>& spacing) const;
    virtual void GetBoundingBox(Tools::Box3D<float>& box) const;
    virtual bool Contains(const Tools::Point3D<float>& point, int flags) const;
    // True when the texture holds data, or when there are no voxels to hold; false while busy and before the
    // renderer exists.
    virtual bool IsTextureAllocated();
    // Uploads the voxels into the renderer's bricks at the internal number of bits and places them in the box;
    // the value range is not used. The section is busy meanwhile.
    virtual bool AllocateTexture(short low, short high, Tools::ProgressManager* progress);
    virtual bool FreeTexture();
    // 0 while busy.
    virtual int32_t GetTextureWidth();
    virtual int32_t GetTextureHeight();
    virtual int32_t GetTextureDepth();
    virtual Tools::Point3D<int> GetTextureSize();
    // The corners in which the avatar's plane cuts the box, in order around the polygon: a Warning when the plane
    // does not reach the box, False when it touches fewer than three corners.
    virtual Type::Result GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params,
                                       std::vector<Tools::Point3D<float>>& polygon);
    // The centre of the texture's slice polygon and the plane's normal; a Warning while busy, the plane untouched.
    virtual Type::Result GetSlicePlane(const GL::Texture3D::SliceAvatarParams& params, Tools::Ray3D<float>& plane);
    // Draw through the renderer with the parameters' window; while busy they draw nothing and answer true.
    virtual bool RenderVolume(const VolumeRenderParams& params);
    virtual bool RenderSlice(const SliceRenderParams& params);
    virtual bool SetTransferFunction(const Corlune::TransferFunction1D& function);
    // Frees the voxels alone; header, records and box stay, so the section can still be sliced.
    virtual void FreeHeavyData();
    // The renderer made on first use; subclasses give their own.
    virtual std::unique_ptr<SectionInsight> CreateInsight();
    virtual bool IsBusyDontRender() const;

    // The isosurface grid: the full voxels or the mip-map level the last extraction chose.
    Tools::Point3D<int> GetMinimumIndex() override;
    Tools::Point3D<int> GetMaximumIndex() override;
    Tools::Point3D<float> GetOrigin() override;
    // The box size over (size - 1) per axis, with at least 1 below it.
    Tools::Point3D<float> GetSpacing() override;
    void GetCubeValues(int i, int j, int k, float values[8]) override;
    void GetRowValues(int j, int k, float* values) override;

    bool IsLightDirty() const override;
    bool IsHeavyDirty() const override;
    bool NeedsLightWrite() const override;
    bool ReadLight(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    bool WriteLight(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    // False when a step was cancelled, so that a cut short heavy part never replaces the stored one.
    bool ReadHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    bool WriteHeavy(Tools::KestrowFile& file, Tools::ProgressManager* progress) override;
    bool OnSaveLightChildren(Tools::Kestrow& store, Tools::ProgressManager* progress) override;
    bool OnSaveHeavyChildren(Tools::Kestrow& store, Tools::ProgressManager* progress) override;

    // The stored forms on any stream; the item-file overrides call these.
    bool ReadLight(Tools::IFile& file);
    bool WriteLight(Tools::IFile& file);
    bool ReadHeavy(Tools::IFile& file, Tools::ProgressManager* progress);
    bool WriteHeavy(Tools::IFile& file, Tools::ProgressManager* progress);

    Tools::Array3DLarge<short>& GetVoxels() { return m_voxels; }
    const Tools::Array3DLarge<short>& GetVoxels() const { return m_voxels; }
    // Index 0 also makes the header the section header; false outside the slice records.
    bool SetSliceHeader(const DicomFile& header, int32_t index);
    const Sampler& GetSampler() const { return m_sampler; }
    // Made once, under one lock for all sections, so that two threads asking at once get the same renderer.
    SectionInsight* GetInsight();
    GL::LargeTexture3D* GetTexture() { return GetInsight(); }
    // 1 keeps the texture in 16-bit luminance, 0 in 8-bit; a change switches every brick and is announced to
    // the section's listeners. False for the current value.
    bool SetInternalNumberOfBits(int32_t bits);
    int32_t GetInternalNumberOfBits() const { return m_internalNumberOfBits; }
    void UpdateSampler();
    // The marching-cubes surface at iso; a volume longer than limit on some axis is first mip-mapped and the
    // coarsest needed level of at most two halvings is extracted. True also when cancelled.
    bool ExtractIsosurface(float iso, Tools::TriangleMesh& mesh, int32_t limit, Tools::ProgressManager& progress);
    // The mip-map level of a volume of this size, of the given number of levels, that a surface is extracted
    // from: the first level no longer than the limit or thinner than 8 voxels on some axis, else the last one.
    static int32_t ChooseSurfaceLevel(const Tools::Point3D<int>& size, int32_t levels, int32_t limit);
    // The digest of the voxels as little-endian 16-bit values, slice by slice and row by row, one progress step
    // a slice. False for a section without voxels, a failed update or a cancel.
    bool ComputeMD5(Tools::MD5& digest, Tools::ProgressManager& progress) const;
    bool AddToMD5(Tools::MD5& digest, Tools::ProgressManager& progress) const;
    // Every voxel into bins over the whole 16-bit range; values outside count in the first or last bin.
    static constexpr float kHistogramLow = -32768.0f;
    static constexpr float kHistogramHigh = 32767.0f;
    void ComputeHistogram(Math::Histogram& histogram, int32_t numberOfBins, Tools::ProgressManager& progress) const;
    void AddToHistogram(Math::Histogram& histogram, Tools::ProgressManager& progress) const;
    // Adds how often each voxel value occurs to a table of Histogram::kNumberOfValues counts (value v at
    // v + 32768), one progress step a slice; a table of another size is left alone.
    void CountValues(std::vector<uint64_t>& counts, Tools::ProgressManager& progress) const;
    bool IsGridUsingFullVoxels() const { return m_gridUsesFullVoxels; }
    const Tools::Point3D<int>& GetGridSize() const { return m_gridSize; }

protected:
    // For a section whose voxels were filled in place: the header, one record per slice (the tags in which the
    // slice differs from the header) and the box become the section's; the depth is the number of records.
    void SetGeometry(const DicomFile& header, std::vector<DicomFile> sliceRecords, const Tools::Box3D<float>& box);

private:
    void Assign(const DicomSection& other);
    // The renderer if it exists, without making one.
    SectionInsight* FindInsight() const;
    bool ReadHeavyData(Tools::IFile& file, Tools::ProgressManager* progress);
    bool WriteHeavyData(Tools::IFile& file, Tools::ProgressManager* progress);

    std::atomic<int32_t> m_internalNumberOfBits{1};
    // Made and read under the lock of all sections.
    std::unique_ptr<SectionInsight> m_insight;
    // Read by render threads while a worker changes the section.
    mutable std::atomic<int32_t> m_busyCount{0};
    bool m_fromDatabase;
    Sampler m_sampler{nullptr, Tools::Box3D<float>(), 0.0f};
    Tools::Array3D<short> m_isosurfaceGrid;
    Tools::Point3D<int> m_gridSize;
    bool m_gridUsesFullVoxels = true;
    DicomFile m_header;
    Tools::Box3D<float> m_box;
    // The records made so far: none beyond the depth, and a slice without one differs in no tag.
    std::vector<DicomFile> m_sliceRecords;
    int32_t m_depth = 0;
    Tools::Array3DLarge<short> m_voxels;
};

}  // namespace Tessarin::Medical
