#pragma once

#include "Oct/Frames.h"
#include "RecordFile.h"

#include <memory>
#include <string>

// Writes a ring's complete frames as a frame file, or their bare samples. The file is written beside its target
// and put in place only when every byte went out, so a failed save leaves the old file as it was; the result is
// read-only, and a read-only file is never replaced.
class FrameFileWriter {
public:
    explicit FrameFileWriter(Frames& frames) : m_frames(frames) {}

    void Save(const std::string& path, int format, int first, int last);
    void SaveRawData(const std::string& path, int first, int last, int firstSample, int lastSample);

private:
    // The positions among the complete frames to write, cut to those that exist.
    void SelectFrames(int& first, int& last) const;
    // A stream on a new file beside path; none when path is read-only or nothing can be created there.
    std::unique_ptr<RecordFile> Create(const std::string& path);
    // Closes the stream and puts the file in place read-only; false when any of it failed.
    bool Finish(std::unique_ptr<RecordFile> file, const std::string& path);
    void Discard();

    int64_t BeginBlock(RecordFile& file, const char* key);
    void EndBlock(RecordFile& file, int64_t lengthPosition);
    void WriteHeader(RecordFile& file, int frameCount);
    void WriteFrame(RecordFile& file, const Frame& frame);
    // Writes that many bytes of the buffer, and zeros for any the buffer does not hold.
    void WriteSamples(RecordFile& file, const uint8_t* data, size_t available, size_t size);
    std::string DescriptionText() const;

    Frames& m_frames;
    std::string m_partialPath;
};
