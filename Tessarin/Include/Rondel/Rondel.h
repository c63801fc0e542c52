#pragma once

#include "Tools/Array3D.h"
#include "Tools/Array3DLarge.h"
#include "Tools/Box3D.h"
#include "ToolsGL/Isosurface.h"
#include "Tools/Matrix4x4.h"
#include "Tools/MipMap3D.h"
#include "Tools/Mutex.h"
#include "Tools/Point3D.h"
#include "Tools/Ray3D.h"
#include "ToolsGL/TriangleMesh.h"
#include "Tools/WorkerThread.h"
#include "Tools/WorkerThreadMultiQueue.h"
#include "Type/BaseID.h"
#include "Workflow/DataContext.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessarin::Corlune {
class RenderingCompanion;
}
namespace Tessarin::UI {
class IGL;
}

TESSARIN_DATUM(Rondel, Segmentation)

namespace Tessarin::Tools {

class Polygon;
class ProgressManager;

// A volume press tool: grows a region through a volume by pressing a soft 3-D kernel outward from seed voxels,
// on a pyramid of the volume, on one thread per processor. Each press measures the volume under the kernel and
// the derived tool decides from the measurements whether the kernel belongs to the region. The region is shown
// as a marching-cubes preview surface labelled with its volume.
//
// The owner's thread prepares the volume, defines the kernel, selects levels, seeds and post-processes; the
// press threads press; the rendering thread draws. The owner must not rebuild or rewrite levels (PrepareVolume,
// DefineKernel, RefineToLevel, Commit, the dilations, FillPress, FreeMemory) while work items are being pressed.
// A derived tool whose AcceptPress reads its own members stops the press threads in its own destructor
// (GetPressThread().Stop()): the Rondel's destructor runs after those members are gone.
class Rondel : public Isosurface::IGrid, public Workflow::DataContext {
public:
    // A work item of the press queue: a voxel of level `level`, reached by the step `direction` (each component
    // -1, 0 or 1; zero for seeds).
    struct QPair {
        Point3D<int> position;
        Point3D<int> direction;
        int32_t level = 0;
    };

    // What one press measured: the kernel-weighted volume values under it and the step differences, each as
    // minimum, maximum, mean, population variance and standard deviation; position is the pressed voxel.
    struct PressStatistics {
        float valueMin = 0.0f;
        float valueMax = 0.0f;
        float valueMean = 0.0f;
        float valueVariance = 0.0f;
        float valueStdDev = 0.0f;
        float stepMin = 0.0f;
        float stepMax = 0.0f;
        float stepMean = 0.0f;
        float stepVariance = 0.0f;
        float stepStdDev = 0.0f;
        Point3D<int> position;
    };

    struct Sample {
        Point3D<int> position;
        float valueMin = 0.0f;
        float valueMax = 0.0f;
        float valueMean = 0.0f;
        float valueVariance = 0.0f;
        float valueStdDev = 0.0f;
    };

    struct KernelVoxel {
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        float weight = 0.0f;
    };

    // The kernel at one level: the centre entry (index 13) views the kernel pyramid's level, the other 26 hold,
    // for the step (dx, dy, dz) at 9 (dz + 1) + 3 (dy + 1) + (dx + 1), the voxels whose weight changes with it.
    struct KernelLevel {
        static constexpr int kCentre = 13;
        static int IndexOf(const Point3D<int>& step) { return 9 * (step.z + 1) + 3 * (step.y + 1) + (step.x + 1); }

        std::array<Array3D<float>, 27> variants;
        // Bounds of each variant's non-zero voxels; width, height and depth are last minus first.
        std::array<Box3D<int>, 27> variantBoxes;
        Point3D<int> size;
        std::array<std::vector<KernelVoxel>, 27> variantVoxels;
    };

    // One kept level of the volume pyramid, finest first.
    struct Level {
        bool hasPress = false;
        // The level's samples in the pyramid (not owned), with its padded dimensions.
        Array3D<short> volume;
        Point3D<int> size;
        Point3D<float> spacing;
        // The voxels presses have touched, both corners inclusive; empty while a lower corner exceeds the upper.
        Point3D<int> regionMin;
        Point3D<int> regionMax;
        Array3DLarge<float> press;
        Array3DLarge<float> marks;
        KernelLevel kernel;
    };

    // The arguments of the last preparation; the volume is compared by identity only.
    struct PressInputs {
        const void* volume = nullptr;
        Box3D<float> volumeBox;
        Box3D<float> requestBox;
        int32_t mipmapMode = 1;
        Point3D<float> spacing;
    };

    // The press queue and its threads, one per processor.
    class PressThread : public WorkerThreadMultiQueue<QPair> {
    public:
        PressThread() : WorkerThreadMultiQueue<QPair>("PressThread") {}
        void SetOwner(Rondel* owner) { m_owner = owner; }
        Rondel* GetOwner() const { return m_owner; }

        void OnWork(QPair& item, int partition) override;
        void OnAllWorkDone() override;

    private:
        Rondel* m_owner = nullptr;
    };

    Rondel();
    Rondel(const Rondel& other);
    Rondel& operator=(const Rondel& other);
    ~Rondel() override;

    // The grid the preview surface is extracted from: the current level's press values, attenuated by the marks.
    // Its range follows the growing region; ExtractSurface extracts from a view of it whose range is fixed.
    Point3D<int> GetMinimumIndex() override;
    Point3D<int> GetMaximumIndex() override;
    Point3D<float> GetOrigin() override;
    Point3D<float> GetSpacing() override;
    void GetCubeValues(int i, int j, int k, float values[8]) override;

    virtual bool QueryFlag();
    virtual void Render(UI::IGL* window, Corlune::RenderingCompanion& companion);
    virtual bool Intersect(const Ray3D<float>& plane, Polygon& out);
    virtual void CopyRenderMesh(TriangleMesh& target);
    virtual Point3D<int> GetRegionStart();
    virtual Point3D<int> GetRegionEnd();
    virtual void OnBeforeFinish();
    virtual void FreeMemory();
    virtual void CopyActiveRegion(Array3DLarge<float>& out, Point3D<int>& min, Point3D<int>& max,
                                  Box3D<float>& worldBox, Point3D<float>& spacing);
    virtual void PrepareVolume(const Array3DLarge<unsigned char>& volume, const Box3D<float>& volumeBox,
                               const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                               Point3D<float> spacing);
    virtual void PrepareVolume(const Array3DLarge<short>& volume, const Box3D<float>& volumeBox,
                               const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                               Point3D<float> spacing);
    virtual void OnSubVolumeExtracted(Array3DLarge<short>& subVolume, Box3D<float>& box, ProgressManager* progress);
    virtual void OnVolumeResampled(Array3DLarge<short>& resampled, Box3D<float>& box, Point3D<float> spacing);
    virtual void ResampleVolume(const Array3DLarge<short>& source, const Box3D<float>& box, Array3DLarge<short>& out,
                                Point3D<float> spacing, ProgressManager* progress);
    virtual void ComputeVolumeStatistics(const Array3DLarge<short>& volume, float& min, float& max, float& mean,
                                         float& variance, float& stdDev, ProgressManager* progress);
    virtual void DefineKernelShape(Array3DLarge<float>& kernel, Point3D<float> spacing,
                                   Math::Matrix4x4<float>& transform, ProgressManager* progress);
    virtual void QueueNeighbours(QPair item);
    virtual bool ExtractSurface(float isoValue);
    virtual bool AcceptPress(const PressStatistics& statistics) = 0;
    virtual void OnBeforePress(QPair item);
    virtual void AddSample(const PressStatistics& statistics);

    // Volume preparation.
    bool ExtractSubVolume(const Array3DLarge<short>& volume, const Box3D<float>& volumeBox, const Box3D<float>& box,
                          Array3DLarge<short>& out, Box3D<float>& outBox);
    bool ExtractSubVolume(const Array3DLarge<unsigned char>& volume, const Box3D<float>& volumeBox,
                          const Box3D<float>& box, Array3DLarge<short>& out, Box3D<float>& outBox);
    static short SampleTrilinearShort(const Array3DLarge<short>& volume, Point3D<float> position);
    void ProcessMipmap();

    // The kernel.
    void DefineKernel(const std::string& name, ProgressManager* progress);
    std::string GetKernelName() const { return kernelName; }
    static int MakeSphereKernel(Array3DLarge<float>& kernel, Point3D<float> spacing, float innerRadius,
                                float outerRadius);
    static int MakeBoxKernel(Array3DLarge<float>& kernel, Point3D<float> spacing, Point3D<float> inner,
                             Point3D<float> outer);
    void TransformKernel(const Math::Matrix4x4<float>& transform, ProgressManager* progress);
    void OptimizeKernel(ProgressManager* progress);
    static void ComputeKernelDifference(int dx, int dy, int dz, const Array3D<float>& kernel, Array3D<float>& variant,
                                        Box3D<int>& bounds);
    static void CollectKernelVoxels(const Array3D<float>& variant, std::vector<KernelVoxel>& voxels);
    static float SampleTrilinear(const Array3DLarge<float>& array, Point3D<float> position);

    // Seeds and growing.
    bool AddSeed(Point3D<int> position, bool mark, int mode);
    void Press(QPair item, bool& refreshed);
    void ClearPendingWork();
    bool Sample(std::vector<struct Sample>& out);
    void Commit();
    int Dilate2D(int iterations);
    void Dilate3D(int iterations);

    // The preview surface.
    bool TryExtractSurface(float isoValue);
    void OnFinish();

    // Levels: selection only ever moves to a finer level, carrying the press result down.
    void RefineToLevel(int level);
    void SelectLevelBySize(int maxDimension);
    void SelectLevelBySpacing(float spacing);
    void SelectFinestLevel();
    QPair ConvertToCurrentLevel(const QPair& item) const;

    // World coordinates of the current level: voxel i lies at origin + i * spacing.
    Point3D<int> WorldToIndex(Point3D<float> p) const;
    Point3D<float> IndexToWorld(Point3D<int> i) const;
    Box3D<float> GetSubVolumeBox() const { return subVolumeBox; }
    Box3D<float>& GetSubVolumeBox() { return subVolumeBox; }

    // The current level.
    Array3DLarge<float>& GetPressArray();
    Point3D<int> GetPressDimensions();
    Point3D<int> GetLevelSize();
    Point3D<float> GetLevelSpacing();
    float GetPressValue(int& x, int& y, int& z);
    float GetPressValue(Point3D<int> p);
    Point3D<float> GetPressGradient(int& x, int& y, int& z);
    float GetMarkValue(int& x, int& y, int& z);
    float GetMarkValue(Point3D<int> p);
    void SetMarkValue(int& z, int& y, int& x, float& value);
    void CopyIntoMarks(const Array3DLarge<float>& source, Point3D<int> from, Point3D<int> to);
    void FillPress(float value);

    int GetCurrentLevel() const { return currentLevel; }
    int GetNumberOfLevels() const { return int(levels.size()); }
    int GetPressCount() const { return pressCount.load(); }
    float GetSurfaceVolume() const { return surfaceVolume.load(); }
    void GetVolumeStatistics(float& min, float& max, float& mean, float& variance, float& stdDev) const;

protected:
    PressThread& GetPressThread() { return pressThread; }

    float volumeMin = 0.0f;
    float volumeMax = 0.0f;
    float volumeMean = 0.0f;
    float volumeVariance = 0.0f;
    float volumeStdDev = 0.0f;
    // The preview surface, and the lock that every access to it takes.
    TriangleMesh renderMesh;
    Mutex renderMeshMutex;
    // Written by the extraction on a press thread, read by Render without a lock.
    std::atomic<float> surfaceVolume{0.0f};
    Box3D<int> limitBox;
    std::vector<struct Sample>* sampleList = nullptr;
    SafeThreadDestroy<PressThread> pressThread;
    std::atomic<int32_t> extractBusy{0};
    int32_t refreshInterval = 500;
    Mutex extractMutex;
    std::atomic<int32_t> pressCount{0};
    PressInputs lastInputs;
    Box3D<float> subVolumeBox;
    MipMap3D volumeMipmap;
    MipMap3D kernelMipmap;
    Array3DLarge<float> kernel;
    std::map<std::string, std::unique_ptr<std::vector<KernelLevel>>> kernelCache;
    std::string kernelName;
    int32_t currentLevel = 0;
    bool suppressExtraction = false;
    std::vector<Level> levels;

private:
    // The grid as one extraction sees it: its range is fixed when the extraction starts, while the presses go on.
    class SurfaceGrid;

    float GridValue(Level& level, const Point3D<int>& v);
    template <typename Voxel>
    void PrepareAnyVolume(const Array3DLarge<Voxel>& volume, const Box3D<float>& volumeBox,
                          const Box3D<float>& requestBox, int mipmapMode, ProgressManager* progress,
                          Point3D<float> spacing);
    bool IsReuse(const void* volume, const Box3D<float>& volumeBox, const Box3D<float>& requestBox, int mipmapMode,
                 const Point3D<float>& spacing) const;
    void ResetPressState();
    void ClearKernelCache();
    void DropLevels();
    Level* GetCurrent();
    bool HasKernel(const Level& level) const;
    void Stamp(Level& level, const std::vector<KernelVoxel>& voxels, const Point3D<int>& offset);
};

}  // namespace Tessarin::Tools
