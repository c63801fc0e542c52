/*
 * Writes the ring to disk, either as a frame file that FrameFileReader can load or as bare samples
 * without any header. Save and SaveRawData share one path: SelectFrames settles the range, Create
 * opens a temporary file next to the target, and Finish closes it and renames it into place. The
 * name of the temporary file is kept in m_partialPath between those steps, so an object handles
 * one output at a time. Nested blocks are written with a placeholder length that is patched once
 * their end is known.
 */
#include "FrameFileWriter.h"

#include "Oct/FrameLoader.h"
#include "Oct/Trace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using Loader = FrameLoader;

constexpr size_t kStreamBuffer = 1 << 20;
// Raw dumps of 2049-sample lines leave out the last sample, as the acquisition tools that read them expect.
constexpr int32_t kOddLineLength = 2049;

void WriteKey(RecordFile& file, const char* key)
{
    const size_t length = std::strlen(key);
    file.WriteInt32(int32_t(length));
    file.Write(key, length);
}

void WriteInt32Record(RecordFile& file, const char* key, int32_t value)
{
    WriteKey(file, key);
    file.WriteInt32(4);
    file.WriteInt32(value);
}

void WriteDoubleRecord(RecordFile& file, const char* key, double value)
{
    WriteKey(file, key);
    file.WriteInt32(8);
    file.WriteDouble(value);
}

// Writes up to the first NUL, the same place at which FrameFileReader::ReadText cuts the text, so
// length and content agree for strings with embedded NULs.
void WriteTextRecord(RecordFile& file, const char* key, const std::string& text)
{
    const size_t length = std::strlen(text.c_str());
    WriteKey(file, key);
    file.WriteInt32(int32_t(length));
    file.Write(text.data(), length);
}

// True just for an existing file without a write bit for anyone. A path that does not exist makes
// stat fail and counts as writable, so new files can be created.
bool IsReadOnly(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// Clamps the range to the complete frames; a negative last means the final one. With 10 frames, 3
// to 20 becomes 3 to 9, and a reversed 8 to 5 falls back to 0 to 9. Without complete frames last
// is -1 and the callers' loops do not run.
void FrameFileWriter::SelectFrames(int& first, int& last) const
{
    const int count = m_frames.CountCompleteFrames();
    first = std::max(first, 0);
    last = last < 0 ? count - 1 : std::min(last, count - 1);
    if (last < first) {
        first = 0;
        last = count - 1;
    }
}

std::unique_ptr<RecordFile> FrameFileWriter::Create(const std::string& path)
{
    // Root could open a read-only file for writing; saved frame files are read-only so that they stay as saved.
    if (IsReadOnly(path))
        return nullptr;
    // The temporary name extends the target path and so lies in the same directory, which lets
    // rename swap it in without crossing file systems. The copied suffix includes its terminating
    // NUL, and mkstemp replaces the X characters in place, which is why a writable buffer is
    // needed.
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return nullptr;
    m_partialPath = name.data();
    FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        // Without a stream nobody else owns the descriptor, so it has to be closed here.
        close(descriptor);
        Discard();
        return nullptr;
    }
    // setvbuf has to come before the first operation on the stream.
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
    return std::make_unique<RecordFile>(stream);
}

// Closing comes first, because buffered data may fail to reach the disk only then. The file turns
// read-only before the rename, so it never appears under its final name writable or half written.
// A later save to the same path is refused by IsReadOnly.
bool FrameFileWriter::Finish(std::unique_ptr<RecordFile> file, const std::string& path)
{
    const bool written = file->Close();
    if (!written || chmod(m_partialPath.c_str(), S_IRUSR | S_IRGRP | S_IROTH) != 0 ||
        std::rename(m_partialPath.c_str(), path.c_str()) != 0) {
        Discard();
        return false;
    }
    // Forgetting the name keeps a later Discard from acting on a file that has already been moved.
    m_partialPath.clear();
    return true;
}

void FrameFileWriter::Discard()
{
    if (!m_partialPath.empty())
        std::remove(m_partialPath.c_str());
    m_partialPath.clear();
}

void FrameFileWriter::Save(const std::string& path, int format, int first, int last)
{
    if (!m_frames.IsValid())
        throw std::runtime_error("SaveBuffer: No valid data in frame buffer!");
    m_frames.Validate(true);
    SelectFrames(first, last);
    // Checked before Create, so a bad format leaves no temporary file behind. Format 2 selects the
    // OCU signature, 0 and 1 the OCT one.
    if (format < 0 || format > 2)
        throw std::runtime_error("FrameLoader::Save(): Unrecognized data format specified.");
    std::unique_ptr<RecordFile> file = Create(path);
    if (!file)
        throw std::runtime_error("SaveBuffer: Error opening output file: " + path);
    const int count = last - first + 1;
    OCT_TRACE("Saving " << count << (m_frames.GetDoppler() ? " b-scan + doppler frames to " : " b-scan frames to ")
                        << path);
    file->WriteUInt32(format == 2 ? Loader::kOcuSignature : Loader::kOctSignature);
    file->WriteUInt16(Loader::kWrittenVersion);
    WriteHeader(*file, count);
    // Stops before the much larger frame data is written, and removes the temporary file, which
    // Finish will not get to see.
    if (file->Failed()) {
        Discard();
        throw std::runtime_error("SaveBuffer: Error writing output file header: " + path);
    }
    for (int p = first; p <= last; ++p)
        if (const int buffer = m_frames.FindFrame(p); buffer >= 0)
            WriteFrame(*file, *m_frames.GetFrame(buffer));
    // A key length of zero after the last block ends the loading loop of
    // FrameFileReader::ReadFrames.
    file->WriteInt32(0);
    if (!Finish(std::move(file), path))
        throw std::runtime_error("SaveBuffer: Error writing output file frame data: " + path);
}

// Returns the position of the length field, which EndBlock needs to fill in the real value.
int64_t FrameFileWriter::BeginBlock(RecordFile& file, const char* key)
{
    WriteKey(file, key);
    const int64_t position = file.Tell();
    file.WriteInt32(0);
    return position;
}

// The block's data length counts everything after the length field up to and including the terminator.
void FrameFileWriter::EndBlock(RecordFile& file, int64_t lengthPosition)
{
    file.WriteInt32(0);
    // With the length field at 100 and 50 bytes of records, the terminator ends at 158 and the
    // length is 158 - 100 - 4 = 54.
    file.PatchInt32(lengthPosition, int32_t(file.Tell() - lengthPosition - 4));
}

void FrameFileWriter::WriteHeader(RecordFile& file, int frameCount)
{
    const Frames& f = m_frames;
    const int64_t header = BeginBlock(file, Loader::kFrameHeader);
    WriteInt32Record(file, Loader::kFrameCount, frameCount);
    WriteInt32Record(file, Loader::kLineCount, f.GetLinesPerFrame());
    WriteInt32Record(file, Loader::kLineLength, f.GetSamplesPerLine());
    WriteInt32Record(file, Loader::kSampleFormat, f.GetPixelFormat());
    WriteTextRecord(file, Loader::kDescription, DescriptionText());
    WriteDoubleRecord(file, Loader::kXMin, f.GetXMin());
    WriteDoubleRecord(file, Loader::kXMax, f.GetXMax());
    WriteTextRecord(file, Loader::kXCaption, f.GetXCaption());
    WriteDoubleRecord(file, Loader::kYMin, f.GetYMin());
    WriteDoubleRecord(file, Loader::kYMax, f.GetYMax());
    WriteTextRecord(file, Loader::kYCaption, f.GetYCaption());
    WriteInt32Record(file, Loader::kScanType, f.GetScanPattern());
    WriteDoubleRecord(file, Loader::kScanDepth, f.GetScanDepth());
    WriteDoubleRecord(file, Loader::kScanLength, f.GetDim1());
    WriteDoubleRecord(file, Loader::kAzScanLength, f.GetDim1());
    WriteDoubleRecord(file, Loader::kElScanLength, f.GetDim2());
    WriteDoubleRecord(file, Loader::kObjectDistance, f.GetObjectDistance());
    WriteDoubleRecord(file, Loader::kScanAngle, f.GetScanAngle());
    // A part of the ring is written as a layout that its frames fill, or the file would not load again.
    const int32_t frames = std::min(f.GetFrames(), std::max(frameCount, 1));
    // Saving 100 frames of a ring with 2 frames and 128 scans gives min(2, 100) = 2 frames and
    // min(128, 100 / 2) = 50 scans, which is one full volume on loading.
    const int32_t scans = std::min(f.GetScans(), std::max(frameCount / frames, 1));
    WriteInt32Record(file, Loader::kScans, scans);
    WriteInt32Record(file, Loader::kFrames, frames);
    WriteInt32Record(file, Loader::kDopplerFlag, f.GetDoppler() ? 1 : 0);
    WriteTextRecord(file, Loader::kConfig, FrameLoader::MaskConfig(f.GetConfig()));
    EndBlock(file, header);
}

// Builds the labelled text that FrameFileReader::ParseDescription takes apart. It relies on this
// order of the labels and on the two characters after each value, so both sides have to change
// together.
std::string FrameFileWriter::DescriptionText() const
{
    std::string text;
    if (!m_frames.GetDescription().empty())
        text += "DESCRIPTION=" + m_frames.GetDescription() + "\r\n";
    if (!m_frames.GetPatientOrientation().empty())
        text += "PATIENT_ORIENTATION=" + m_frames.GetPatientOrientation() + "\r\n";
    if (!m_frames.GetScanOrientation().empty())
        text += "SCAN_ORIENTATION=" + m_frames.GetScanOrientation() + "\r\n";
    return text;
}

void FrameFileWriter::WriteFrame(RecordFile& file, const Frame& frame)
{
    const int64_t block = BeginBlock(file, Loader::kFrameData);
    const SystemTime time = frame.GetDateTime();
    WriteKey(file, Loader::kFrameDateTime);
    file.WriteInt32(16);
    for (uint16_t field : {time.year, time.month, time.dayOfWeek, time.day, time.hour, time.minute, time.second,
                           time.milliseconds})
        file.WriteUInt16(field);
    WriteDoubleRecord(file, Loader::kFrameTimestamp, frame.GetTimestamp());
    // Has to precede the samples, because the reader uses the frame's line count when it copies
    // them.
    WriteInt32Record(file, Loader::kFrameLines, frame.GetValidLines());
    // Only the valid lines are stored: 500 lines of 1024 two-byte samples make 1,024,000 bytes.
    // Doppler samples use the same size.
    const size_t size = size_t(std::max(m_frames.GetSamplesPerLine(), 0)) * size_t(frame.GetValidLines()) *
                        size_t(m_frames.GetBytesPerPixel());
    WriteKey(file, Loader::kFrameSamples);
    file.WriteInt32(int32_t(size));
    WriteSamples(file, frame.GetBScanData(), frame.GetBufferSize(), size);
    if (m_frames.GetDoppler()) {
        WriteKey(file, Loader::kDopplerSamples);
        file.WriteInt32(int32_t(size));
        // A frame without doppler data still gets a record, filled with zeros, because the reader
        // drops frames that lack one when the header announces doppler.
        WriteSamples(file, frame.GetDopplerData(), frame.GetDopplerData() ? frame.GetBufferSize() : 0, size);
    }
    EndBlock(file, block);
}

// Writes exactly size bytes, as the length field before them has promised, and fills up with zeros
// where the buffer is shorter. For 10,000 bytes with 1000 available, the zeros go out in pieces of
// 4096, 4096 and 808.
void FrameFileWriter::WriteSamples(RecordFile& file, const uint8_t* data, size_t available, size_t size)
{
    const size_t taken = std::min(available, size);
    file.Write(data, taken);
    static const std::vector<uint8_t> zeros(4096, 0);
    for (size_t left = size - taken; left > 0;) {
        const size_t piece = std::min(left, zeros.size());
        file.Write(zeros.data(), piece);
        left -= piece;
    }
}

// Writes line after line with no header or lengths, for each frame the b-scan and then the doppler
// samples, so a reader must know the geometry from elsewhere.
void FrameFileWriter::SaveRawData(const std::string& path, int first, int last, int firstSample, int lastSample)
{
    if (!m_frames.IsValid())
        throw std::runtime_error("SaveRawData: No valid data in frame buffer!");
    SelectFrames(first, last);
    std::unique_ptr<RecordFile> file = Create(path);
    if (!file)
        throw std::runtime_error("SaveRawData: Error opening output file!");
    const int64_t b = m_frames.GetBytesPerPixel();
    int64_t start = 0, width = m_frames.GetSamplesPerLine() == kOddLineLength ? 2048 : m_frames.GetSamplesPerLine();
    if (firstSample >= 0 && lastSample >= 0) {
        // Both ends are included and may come in either order: 10 and 19, or 19 and 10, give start
        // 10 and width 10. If either is negative the default window applies.
        start = std::min(firstSample, lastSample);
        width = std::max(firstSample, lastSample) - start + 1;
    }
    for (int p = first; p <= last; ++p) {
        const int buffer = m_frames.FindFrame(p);
        if (buffer < 0)
            continue;
        const Frame& frame = *m_frames.GetFrame(buffer);
        // The window is cut to the frame's lines and samples: nothing is read beyond its buffers.
        const int64_t lines = std::min(m_frames.GetLinesPerFrame(), frame.GetLines());
        // A window of 100 samples from 1000 in a 1024-sample frame is cut to 24. One that starts
        // beyond the line gives 0 and writes nothing, and the missing part is not padded.
        const int64_t taken = std::clamp(std::min(width, int64_t(frame.GetSamples()) - start), int64_t(0), width);
        const int64_t stride = b * frame.GetSamples();
        for (const uint8_t* data : {frame.GetBScanData(), frame.GetDopplerData()}) {
            if (data == nullptr || (data == frame.GetDopplerData() && !m_frames.GetDoppler()))
                continue;
            for (int64_t k = 0; k < lines && taken > 0; ++k)
                file->Write(data + k * stride + start * b, size_t(taken * b));
        }
    }
    if (!Finish(std::move(file), path))
        throw std::runtime_error("SaveRawData: Error saving output file data!");
}
