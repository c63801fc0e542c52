#pragma once

#include "Oct/AutoResetEvent.h"
#include "Oct/CountedSemaphore.h"
#include "Oct/Frame.h"
#include "Oct/FramesObserver.h"
#include "Oct/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The frames of one OCT acquisition or file with its header values. The buffers form a ring between a writer,
// which fills them in turn, and a reader, which takes the completed ones in the same order; two semaphores are the
// only synchronisation. Frame number k lives in buffer k mod N.
class Frames {
public:
    // Takes completed frames off the ring and turns them into events: first frame, last frame, every frame.
    class ReadySignaller : public Thread {
    public:
        explicit ReadySignaller(bool enabled);
        ~ReadySignaller() override;

        void SetEnabled(bool enabled) { m_enabled = enabled; }
        bool IsEnabled() const { return m_enabled; }
        void SetRing(Frames* ring) { m_ring = ring; }
        void Start();
        void Stop();

        const EventHandle& GetFirstFrameEvent() const { return m_firstFrameEvent; }
        const EventHandle& GetLastFrameEvent() const { return m_lastFrameEvent; }
        const EventHandle& GetFrameEvent() const { return m_frameEvent; }

    protected:
        void Worker() override;

    private:
        Frames* m_ring = nullptr;
        EventHandle m_firstFrameEvent;
        EventHandle m_lastFrameEvent;
        EventHandle m_frameEvent;
        bool m_enabled;
    };

    explicit Frames(bool enableSignaller);
    // A copy has the other's header values and frames, no orientations, no observers and a disabled signaller.
    Frames(const Frames& other);
    Frames& operator=(const Frames& other);
    ~Frames();

    // Throws FrameAllocationError, leaving the ring released, when memory runs out.
    void Init(int32_t samplesPerLine, int32_t linesPerFrame, int32_t pixelFormat, bool doppler, int32_t frameBuffers);
    void Release();
    // Throws std::runtime_error for values that cannot describe the buffers; recomputes the scans.
    void Validate(bool checkFrames);
    void SwapFrameData(Frames* other);

    // The writer's side: the buffer to fill next, then its completion.
    Frame* GetNextFrameForWrite();
    void FrameWriteComplete(bool last);
    void PostFrame();
    // Takes one free buffer for the writer, waiting at most that long; the reader gives one back per frame read.
    bool WaitForFreeBuffer(unsigned milliseconds);
    // The reader's side: the next completed buffer, or none after a second without one.
    Frame* GetNextFrameForRead();
    void ResetRing();
    int32_t GetReadIndex() const { return m_readIndex; }
    int32_t GetWriteIndex() const { return m_writeIndex; }
    int32_t GetFramesPosted() const { return m_framesPosted; }

    // Events handed to the ring by an acquisition client; without them the signaller's stand.
    void SetFirstFrameEvent(EventHandle event) { m_firstFrameEvent = std::move(event); }
    void SetLastFrameEvent(EventHandle event) { m_lastFrameEvent = std::move(event); }
    void SetFrameEvent(EventHandle event) { m_frameEvent = std::move(event); }
    EventHandle GetFirstFrameEvent() const;
    EventHandle GetLastFrameEvent() const;
    EventHandle GetFrameEvent() const;

    // Buffer i, with i cut to the ring; none when the ring has no buffers.
    Frame* GetFrame(int32_t i);
    Frame* GetFrameArray() { return m_frameArray.get(); }
    int32_t FindFrame(int32_t n) const;
    int32_t CountCompleteFrames() const;
    double GetFrameRate() const;
    int32_t GetMiddleFrameLines() const;
    int32_t CountLongerFrames() const;
    int32_t GetLongerFrameIndex(int32_t a) const;
    std::string ToString() const;

    void AddObserver(FramesObserver* observer);
    void RemoveObserver(FramesObserver* observer);
    void NotifyObserversInit();
    void NotifyObserversRelease();
    const std::vector<FramesObserver*>& GetObservers() const { return m_observers; }
    const ReadySignaller& GetSignaller() const { return m_signaller; }

    void SetValid(bool valid) { m_valid = valid; }
    bool IsValid() const { return m_valid; }
    void SetScanPattern(int32_t pattern) { m_ScanPattern = pattern; }
    int32_t GetScanPattern() const { return m_ScanPattern; }
    void SetScans(int32_t scans);
    int32_t GetScans() const { return m_scans; }
    void SetFrames(int32_t frames);
    int32_t GetFrames() const { return m_frames; }
    void SetVolumes(int32_t volumes);
    int32_t GetVolumes() const { return m_volumes; }
    void SetDoppler(bool doppler) { m_doppler = doppler; }
    bool GetDoppler() const { return m_doppler; }
    void SetSamplesPerLine(int32_t samples);
    int32_t GetSamplesPerLine() const { return m_samplesPerLine; }
    void SetLinesPerFrame(int32_t lines) { m_linesPerFrame = lines; }
    int32_t GetLinesPerFrame() const { return m_linesPerFrame; }
    void SetFrameBuffers(int32_t buffers) { m_frameBuffers = buffers; }
    int32_t GetFrameBuffers() const { return m_frameBuffers; }
    void SetPixelFormat(int32_t format) { m_pixelFormat = format; }
    int32_t GetPixelFormat() const { return m_pixelFormat; }
    void SetBytesPerPixel(int32_t bytes) { m_bytesPerPixel = bytes; }
    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    void SetDescription(const std::string& text) { m_description = text; }
    const std::string& GetDescription() const { return m_description; }
    void SetPatientOrientation(const std::string& text) { m_patientOrientation = text; }
    const std::string& GetPatientOrientation() const { return m_patientOrientation; }
    void SetScanOrientation(const std::string& text) { m_scanOrientation = text; }
    const std::string& GetScanOrientation() const { return m_scanOrientation; }
    void SetXCaption(const std::string& text) { m_xCaption = text; }
    const std::string& GetXCaption() const { return m_xCaption; }
    void SetYCaption(const std::string& text) { m_yCaption = text; }
    const std::string& GetYCaption() const { return m_yCaption; }
    void SetXMin(double value) { m_xmin = value; }
    double GetXMin() const { return m_xmin; }
    void SetXMax(double value) { m_xmax = value; }
    double GetXMax() const { return m_xmax; }
    void SetYMin(double value) { m_ymin = value; }
    double GetYMin() const { return m_ymin; }
    void SetYMax(double value) { m_ymax = value; }
    double GetYMax() const { return m_ymax; }
    void SetScanDepth(double value) { m_scanDepth = value; }
    double GetScanDepth() const { return m_scanDepth; }
    void SetObjectDistance(double value) { m_objectDistance = value; }
    double GetObjectDistance() const { return m_objectDistance; }
    void SetScanAngle(double value) { m_scanAngle = value; }
    double GetScanAngle() const { return m_scanAngle; }
    void SetDim1(double value) { m_dim1 = value; }
    double GetDim1() const { return m_dim1; }
    void SetDim2(double value) { m_dim2 = value; }
    double GetDim2() const { return m_dim2; }
    void SetConfig(const std::string& text) { m_config = text; }
    const std::string& GetConfig() const { return m_config; }

private:
    void CopyHeaderValues(const Frames& other);
    void CopyFramesFrom(const Frames& other);
    void CreateSemaphores();
    void FreeFrameArray();
    // The buffers that exist: N after Init, 0 before it and after Release.
    int32_t BufferCount() const { return m_frameArray ? m_allocated : 0; }

    bool m_valid = false;
    std::atomic<int32_t> m_writeIndex{-1};
    std::atomic<int32_t> m_readIndex{-1};
    std::atomic<int32_t> m_framesPosted{0};
    int32_t m_ScanPattern = 0;
    std::unique_ptr<CountedSemaphore> m_framesReady;
    std::unique_ptr<CountedSemaphore> m_buffersFree;
    EventHandle m_firstFrameEvent;
    EventHandle m_lastFrameEvent;
    EventHandle m_frameEvent;
    std::string m_config;
    int32_t m_scans = 0;
    int32_t m_frames = 1;
    int32_t m_volumes = 1;
    bool m_doppler = false;
    int32_t m_samplesPerLine = 0;
    int32_t m_linesPerFrame = 0;
    int32_t m_frameBuffers = 0;
    int32_t m_pixelFormat = 2;
    int32_t m_bytesPerPixel = 2;
    std::unique_ptr<Frame[]> m_frameArray;
    int32_t m_allocated = 0;
    std::string m_description;
    double m_xmax = 0.0;
    double m_dim1 = 0.0;
    double m_dim2 = 0.0;
    double m_xmin = 0.0;
    std::string m_xCaption;
    double m_ymin = 0.0;
    double m_ymax = 0.0;
    std::string m_yCaption;
    double m_scanDepth = 0.0;
    double m_objectDistance = 0.0;
    double m_scanAngle = 0.0;
    std::string m_patientOrientation;
    std::string m_scanOrientation;
    std::vector<FramesObserver*> m_observers;
    ReadySignaller m_signaller;
};
