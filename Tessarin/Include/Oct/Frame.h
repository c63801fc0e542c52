#pragma once

#include "Oct/SystemTime.h"

#include <cstdint>
#include <memory>

// One frame of an OCT acquisition: a b-scan of lines of samples (one or two bytes each) and, with doppler, a doppler
// image of the same size, with the frame's number, date-time, timestamp and acquisition progress. Buffers hold
// line after line; two-byte samples are little-endian. A frame has no lock: the ring hands it to one side at a time.
class Frame {
public:
    Frame();
    Frame(int32_t lines, int32_t samples, int32_t bytesPerPixel, bool hasDoppler);
    Frame(const Frame& other);
    Frame& operator=(const Frame& other);
    ~Frame();

    void Init(int32_t lines, int32_t samples, int32_t bytesPerPixel, bool hasDoppler);
    // Throws FrameAllocationError, leaving no buffers, when the size is negative or memory runs out.
    void Allocate();
    void Free();
    // Copies a window of the source into the top-left corner of this frame, cut to both frames.
    void Copy(const Frame& source, int32_t firstLine, int32_t firstSample, int32_t lineCount, int32_t sampleCount);
    // Normalises the number and the valid lines; throws std::runtime_error for a frame that cannot be used.
    void Validate();

    void SetNumber(int32_t number) { m_number = number; }
    int32_t GetNumber() const { return m_number; }
    void SetTimestamp(double timestamp) { m_timestamp = timestamp; }
    double GetTimestamp() const { return m_timestamp; }
    void SetDateTime(const SystemTime& dateTime) { m_dateTime = dateTime; }
    SystemTime GetDateTime() const { return m_dateTime; }
    // -1 marks the frame complete; other values below 0 give 0, values above the line count give the line count.
    void SetLinesAcquired(int32_t lines);
    int32_t GetLinesAcquired() const { return m_linesAcquired; }
    void SetLastFrame(bool last) { m_lastFrame = last; }
    bool IsLastFrame() const { return m_lastFrame; }
    void SetValidLines(int32_t lines);
    int32_t GetValidLines() const { return m_validLines; }
    void SetFlag(bool flag) { m_flag = flag; }
    bool GetFlag() const { return m_flag; }

    uint8_t* GetBScanData() { return m_bscan.get(); }
    const uint8_t* GetBScanData() const { return m_bscan.get(); }
    uint8_t* GetDopplerData() { return m_dopplerData.get(); }
    const uint8_t* GetDopplerData() const { return m_dopplerData.get(); }

    int32_t GetLines() const { return m_lines; }
    int32_t GetSamples() const { return m_samples; }
    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    bool HasDoppler() const { return m_hasDoppler; }
    // Bytes of each buffer: lines x samples x bytes per sample.
    size_t GetBufferSize() const;
    // Holds a frame number and has all its lines.
    bool IsComplete() const { return m_number != -1 && m_linesAcquired == -1; }

private:
    void CopyHeader(const Frame& other);
    void CopyWindow(const uint8_t* source, int32_t sourceSamples, uint8_t* target, int32_t firstLine,
                    int32_t firstSample, int32_t lineCount, int32_t sampleCount) const;

    int32_t m_number = -1;
    double m_timestamp = 0.0;
    SystemTime m_dateTime;
    int32_t m_linesAcquired = 0;
    bool m_lastFrame = false;
    int32_t m_validLines = 0;
    // Buffers come zeroed: large ones as fresh pages mapped in one go (a page fault per page would cost more
    // than reading the samples), small ones from calloc.
    struct FreeBytes {
        size_t mapped;  // bytes mapped; 0 for a calloc block (value-initialised)
        void operator()(uint8_t* bytes) const;
    };
    using Bytes = std::unique_ptr<uint8_t[], FreeBytes>;
    static Bytes AllocateZeroed(size_t size);

    Bytes m_bscan;
    Bytes m_dopplerData;
    bool m_flag = false;
    int32_t m_lines = 0;
    int32_t m_samples = 0;
    int32_t m_bytesPerPixel = 1;
    bool m_hasDoppler = false;
};
