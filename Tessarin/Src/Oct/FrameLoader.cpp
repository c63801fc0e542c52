#include "Oct/FrameLoader.h"

#include "FrameFileReader.h"
#include "FrameFileWriter.h"
#include "RecordFile.h"
#include "Oct/Trace.h"

#include <stdexcept>

namespace {

// The three characters after the last '.', or the first three of a path without one.
std::string Extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path.substr(0, 3) : path.substr(dot + 1, 3);
}

}  // namespace

void FrameLoader::Load(std::string path, int& fileType, bool& dataOk, bool headerOnly)
{
    dataOk = true;
    std::unique_ptr<RecordFile> file = RecordFile::OpenForRead(path);
    if (!file)
        throw std::runtime_error("FrameLoader::Load(): Unable to open file: " + path);
    const std::string extension = Extension(path);
    const bool ocuName = extension == "OCU" || extension == "ocu";
    uint32_t signature = 0;
    file->ReadUInt32(signature);
    if (signature == kOctSignature)
        fileType = ocuName ? kTypeOcu : kTypeOct;
    else if (signature == kOcuSignature)
        fileType = kTypeOcu;
    else
        throw std::runtime_error("FrameLoader::Load(): File has unrecognized magic number: ");
    uint16_t version = 0;
    file->ReadUInt16(version);
    OCT_TRACE("Image file format: " << fileType << ", version: " << std::hex << version);

    FrameFileReader reader(m_frames, *file, fileType, signature, version);
    reader.ReadHeader();
    if (headerOnly) {
        OCT_TRACE("Load: load header only complete.");
        file->Close();
        m_frames.Validate(false);
        return;
    }
    reader.ReadFrames();
    file->Close();
}

void FrameLoader::LoadHeader(const std::string& path)
{
    int fileType = 0;
    bool dataOk = false;
    Load(path, fileType, dataOk, true);
}

int FrameLoader::GetFileVersion(const std::string& path)
{
    std::unique_ptr<RecordFile> file = RecordFile::OpenForRead(path);
    uint32_t signature = 0;
    uint16_t version = 0;
    if (!file || !file->ReadUInt32(signature) || signature != kOctSignature || !file->ReadUInt16(version))
        return 0;
    return version;
}

void FrameLoader::Save(const std::string& path, int format, int first, int last)
{
    FrameFileWriter(m_frames).Save(path, format, first, last);
}

void FrameLoader::SaveRawData(const std::string& path, int first, int last, int firstSample, int lastSample)
{
    FrameFileWriter(m_frames).SaveRawData(path, first, last, firstSample, lastSample);
}

std::string FrameLoader::MaskConfig(const std::string& text)
{
    std::string masked = text;
    for (char& c : masked)
        c = char(uint8_t(c) ^ kConfigMask);
    return masked;
}

void FrameLoader::SetSubframePause(std::chrono::milliseconds pause)
{
    FrameFileReader::SetSubframePause(int(pause.count()));
}

void FrameLoader::SetMemoryLimit(uint64_t bytes)
{
    FrameFileReader::SetMemoryLimit(bytes);
}

uint64_t FrameLoader::GetMemoryLimit()
{
    return FrameFileReader::GetMemoryLimit();
}
