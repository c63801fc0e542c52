// Loading a DICOM series as a scan: DicomScan::Load of a 512x512x300 int16 CT phantom (explicit LE, RLE by
// dcmcrle, JPEG lossless SV1 by dcmcjpeg +e1) from the file list, grouping included, into one section with its
// voxels in memory. Peers: GDCM's gdcm::ImageReader (and DCMTK's DcmFileFormat where libdcmtk-dev is installed)
// reading the same files on 8 threads into one fresh 157.3 MB buffer on huge pages, rescale applied. Goal: at most
// 0.7x the faster peer per syntax (0.6x for RLE) for the first load in a fresh process of its own (the peers' with
// malloc tuned), the warmed repetition printed beside it; our peak memory (a child process's ru_maxrss) at most
// 1.3x the volume. The minor page faults of each load are printed beside it.
#include "DicomLoadPeers.h"

#include "Medical/Dicom/DicomScan.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tools/NullProgressManager.h"

namespace {

using namespace LumivaneBench::DicomLoad;
using Syntax = LumivaneBench::DicomSyntax;
using LumivaneBench::kDicomSyntaxes;

// A fresh scan per load, as opening a study makes one; false unless one whole section came out.
bool OurLoad(const Syntax& syntax)
{
    using namespace Tessarin;
    std::vector<Tools::FilePath> paths;
    for (const std::string& file : Files(syntax))
        paths.emplace_back(file);
    Medical::DicomScan scan;
    if (!scan.Load(nullptr, Medical::DicomScan::Patient(), Medical::DicomScan::Study(), Medical::DicomScan::Series(),
                   paths, Tools::NullProgressManager::GetInstance()))
        return false;
    const Medical::DicomSection* section = scan.GetSection(0);
    return scan.GetNumberOfSections() == 1 && section != nullptr &&
           section->GetSize() == Tools::Point3D<int>(kColumns, kRows, kSlices) &&
           section->GetVoxels().GetSlice(kSlices / 2).GetData() != nullptr;
}

void Register()
{
    RegisterLoads([](benchmark::State& s, const Syntax& syntax) {
        Measure(s, "ours", syntax, [&] { return OurLoad(syntax); });
    });
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUMIVANE_WITH_DCMTK
    DcmtkCodecs codecs;
#endif
    int status = 0;
    if (RunFirstLoadOnly(argc, argv, OurLoad, status))
        return status;
    // The peak memory first, while this process is still small.
    std::vector<double> peaks;
    for (const Syntax& syntax : kDicomSyntaxes)
        peaks.push_back(PrepareSeries() ? PeakMemoryRatio([&] { return OurLoad(syntax); }) : 0);
    // Then the first loads in fresh processes, before this one has loaded anything.
    MeasureFresh(OurLoad);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios("Scan load (in-process, warmed)");
    PrintFreshRatios("Scan load", {{"explicit LE", 0.7}, {"RLE", 0.6}, {"JPEG lossless SV1", 0.7}});
    for (size_t i = 0; i < peaks.size(); ++i)
        std::printf("Scan load, %s: our peak memory %.2fx the volume's 157.3 MB (goal: at most 1.3)\n",
                    kDicomSyntaxes[i].name, peaks[i]);
    return 0;
}
