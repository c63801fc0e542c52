// Loading a 256^3 signed 16-bit volume from a NIfTI-1 ".nii" file (little- and big-endian) and from a
// little-endian ".hdr"/".img" pair into a fresh volume, page cache warm, against nibabel and VTK's NIfTI reader
// timed inside their Python process on the same files.
#include "../tests/Lumivane/NiftiFixtures.h"
#include "PeerTools.h"
#include "RatioReporter.h"

#include "Scan/NiftiVolume.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>

using Tessarin::Tools::FilePath;

namespace {

// The volume holds 256 * 256 * 256 * 2 = 33,554,432 voxel bytes. The centre 128 in
// NiftiBenchVoxels and the "256^3" in main's titles are written out separately and have to change
// with this side.
constexpr int kNiftiBenchSide = 256;
// The peer script's range(5) and the "median of 5" in main's titles repeat this count, so that
// both sides report the median of equally many loads.
constexpr int kNiftiBenchRuns = 5;

// The path is both the name in the scratch folder and the key of the peer timings: the script gets
// it as an argument and writes it back to peers.txt. It must hold no spaces, since that file is
// read back word by word.
struct NiftiBenchFile {
    const char* name;
    const char* path;
    bool bigEndian;
    bool pair;
};
// A benchmark's argument is an index into this table. A new entry also needs a wider DenseRange, a
// longer loop in main, a file written by GetNiftiBenchSet and a name on the script's command line.
constexpr NiftiBenchFile kNiftiBenchFiles[] = {
    {".nii little-endian", "le.nii", false, false},
    {".nii big-endian", "be.nii", true, false},
    {".hdr/.img little-endian", "pair.hdr", false, true},
};

// Writes one line per file and peer to peers.txt: path, peer, median seconds. Without nibabel its
// lines are left out; without VTK the import ends the script before the file is opened, so neither
// peer gets a time. np.asanyarray makes nibabel read the voxels, which its load alone puts off.
constexpr const char* kNiftiPeers = R"(
import statistics, sys, time
import numpy as np
files = sys.argv[1:]
try:
    import nibabel as nib
except ImportError:
    nib = None
from vtkmodules.vtkIOImage import vtkNIFTIImageReader
out = open('peers.txt', 'w')
for path in files:
    times = {'nibabel': [], 'vtk': []}
    for run in range(5):
        if nib is not None:
            start = time.perf_counter()
            data = np.asanyarray(nib.load(path, mmap=False).dataobj)
            times['nibabel'].append(time.perf_counter() - start)
        reader = vtkNIFTIImageReader()
        reader.SetFileName(path)
        start = time.perf_counter()
        reader.Update()
        times['vtk'].append(time.perf_counter() - start)
    for peer, values in times.items():
        if values:
            out.write('%s %s %f\n' % (path, peer, statistics.median(values)))
)";

struct NiftiBenchSet {
    LumivaneBench::ScratchFolder folder;
    // Peer timings by file and peer name.
    std::map<std::string, std::map<std::string, double>> peers;
};

// The voxel bytes of the phantom in the file's byte order: smooth rings with a little texture.
std::string NiftiBenchVoxels(bool bigEndian)
{
    const size_t count = size_t(kNiftiBenchSide) * kNiftiBenchSide * kNiftiBenchSide;
    std::string bytes(count * 2, '\0');
    size_t i = 0;
    for (int z = 0; z < kNiftiBenchSide; ++z)
        for (int y = 0; y < kNiftiBenchSide; ++y)
            for (int x = 0; x < kNiftiBenchSide; ++x, ++i) {
                const int dx = x - 128, dy = y - 128, dz = z - 128;
                // Values run from -1000 to 2014, so negative voxels are covered too. The centre
                // voxel (128, 128, 128) gives 0 - 1000 + 0 = -1000, which is 0xFC18 unsigned:
                // bytes 18 FC in little-endian order, FC 18 in big-endian.
                const uint16_t value = uint16_t(int16_t((dx * dx + dy * dy + dz * dz) % 3000 - 1000 + (x ^ y) % 16));
                bytes[2 * i + (bigEndian ? 1 : 0)] = char(value & 0xFF);
                bytes[2 * i + (bigEndian ? 0 : 1)] = char(value >> 8);
            }
    return bytes;
}

// The first caller pays for writing the files and running the peers; later calls return the same
// set. Its scratch folder lasts until the program ends, so the files stay there for every
// benchmark.
NiftiBenchSet& GetNiftiBenchSet()
{
    static NiftiBenchSet set = [] {
        NiftiBenchSet made;
        for (bool bigEndian : {false, true}) {
            NiftiFixtures::NiftiFile file;
            file.dims[1] = file.dims[2] = file.dims[3] = kNiftiBenchSide;
            file.bigEndian = bigEndian;
            // Unscaled, so that every reader hands out the stored 16-bit values as ours does.
            file.sclSlope = 0.0f;
            const std::string voxels = NiftiBenchVoxels(bigEndian);
            const std::string header = file.Header();
            // In a single-file NIfTI-1 the 348-byte header is followed by four extension bytes,
            // zero meaning no extension, so the voxels start at byte 352.
            std::string single = header + std::string(4, '\0') + voxels;
            made.folder.Write(bigEndian ? "be.nii" : "le.nii", single.data(), single.size());
            if (!bigEndian) {
                // The magic "ni1" says that the voxels are in a separate .img, where they start at
                // byte 0. The header of the single file was built above and keeps its own magic
                // and offset.
                file.magic = "ni1";
                file.voxOffset = 0.0f;
                const std::string pairHeader = file.Header();
                made.folder.Write("pair.hdr", pairHeader.data(), pairHeader.size());
                made.folder.Write("pair.img", voxels.data(), voxels.size());
            }
        }
        made.folder.Write("peers.py", kNiftiPeers, std::string(kNiftiPeers).size());
        // When the script fails the map stays empty: the peer benchmarks are then skipped, while
        // our own loads still run.
        if (LumivaneBench::RunPeer(made.folder, "/usr/bin/python3 peers.py le.nii be.nii pair.hdr")) {
            std::ifstream in(made.folder.File("peers.txt"));
            std::string path, peer;
            double seconds = 0;
            while (in >> path >> peer >> seconds)
                made.peers[path][peer] = seconds;
        }
        return made;
    }();
    return set;
}

void BM_LoadNifti(benchmark::State& state)
{
    const NiftiBenchFile& file = kNiftiBenchFiles[state.range(0)];
    // Fetching the set here, before the timing loop, keeps the file writing and the peer runs out
    // of the measured time.
    const FilePath path(GetNiftiBenchSet().folder.File(file.path));
    for (auto _ : state) {
        std::vector<double> times;
        for (int run = 0; run < kNiftiBenchRuns; ++run) {
            // Declared inside the run, so that each load fills an empty volume and pays for its
            // own memory. The volume is released at the end of the run, after the clock was read.
            Tessarin::Tools::Array3DLarge<short> volume;
            Tessarin::Tellarion::ImageStackInfo info;
            const auto begin = std::chrono::steady_clock::now();
            Tessarin::Type::Result read = file.pair ? LoadHdr(volume, path, info) : LoadNifti(volume, path, info);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            // A load that gave up early would look very fast, so a failure ends the benchmark with
            // an error instead of a time.
            if (!read.IsTrue() || volume.GetDepth() != kNiftiBenchSide) {
                state.SkipWithError("the volume did not load");
                return;
            }
            benchmark::DoNotOptimize(volume.GetSlice(0).GetData());
        }
        state.SetIterationTime(LumivaneBench::Median(times));
    }
    state.SetLabel(file.name);
}

// Measures nothing itself: it hands on the median that the script took in its own process. The
// peer must be spelled as in the script, "nibabel" or "vtk".
void BM_PeerNifti(benchmark::State& state, const char* peer)
{
    const NiftiBenchFile& file = kNiftiBenchFiles[state.range(0)];
    // Indexing adds an empty map for a file without timings, so the count below is 0 and the
    // benchmark is skipped; without that check a missing peer would report 0 seconds.
    auto& peers = GetNiftiBenchSet().peers[file.path];
    if (peers.count(peer) == 0) {
        state.SkipWithError("the peer is not installed (python3-nibabel, python3-vtk9)");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(peers[peer]);
    state.SetLabel(file.name);
}

void BM_PeerNibabel(benchmark::State& state)
{
    BM_PeerNifti(state, "nibabel");
}

void BM_PeerVtkNifti(benchmark::State& state)
{
    BM_PeerNifti(state, "vtk");
}

}  // namespace

// DenseRange includes both ends, giving the arguments 0, 1 and 2. With one iteration, the reported
// time is the single median set by hand.
BENCHMARK(BM_LoadNifti)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerNibabel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PeerVtkNifti)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv)
{
    std::vector<LumivaneBench::Ratio> ratios;
    for (int i = 0; i < 3; ++i) {
        // Must match the names the benchmark library builds from the registrations above, such as
        // BM_LoadNifti/0/iterations:1/manual_time; changing the iterations or the timing mode
        // there changes this suffix.
        const std::string suffix = "/" + std::to_string(i) + "/iterations:1/manual_time";
        const std::string title = std::string("256^3 int16 ") + kNiftiBenchFiles[i].name + ", median of 5";
        ratios.push_back({title, "BM_LoadNifti" + suffix, "BM_PeerNibabel" + suffix,
                          "nibabel load + asanyarray(dataobj)", "at most 1.0x the faster peer"});
        ratios.push_back({title, "BM_LoadNifti" + suffix, "BM_PeerVtkNifti" + suffix,
                          "vtkNIFTIImageReader.Update()", "at most 1.0x the faster peer"});
    }
    return LumivaneBench::RunWithRatios(argc, argv, ratios);
}
