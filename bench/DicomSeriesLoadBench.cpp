// Loading a DICOM series into one volume: a 512x512x300 int16 CT phantom (explicit LE, RLE by dcmcrle, JPEG
// lossless SV1 by dcmcjpeg +e1). Ours: DicomSeries::Load, then every slice by DicomSliceIO::ReadSlice from the
// grouping's headers, so no file is parsed twice (one Clone per thread, 8 threads), into its slice of one
// 157.3 MB volume, rescale applied. Peers: GDCM's gdcm::ImageReader
// (and DCMTK's DcmFileFormat where libdcmtk-dev is installed) reading the same files on 8 threads into one
// buffer on huge pages, rescale applied. Goal: at most 0.7x the faster peer per syntax (0.6x for RLE) for the
// first load in a fresh process of its own (the peers' with malloc tuned), the warmed repetition and the
// in-process medians printed beside it; our peak memory (a child process's ru_maxrss) at most 1.3x the volume.
#include "DicomLoadPeers.h"

#include "Medical/Dicom/DicomSeries.h"
#include "Medical/Dicom/DicomSliceIO.h"
#include "Tools/NullProgressManager.h"

#include <memory>

namespace {

using namespace LumivaneBench::DicomLoad;
using Syntax = LumivaneBench::DicomSyntax;
using LumivaneBench::kDicomSyntaxes;

bool OurLoad(const Syntax& syntax, Volume& volume)
{
    using namespace Tessarin;
    std::vector<Tools::FilePath> paths;
    for (const std::string& file : Files(syntax))
        paths.emplace_back(file);
    Medical::DicomSeries series;
    series.Load(paths, Tools::NullProgressManager::GetInstance());
    if (series.size() != 1 || series[0].size() != size_t(kSlices))
        return false;
    const Medical::DicomContiguousGroup& group = series[0];
    Medical::DicomSliceIO reader;
    // Each slice is decoded from where the grouping's parse of its file found the pixel data.
    reader.SetSliceHeaders(&group);
    std::vector<std::unique_ptr<Medical::DicomSliceIO>> clones;
    for (int t = 0; t < kThreads; ++t)
        clones.emplace_back(reader.Clone());
    return OnThreads(kSlices, [&](int t, int z) {
        Medical::DicomSliceIO::Slice slice;
        slice.SetData(reinterpret_cast<Tools::Gray_Base<short>*>(volume.Slice(size_t(z))), kColumns, kRows);
        return clones[size_t(t)]->ReadSlice(group[size_t(z)]->GetFileName(), slice, z);
    });
}

void Register()
{
    RegisterLoads([](benchmark::State& s, const Syntax& syntax) { MeasurePeer(s, Peer{"ours", OurLoad}, syntax); });
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUMIVANE_WITH_DCMTK
    DcmtkCodecs codecs;
#endif
    const auto fresh = [](const Syntax& syntax) {
        Volume volume;
        return volume.data != nullptr && OurLoad(syntax, volume);
    };
    int status = 0;
    if (RunFirstLoadOnly(argc, argv, fresh, status))
        return status;
    // The first loads in fresh processes, before this one has loaded anything.
    MeasureFresh(fresh);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios("Series load (in-process, warmed)");
    PrintFreshRatios("Series load", {{"explicit LE", 0.7}, {"RLE", 0.6}, {"JPEG lossless SV1", 0.7}});
    for (const Syntax& syntax : kDicomSyntaxes)
        if (PrepareSeries())
            std::printf("Series load, %s: our peak memory %.2fx the volume's 157.3 MB (goal: at most 1.3)\n",
                        syntax.name, PeakMemoryRatio([&] {
                            Volume volume;
                            return volume.data != nullptr && OurLoad(syntax, volume);
                        }));
    return 0;
}
