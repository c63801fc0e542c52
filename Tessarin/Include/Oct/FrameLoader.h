#pragma once

#include "Oct/Frames.h"

#include <chrono>
#include <cstdint>
#include <string>

// Reads OCT and OCU frame files into a frame ring and writes them from it. The file is a 4-byte signature, a
// 16-bit version and length-prefixed keyed records, all little-endian. Failures are thrown as std::runtime_error
// with a fixed text (the ring's allocation failure as FrameAllocationError); the caller catches them.
class FrameLoader {
public:
    // The file types Load reports.
    static constexpr int kTypeOct = 1;
    static constexpr int kTypeOcu = 2;
    static constexpr uint32_t kOctSignature = 0x0C7DA7A5;
    static constexpr uint32_t kOcuSignature = 0x0C7DB7A5;
    static constexpr uint16_t kWrittenVersion = 0x010A;
    // The byte the configuration text is combined with by exclusive-or, on reading and on writing.
    static constexpr uint8_t kConfigMask = 0xA5;

    // The record keys.
    static constexpr const char* kFrameHeader = "FRAMEHEADER";
    static constexpr const char* kFrameData = "FRAMEDATA";
    static constexpr const char* kFrameCount = "FRAMECOUNT";
    static constexpr const char* kLineCount = "LINECOUNT";
    static constexpr const char* kLineLength = "LINELENGTH";
    static constexpr const char* kSampleFormat = "SAMPLEFORMAT";
    static constexpr const char* kDescription = "DESCRIPTION";
    static constexpr const char* kXMin = "XMIN";
    static constexpr const char* kXMax = "XMAX";
    static constexpr const char* kXCaption = "XCAPTION";
    static constexpr const char* kYMin = "YMIN";
    static constexpr const char* kYMax = "YMAX";
    static constexpr const char* kYCaption = "YCAPTION";
    static constexpr const char* kScanType = "SCANTYPE";
    static constexpr const char* kScanDepth = "SCANDEPTH";
    static constexpr const char* kScanLength = "SCANLENGTH";
    static constexpr const char* kAzScanLength = "AZSCANLENGTH";
    static constexpr const char* kElScanLength = "ELSCANLENGTH";
    static constexpr const char* kObjectDistance = "OBJECTDISTANCE";
    static constexpr const char* kScanAngle = "SCANANGLE";
    static constexpr const char* kFramesPerVolume = "FRAMESPERVOLUME";
    static constexpr const char* kScans = "SCANS";
    static constexpr const char* kFrames = "FRAMES";
    static constexpr const char* kDopplerFlag = "DOPPLERFLAG";
    static constexpr const char* kSubframes = "SUBFRAMES";
    static constexpr const char* kSubframeLines = "SUBFRAMELINES";
    static constexpr const char* kSubframeOffsets = "SUBFRAMEOFFSETS";
    static constexpr const char* kSubframeRadii = "SUBFRAMERADII";
    static constexpr const char* kConfig = "CONFIG";
    static constexpr const char* kFrameDateTime = "FRAMEDATETIME";
    static constexpr const char* kFrameTimestamp = "FRAMETIMESTAMP";
    static constexpr const char* kFrameLines = "FRAMELINES";
    static constexpr const char* kFrameSamples = "FRAMESAMPLES";
    static constexpr const char* kDopplerSamples = "DOPPLERSAMPLES";

    explicit FrameLoader(Frames& frames) : m_frames(frames) {}

    // Reads the file into the ring; with headerOnly the ring keeps only the header values and stays invalid.
    void Load(std::string path, int& fileType, bool& dataOk, bool headerOnly);
    void LoadHeader(const std::string& path);
    // The version of a file with the OCT signature; 0 for anything else. Never throws.
    static int GetFileVersion(const std::string& path);

    // Writes the complete frames at positions first to last (in frame-number order) as format 0 or 1 (OCT) or 2
    // (OCU); negative bounds mean the first and the last complete frame. The file is left read-only.
    void Save(const std::string& path, int format, int first, int last);
    // Writes bare samples of the same frames: whole lines, or samples firstSample to lastSample of every line.
    void SaveRawData(const std::string& path, int first, int last, int firstSample, int lastSample);

    std::string GetConfig() const { return m_frames.GetConfig(); }
    void SetConfig(const std::string& text) { m_frames.SetConfig(text); }
    static std::string MaskConfig(const std::string& text);

    // The pause after each subframe copied out of a subframe file; tests set it to zero.
    static void SetSubframePause(std::chrono::milliseconds pause);
    // The most memory a loaded ring may take (physical memory unless set); a larger file is refused.
    static void SetMemoryLimit(uint64_t bytes);
    static uint64_t GetMemoryLimit();

private:
    Frames& m_frames;
};
