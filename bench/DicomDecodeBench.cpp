// DICOM parsing with pixel data: a 512x512x300 int16 CT phantom series in explicit little-endian, RLE (dcmcrle)
// and JPEG lossless SV1 (dcmcjpeg +e1), the files shared out to 8 threads, against GDCM's and DCMTK's C++
// decoding of the same files on 8 threads in the same run. Goal: at most 0.7x the faster peer per syntax.
#include "PeerTools.h"
#include "../tests/Support/DicomWriter.h"

#include "Medical/DataSet/DicomDataSet.h"
#include "Tools/File.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <gdcmImageReader.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes a 300-slice CT series, has it encoded in the other syntaxes, and times three decoders on
// each over 8 threads. main registers DCMTK's codecs before anything runs, then Register creates
// one benchmark per decoder and syntax, and Measure drives each through the same ShareOut loop.
// The times gather in g_seconds under a decoder/syntax key, from which main takes the medians and
// prints the ratios once the runs are over.
constexpr int kColumns = 512;
constexpr int kRows = 512;
constexpr int kSlices = 300;
constexpr int kThreads = 8;

using Syntax = LumivaneBench::DicomSyntax;
using LumivaneBench::kDicomSyntaxes;
using LumivaneBench::Median;
using LumivaneBench::MinorFaults;

LumivaneBench::ScratchFolder& Scratch()
{
    static LumivaneBench::ScratchFolder folder;
    return folder;
}

// Builds one slice as a complete file, with the tags in ascending order as DICOM asks. Study and
// series UIDs are the same for all slices, while the instance UID and number count from 1. The
// pixel data are the 524,288 bytes at offset z * 524,288 of the shared volume.
std::string SliceFile(int z, const std::vector<uint8_t>& volume)
{
    LumivaneTest::DicomWriter body;
    char location[32];
    // Slices lie 0.625 apart, so the locations stay distinct when rounded to one decimal: slice
    // 299 at 186.875 becomes 186.9.
    std::snprintf(location, sizeof location, "%.1f", z * 0.625);
    body.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
        .Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1125.2." + std::to_string(z + 1))
        .Text(0x0008, 0x0060, "CS", "CT")
        .Text(0x0010, 0x0010, "PN", "PHANTOM^CT")
        .Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.2.1")
        .Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1125.2.2")
        .Text(0x0020, 0x0013, "IS", std::to_string(z + 1))
        .Text(0x0020, 0x1041, "DS", location)
        .UShort(0x0028, 0x0002, 1)
        .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
        .UShort(0x0028, 0x0010, kRows)
        .UShort(0x0028, 0x0011, kColumns)
        .UShort(0x0028, 0x0100, 16)
        .UShort(0x0028, 0x0101, 16)
        .UShort(0x0028, 0x0102, 15)
        .UShort(0x0028, 0x0103, 1);
    size_t slice = size_t(kColumns) * kRows * 2;
    body.Bytes(0x7FE0, 0x0010, "OW", std::string(reinterpret_cast<const char*>(volume.data()) + z * slice, slice));
    return LumivaneTest::DicomWriter::Part10("1.2.840.10008.1.2.1", body.Data());
}

// The outcome is kept for the whole run: a failed preparation is not tried again, and every
// benchmark then skips with an error.
bool PrepareSeries()
{
    static const bool ready = [] {
        auto& folder = Scratch();
        std::vector<uint8_t> volume = LumivaneBench::MakeVolumeBytes(size_t(kColumns) * kRows * kSlices * 2);
        for (int z = 0; z < kSlices; ++z) {
            std::string file = SliceFile(z, volume);
            folder.Write("plain/" + LumivaneBench::DicomSliceName(z), file.data(), file.size());
        }
        return LumivaneBench::EncodeDicomSyntaxes(folder);
    }();
    return ready;
}

// Each of 8 threads takes every 8th slice; work(thread state, path) answers whether the slice decoded.
template <typename State, typename Work>
bool ShareOut(const Syntax& syntax, Work work)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads start. Slices are
        // dealt out by stride, thread 0 taking 0, 8, 16 and so on; of the 300, threads 0 to 3 get
        // 38 each and the others 37.
        threads.emplace_back([&, t] {
            // One state per thread lets a decoder reuse its buffer from slice to slice without
            // locking.
            State state;
            for (int z = t; z < kSlices; z += kThreads)
                if (!work(state, Scratch().File(std::string(syntax.folder) + "/" + LumivaneBench::DicomSliceName(z))))
                    ++failures;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return failures == 0;
}

struct OurState {
    Tessarin::Medical::DicomDataSet* set = nullptr;
    Tessarin::Tools::MemoryBuffer pixels;
};

bool OurDecode(OurState& state, const std::string& path)
{
    Tessarin::Tools::File file;
    if (!file.OpenForRead(Tessarin::Tools::FilePath(path)))
        return false;
    Tessarin::Medical::DicomDataSet set;
    return set.Parse(file, true, state.pixels) && state.pixels.GetSize() == size_t(kColumns) * kRows * 2;
}

struct GdcmState {
    std::vector<char> buffer;
};

bool GdcmDecode(GdcmState& state, const std::string& path)
{
    gdcm::ImageReader reader;
    reader.SetFileName(path.c_str());
    if (!reader.Read())
        return false;
    const gdcm::Image& image = reader.GetImage();
    // GetBuffer writes into memory that the caller supplies, so the buffer has to be sized first.
    state.buffer.resize(image.GetBufferLength());
    return image.GetBuffer(state.buffer.data()) && state.buffer.size() == size_t(kColumns) * kRows * 2;
}

struct DcmtkState {};

bool DcmtkDecode(DcmtkState&, const std::string& path)
{
    DcmFileFormat format;
    if (format.loadFile(path.c_str()).bad())
        return false;
    DcmDataset* dataset = format.getDataset();
    // Asks for uncompressed pixels, which for the RLE and JPEG files works only with the codecs
    // registered in main.
    if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return false;
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    // The count is in 16-bit values, so a full slice gives 262,144 here, where the other two
    // decoders check for 524,288 bytes.
    return dataset->findAndGetUint16Array(DCM_PixelData, pixels, &count).good() && count == size_t(kColumns) * kRows;
}

// Every repetition's time; the report takes the median of the run.
std::map<std::string, std::vector<double>> g_seconds;

template <typename State, typename Work>
void Measure(benchmark::State& state, const std::string& who, const Syntax& syntax, Work work)
{
    if (!PrepareSeries()) {
        state.SkipWithError("the series could not be made with dcmcrle and dcmcjpeg");
        return;
    }
    for (auto _ : state) {
        // The fault counter is read outside the timed span, so reading it is not charged to the
        // decoder; starting and joining the threads is.
        long faults = MinorFaults();
        auto start = std::chrono::steady_clock::now();
        bool ok = ShareOut<State>(syntax, work);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["minor_faults"] = static_cast<double>(MinorFaults() - faults);
        g_seconds[who + "/" + syntax.name].push_back(seconds);
        if (!ok)
            state.SkipWithError("a slice did not decode");
    }
}

void Register()
{
    // The lambdas refer to an element of kDicomSyntaxes and not to the loop variable, so the
    // reference still holds when the benchmarks run later. Iterations(1) with three repetitions
    // calls Measure three times, which puts three times into g_seconds for the median.
    for (const Syntax& syntax : kDicomSyntaxes) {
        benchmark::RegisterBenchmark((std::string("Ours/") + syntax.name).c_str(), [&syntax](benchmark::State& s) {
            Measure<OurState>(s, "ours", syntax, OurDecode);
        })->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark((std::string("GDCM/") + syntax.name).c_str(), [&syntax](benchmark::State& s) {
            Measure<GdcmState>(s, "GDCM", syntax, GdcmDecode);
        })->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark((std::string("DCMTK/") + syntax.name).c_str(), [&syntax](benchmark::State& s) {
            Measure<DcmtkState>(s, "DCMTK", syntax, DcmtkDecode);
        })->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    DJDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    Register();
    benchmark::Initialize(&argc, argv);
    // First touches of fresh pages fall on whichever decoder runs first; the median of three repetitions each
    // leaves that out.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Syntax& syntax : kDicomSyntaxes) {
        // The keys must match those made in Measure. A benchmark left out by a filter has an empty
        // list here, and a line is printed only when both medians are above zero.
        double ours = Median(g_seconds["ours/" + std::string(syntax.name)]);
        for (const char* peer : {"GDCM", "DCMTK"}) {
            double theirs = Median(g_seconds[peer + std::string("/") + syntax.name]);
            if (ours > 0 && theirs > 0)
                std::printf("Parse with pixels, %s, 300 x 512x512 int16, 8 threads: ours %.3f s, %s %.3f s, ratio %.2f "
                            "(goal: at most 0.7 against the faster peer)\n",
                            syntax.name, ours, peer, theirs, ours / theirs);
        }
    }
    DJDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
    return 0;
}
