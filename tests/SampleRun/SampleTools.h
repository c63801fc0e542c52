#pragma once

#include "SeriesScan.h"
#include "Medical/Dicom/DicomSection.h"
#include "TempFolder.h"
#include "Tools/NullProgressManager.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace SampleRunTest {

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The sample series that the build makes: "ct" (explicit VR little endian) or "ct-rle".
inline std::string SampleFolder(const std::string& copy)
{
    return std::string(LUMIVANE_SAMPLE_DIR) + "/" + copy + "/";
}

// A series folder loaded as the program loads it.
struct LoadedSeries {
    std::unique_ptr<SampleView::SeriesScan> scan = std::make_unique<SampleView::SeriesScan>();
    std::vector<std::string> warnings;
    std::string error;
    bool loaded = false;

    // Every warning, one a line.
    std::string Warnings() const
    {
        std::string text;
        for (const std::string& w : warnings)
            text += w + "\n";
        return text;
    }
};

inline LoadedSeries Load(const std::string& folder)
{
    LoadedSeries series;
    series.loaded = SampleView::LoadSeriesFolder(Tessarin::Tools::Folder(folder),
                                                 Tessarin::Tools::NullProgressManager::GetInstance(), *series.scan,
                                                 series.warnings, series.error);
    return series;
}

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a command line in the folder; its standard output and error are read back from files there.
inline ProgramRun RunIn(const LumivaneTest::TempFolder& folder, const std::string& command)
{
    const std::string line = "cd '" + folder.Text() + "' && " + command + " > run.out 2> run.err";
    const int status = std::system(line.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = folder.Read("run.out");
    run.err = folder.Read("run.err");
    return run;
}

// The program without a display, as a test machine has none.
inline ProgramRun RunProgram(const LumivaneTest::TempFolder& folder, const std::string& arguments)
{
    return RunIn(folder, "env -u DISPLAY LUMIVANE_HEADLESS=1 '" + std::string(SHOWSCAN_PROGRAM) + "' " +
                             arguments);
}

// What pydicom (and, with an iso value, VTK's marching cubes) make of a series folder: "size", "spacing",
// "range", "sum" and "triangles", each the text after its key.
inline std::map<std::string, std::string> ReadWithPeer(const LumivaneTest::TempFolder& folder,
                                                       const std::string& series, const std::string& iso = "")
{
    const ProgramRun run = RunIn(folder, "/usr/bin/python3 '" + std::string(SAMPLE_PEER) + "' '" + series + "' " + iso);
    std::map<std::string, std::string> values;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            values[line.substr(0, blank)] = line.substr(blank + 1);
    }
    if (run.exitCode != 0)
        values["error"] = run.err;
    return values;
}

// The voxels of a section in slice, row and column order.
inline std::vector<short> Voxels(const Tessarin::Medical::DicomSection& section)
{
    std::vector<short> values;
    const Tessarin::Tools::Array3DLarge<short>& voxels = section.GetVoxels();
    for (int32_t z = 0; z < voxels.GetDepth(); ++z)
        for (int32_t y = 0; y < voxels.GetHeight(); ++y)
            values.insert(values.end(), voxels.GetSlice(z).GetRow(y), voxels.GetSlice(z).GetRow(y) + voxels.GetWidth());
    return values;
}

// Copies the series' files into the folder.
inline void CopySeries(const std::string& series, const LumivaneTest::TempFolder& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(series))
        std::filesystem::copy_file(entry.path(), folder.Path() / entry.path().filename());
}

}  // namespace SampleRunTest
