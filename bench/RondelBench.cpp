// Region growing through a 256^3 int16 volume holding a lumpy object: a chain of overlapping balls of radius 20
// to 40 (about 2 M voxels of 1000 +- 60) in a background of 0 +- 60, grown from one seed inside it.
// Ours: the Rondel with a tool that accepts a press whose value mean is at least 500, on one thread per
// processor, at level 0; and coarse growth (the level whose largest side is at most 64) followed by
// RefineToLevel(0), with that tool and with one that divides the value mean by the mean weight of the kernel
// voxels measured. The volume is prepared once; each run takes the reuse path, which clears the press state.
// The press statistics weigh each volume value by its kernel weight, and a coarse level's kernel is the kernel's
// pyramid level, each weight the mean of the finer weights under it: the default ball at the level of 64 voxels
// keeps 26 voxels with a mean weight of 0.31, so a press inside the object measures a value mean near 310 and
// the plain tool rejects the seed. The coarse rows print how many presses were accepted and that mean weight;
// a row that grew nothing says so, since its times then compare no growth with a whole flood.
// Peers: ITK 5's NeighborhoodConnectedImageFilter (radius 5, lower 500) for level 0; its
// ConnectedThresholdImageFilter (full connectivity, lower 500) and scikit-image's segmentation.flood
// (connectivity 3, on the volume thresholded at 500, timed inside its Python process) for the coarse path.
// The region sizes are printed (ours: press value at least 0.5); a Rondel region under half a peer's fails
// the run.

#include "Tools/Array3DLarge.h"
#include "Rondel/Rondel.h"

#include "PeerTools.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <itkConnectedThresholdImageFilter.h>
#include <itkImage.h>
#include <itkImportImageFilter.h>
#include <itkImageRegionConstIterator.h>
#include <itkNeighborhoodConnectedImageFilter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr int kSide = 256;

struct Ball {
    float x, y, z, r;
};

// Balls along a helix, each overlapping the next.
std::vector<Ball> ChainOfBalls()
{
    std::vector<Ball> balls;
    for (int i = 0; i < 24; ++i) {
        const float t = float(i) / 23.0f;
        const float angle = t * 6.2831853f * 1.5f;
        balls.push_back(Ball{128.0f + 70.0f * std::cos(angle), 128.0f + 70.0f * std::sin(angle), 40.0f + 176.0f * t,
                             20.0f + 20.0f * float((i * 7) % 11) / 10.0f});
    }
    return balls;
}

int Noise(int x, int y, int z)
{
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    return int((h ^ (h >> 13)) % 121u) - 60;
}

struct Phantom {
    Array3DLarge<short> volume;
    std::vector<short> flat;
    long objectVoxels = 0;
    Point3D<int> seed;

    Phantom()
    {
        const std::vector<Ball> balls = ChainOfBalls();
        volume.Allocate(kSide, kSide, kSide);
        flat.resize(size_t(kSide) * kSide * kSide);
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    bool inside = false;
                    for (const Ball& b : balls) {
                        const float dx = float(x) - b.x, dy = float(y) - b.y, dz = float(z) - b.z;
                        if (dx * dx + dy * dy + dz * dz <= b.r * b.r) {
                            inside = true;
                            break;
                        }
                    }
                    objectVoxels += inside ? 1 : 0;
                    const short v = short((inside ? 1000 : 0) + Noise(x, y, z));
                    volume.GetSlice(z).GetRow(y)[x] = v;
                    flat[(size_t(z) * kSide + size_t(y)) * kSide + size_t(x)] = v;
                }
        seed = Point3D<int>(int(balls[0].x), int(balls[0].y), int(balls[0].z));
    }
};

Phantom& GetPhantom()
{
    static Phantom phantom;
    return phantom;
}

class MeanTool : public Rondel {
public:
    MeanTool() { GetPressThread().Start(nullptr); }
    ~MeanTool() override { GetPressThread().Stop(); }
    bool AcceptPress(const PressStatistics& s) override { return s.valueMean >= 500.0f; }

    void Prepare(const Phantom& p)
    {
        const Box3D<float> box(0, 0, 0, kSide - 1, kSide - 1, kSide - 1);
        PrepareVolume(p.volume, box, box, 1, nullptr, Point3D<float>());
    }
    // Grows from the seed at the current level and waits until every press is done.
    void Grow(const Point3D<int>& seedAtLevel0)
    {
        const QPair seed = ConvertToCurrentLevel(QPair{seedAtLevel0, Point3D<int>(), 0});
        GetPressThread().Reset();
        AddSeed(seed.position, true, 0);
        GetPressThread().Wait();
    }
    const KernelLevel& GetKernelLevel(int level) const { return levels[size_t(level)].kernel; }
    long RegionSize()
    {
        long n = 0;
        Array3DLarge<float>& press = GetPressArray();
        const Point3D<int> size = GetLevelSize();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    n += press.GetSlice(z).GetRow(y)[x] >= 0.5f ? 1 : 0;
        return n;
    }
};

// The same criterion on the volume's own values: the kernel-weighted value mean divided by the mean weight of
// the kernel voxels that were measured, that is the weighted mean of the volume under the kernel. A coarse
// level's kernel has low weights (a mean of 0.31 at the level of 64 voxels for the default ball), under which
// a plain value mean of 500 accepts nothing.
class WeightedMeanTool : public MeanTool {
public:
    bool AcceptPress(const PressStatistics& s) override
    {
        const Level& level = levels[size_t(GetCurrentLevel())];
        const float weight = MeanWeight(level.kernel, t_direction);
        return weight > 0.0f && s.valueMean / weight >= 500.0f;
    }
    void OnBeforePress(QPair item) override { t_direction = item.direction; }

private:
    static float MeanWeight(const KernelLevel& kernel, const Point3D<int>& step)
    {
        const std::vector<KernelVoxel>& voxels = kernel.variantVoxels[size_t(KernelLevel::IndexOf(step))];
        double sum = 0;
        for (const KernelVoxel& v : voxels)
            sum += v.weight;
        return voxels.empty() ? 0.0f : float(sum / double(voxels.size()));
    }
    static thread_local Point3D<int> t_direction;
};
thread_local Point3D<int> WeightedMeanTool::t_direction;

std::map<std::string, long>& RegionSizes()
{
    static std::map<std::string, long> sizes;
    return sizes;
}

template <typename Tool>
MeanTool& PreparedTool()
{
    static MeanTool* tool = [] {
        MeanTool* t = new Tool();
        const auto begin = std::chrono::steady_clock::now();
        t->Prepare(GetPhantom());
        t->DefineKernel("ball", nullptr);
        std::printf("preparing the 256^3 volume and its kernel for a tool (once): %.3f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        return t;
    }();
    return *tool;
}

void BM_RondelLevel0(benchmark::State& state)
{
    const Phantom& phantom = GetPhantom();
    MeanTool& tool = PreparedTool<MeanTool>();
    for (auto _ : state) {
        tool.Prepare(phantom);
        tool.DefineKernel("ball", nullptr);
        tool.SelectFinestLevel();
        tool.Grow(phantom.seed);
    }
    RegionSizes()["ours level 0"] = tool.RegionSize();
}
BENCHMARK(BM_RondelLevel0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// What a coarse growth did before its refinement: the presses it accepted, and the level it grew on with the
// weights of its kernel's centre variant (the one every seed is pressed with).
struct CoarseGrowth {
    int acceptedPresses = 0;
    int level = 0;
    Point3D<int> size;
    size_t kernelVoxels = 0;
    double kernelWeight = 0;
};

std::map<std::string, CoarseGrowth>& CoarseGrowths()
{
    static std::map<std::string, CoarseGrowth> growths;
    return growths;
}

template <typename Tool>
void GrowCoarseThenRefine(benchmark::State& state, const char* name)
{
    const Phantom& phantom = GetPhantom();
    MeanTool& tool = PreparedTool<Tool>();
    CoarseGrowth growth;
    for (auto _ : state) {
        tool.Prepare(phantom);
        tool.DefineKernel("ball", nullptr);
        tool.SelectLevelBySize(64);
        tool.Grow(phantom.seed);
        growth.acceptedPresses = tool.GetPressCount();
        growth.level = tool.GetCurrentLevel();
        growth.size = tool.GetLevelSize();
        tool.RefineToLevel(0);
    }
    const auto& voxels = tool.GetKernelLevel(growth.level).variantVoxels[Rondel::KernelLevel::kCentre];
    growth.kernelVoxels = voxels.size();
    for (const Rondel::KernelVoxel& v : voxels)
        growth.kernelWeight += v.weight;
    CoarseGrowths()[name] = growth;
    RegionSizes()[name] = tool.RegionSize();
}

void BM_RondelCoarseThenRefine(benchmark::State& state)
{
    GrowCoarseThenRefine<MeanTool>(state, "ours coarse, refined (value mean)");
}
BENCHMARK(BM_RondelCoarseThenRefine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_RondelCoarseWeightedThenRefine(benchmark::State& state)
{
    GrowCoarseThenRefine<WeightedMeanTool>(state, "ours coarse, refined (weighted mean)");
}
BENCHMARK(BM_RondelCoarseWeightedThenRefine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

using ItkVolume = itk::Image<short, 3>;
using ItkMask = itk::Image<unsigned char, 3>;

ItkVolume::Pointer ImportPhantom(const Phantom& p)
{
    auto import = itk::ImportImageFilter<short, 3>::New();
    ItkVolume::SizeType size;
    size.Fill(kSide);
    ItkVolume::IndexType start;
    start.Fill(0);
    import->SetRegion(ItkVolume::RegionType(start, size));
    import->SetImportPointer(const_cast<short*>(p.flat.data()), p.flat.size(), false);
    import->Update();
    return import->GetOutput();
}

long CountMask(ItkMask* mask)
{
    long n = 0;
    itk::ImageRegionConstIterator<ItkMask> it(mask, mask->GetLargestPossibleRegion());
    for (it.GoToBegin(); !it.IsAtEnd(); ++it)
        n += it.Get() != 0 ? 1 : 0;
    return n;
}

ItkVolume::IndexType ItkSeed(const Phantom& p)
{
    ItkVolume::IndexType seed;
    seed[0] = p.seed.x;
    seed[1] = p.seed.y;
    seed[2] = p.seed.z;
    return seed;
}

// Runs an ITK region-growing filter from the seed with lower bound 500, as configure sets it up further.
template <typename Filter, typename Configure>
void RunItkGrowth(benchmark::State& state, const char* name, Configure configure)
{
    const Phantom& phantom = GetPhantom();
    ItkVolume::Pointer input = ImportPhantom(phantom);
    long n = 0;
    for (auto _ : state) {
        auto filter = Filter::New();
        filter->SetInput(input);
        filter->SetLower(500);
        filter->SetUpper(32767);
        filter->SetReplaceValue(1);
        filter->AddSeed(ItkSeed(phantom));
        configure(*filter);
        filter->Update();
        n = CountMask(filter->GetOutput());
    }
    RegionSizes()[name] = n;
}

void BM_PeerItkNeighborhoodConnected(benchmark::State& state)
{
    using Filter = itk::NeighborhoodConnectedImageFilter<ItkVolume, ItkMask>;
    RunItkGrowth<Filter>(state, "ITK NeighborhoodConnected", [](Filter& filter) {
        ItkVolume::SizeType radius;
        radius.Fill(5);
        filter.SetRadius(radius);
    });
}
BENCHMARK(BM_PeerItkNeighborhoodConnected)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PeerItkConnectedThreshold(benchmark::State& state)
{
    using Filter = itk::ConnectedThresholdImageFilter<ItkVolume, ItkMask>;
    RunItkGrowth<Filter>(state, "ITK ConnectedThreshold", [](Filter& filter) {
        filter.SetConnectivity(itk::ConnectedThresholdImageFilterEnums::Connectivity::FullConnectivity);
    });
}
BENCHMARK(BM_PeerItkConnectedThreshold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// scikit-image in its own Python process on the same voxels; the time is the one Python measures around the
// threshold and the flood, without the start of the interpreter or the reading of the file.
void BM_PeerSkimageFlood(benchmark::State& state)
{
    const Phantom& phantom = GetPhantom();
    LumivaneBench::ScratchFolder folder;
    folder.Write("volume.raw", phantom.flat.data(), phantom.flat.size() * sizeof(short));
    const std::string script =
        "import sys, time, numpy as np\n"
        "from skimage.segmentation import flood\n"
        "v = np.fromfile('volume.raw', dtype=np.int16).reshape(256, 256, 256)\n"
        "t = time.perf_counter()\n"
        "m = flood(v >= 500, (" +
        std::to_string(phantom.seed.z) + ", " + std::to_string(phantom.seed.y) + ", " +
        std::to_string(phantom.seed.x) +
        "), connectivity=3)\n"
        "t = time.perf_counter() - t\n"
        "open('result.txt', 'w').write('%.6f %d\\n' % (t, int(m.sum())))\n";
    folder.Write("flood.py", script.data(), script.size());
    for (auto _ : state) {
        if (!LumivaneBench::RunPeer(folder, "/usr/bin/python3 flood.py")) {
            state.SkipWithError("python3 with scikit-image is missing (scripts/install-bench-deps.sh)");
            return;
        }
        double seconds = 0;
        long n = 0;
        if (FILE* result = std::fopen(folder.File("result.txt").c_str(), "r")) {
            if (std::fscanf(result, "%lf %ld", &seconds, &n) != 2)
                seconds = 0;
            std::fclose(result);
        }
        state.SetIterationTime(seconds);
        RegionSizes()["scikit-image flood"] = n;
    }
}
BENCHMARK(BM_PeerSkimageFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    const int result = LumivaneBench::RunWithRatios(
        argc, argv,
        {{"growth from one seed at level 0, 256^3", "BM_RondelLevel0/iterations:1/real_time",
          "BM_PeerItkNeighborhoodConnected/iterations:1/real_time", "ITK NeighborhoodConnected", "at most 1.0"},
         {"coarse growth (value mean) and refinement to level 0, 256^3",
          "BM_RondelCoarseThenRefine/iterations:1/real_time", "BM_PeerItkConnectedThreshold/iterations:1/real_time",
          "ITK ConnectedThreshold", "at most 1.0"},
         {"coarse growth (value mean) and refinement to level 0, 256^3",
          "BM_RondelCoarseThenRefine/iterations:1/real_time", "BM_PeerSkimageFlood/iterations:1/manual_time",
          "scikit-image flood", "at most 1.0"},
         {"coarse growth (weighted mean) and refinement to level 0, 256^3",
          "BM_RondelCoarseWeightedThenRefine/iterations:1/real_time",
          "BM_PeerItkConnectedThreshold/iterations:1/real_time", "ITK ConnectedThreshold", "at most 1.0"},
         {"coarse growth (weighted mean) and refinement to level 0, 256^3",
          "BM_RondelCoarseWeightedThenRefine/iterations:1/real_time", "BM_PeerSkimageFlood/iterations:1/manual_time",
          "scikit-image flood", "at most 1.0"}});
    std::printf("object: %ld voxels\n", GetPhantom().objectVoxels);
    for (const auto& [name, n] : RegionSizes())
        std::printf("region, %s: %ld voxels\n", name.c_str(), n);
    for (const auto& [name, g] : CoarseGrowths())
        std::printf("coarse growth, %s: level %d (%d x %d x %d), %d presses accepted; the seed's kernel there has %zu "
                    "voxels of weight %.2f in all, a mean of %.3f, so a press inside the object (1000 +- 60) "
                    "measures a value mean of about %.0f\n",
                    name.c_str(), g.level, g.size.x, g.size.y, g.size.z, g.acceptedPresses, g.kernelVoxels,
                    g.kernelWeight, g.kernelVoxels ? g.kernelWeight / double(g.kernelVoxels) : 0.0,
                    g.kernelVoxels ? 1000.0 * g.kernelWeight / double(g.kernelVoxels) : 0.0);
    const auto& sizes = RegionSizes();
    auto check = [&](const char* ours, const char* peer) {
        auto a = sizes.find(ours), b = sizes.find(peer);
        if (a == sizes.end() || b == sizes.end() || b->second == 0)
            return true;
        if (2 * a->second >= b->second)
            return true;
        std::printf("FAILED: the region of %s is under half that of %s\n", ours, peer);
        const auto growth = CoarseGrowths().find(ours);
        if (growth != CoarseGrowths().end() && growth->second.acceptedPresses == 0)
            std::printf("  nothing grew: the seed's press was rejected, so the voxels counted are only the "
                        "refinement's blend of the 10 that marks a pressed voxel, and this row's time ratios "
                        "compare no growth with a whole flood\n");
        return false;
    };
    bool sound = check("ours level 0", "ITK NeighborhoodConnected");
    for (const char* ours : {"ours coarse, refined (value mean)", "ours coarse, refined (weighted mean)"}) {
        sound = check(ours, "ITK ConnectedThreshold") && sound;
        sound = check(ours, "scikit-image flood") && sound;
    }
    return result != 0 || !sound ? 1 : 0;
}
