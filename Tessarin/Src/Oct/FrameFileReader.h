#pragma once

#include "Oct/Frames.h"
#include "RecordFile.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One reading of a frame file into a ring, after the signature and version: the header records, then the frame
// blocks, the subframe split of version 0x0105 files, and the ring's final checks.
class FrameFileReader {
public:
    FrameFileReader(Frames& frames, RecordFile& file, int fileType, uint32_t signature, uint16_t version);

    // Releases the ring, sets the version's defaults and reads the header; throws when it is incomplete.
    void ReadHeader();
    // Sizes the ring and reads the frames into it.
    void ReadFrames();

    static void SetSubframePause(int milliseconds);
    static void SetMemoryLimit(uint64_t bytes);
    static uint64_t GetMemoryLimit();

private:
    // The next record's key and data length; false at a terminator, at the end of the file, or for a record that
    // would run past the end.
    bool NextRecord(std::string& key, int32_t& dataLength);
    void ApplyVersionDefaults();
    bool ReadHeaderRecord(const std::string& key, int32_t dataLength);
    void CheckHeaderComplete() const;
    void CheckSubframes() const;
    void CheckMemory(int64_t buffers, int64_t lines) const;
    bool FrameComplete(const std::set<std::string>& found) const;
    void ReadFrameRecord(Frame& frame, const std::string& key, int32_t dataLength, std::set<std::string>& found);
    bool ReadSamples(Frame& frame, uint8_t* target, int32_t dataLength);
    void SplitSubframes();
    void ParseDescription(const std::string& text);

    int32_t ReadInt(int32_t dataLength);
    double ReadDouble(int32_t dataLength);
    std::string ReadText(int32_t dataLength);
    std::vector<int32_t> ReadInts(int32_t dataLength, size_t count);
    // Reads up to size bytes of the record into value (the rest zero) and skips what is left of it.
    void ReadValue(uint8_t* value, size_t size, int32_t dataLength);

    Frames& m_frames;
    RecordFile& m_file;
    const int m_fileType;
    const uint32_t m_signature;
    const uint16_t m_version;
    int32_t m_storedLineLength = 0;
    int32_t m_subframes = 0;
    std::vector<int32_t> m_subframeLines;
    std::set<std::string> m_foundHeaderKeys;
    std::vector<uint8_t> m_samples;
};
