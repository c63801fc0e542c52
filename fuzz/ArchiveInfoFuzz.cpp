// Arbitrary bytes as an information text for ReadInfo, and as an archive file for ReadRecords: every answer is
// an answer, nothing is written outside the fuzzer's folder, nothing is over-allocated.
#include "FuzzTempFolder.h"
#include "Medical/Dicom/DicomArchive.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using Tessarin::Medical::DicomArchive;
using Tessarin::Tools::FilePath;
using Tessarin::Tools::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile text;
    if (text.OpenForReadWrite("info") && text.WriteRaw(data, size) && text.Rewind()) {
        DicomArchive archive;
        archive.ReadInfo(text);
    }
    const std::string path = FuzzTempFolder() + "input.zip";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        DicomArchive archive;
        Tessarin::Tellarion::LocalDatabase::Patient patient;
        Tessarin::Tellarion::LocalDatabase::Study study;
        Tessarin::Tellarion::LocalDatabase::Series series;
        archive.ReadRecords(FilePath(path), patient, study, series);
    }
    return 0;
}
