#pragma once

#include "Tools/Array1D.h"
#include "Tools/Array2D.h"
#include "Tools/ColorRgb.h"
#include "Tools/Point3D.h"
#include "Tools/WorkerThread.h"

#include <cstdint>

namespace Tessarin::VR {

class KinectSensor;

// The last 90 colour and depth frames of a sensor, each with its depth cut to the sensor's clip, written in turn
// on the recording caller's thread; each recorded slot is handed to the worker thread "KinectScanRecording".
class KinectScanRecording : public Tools::WorkerThread<int> {
public:
    static constexpr int32_t kCapacity = 90;
    static constexpr int32_t kFrameWidth = 640;
    static constexpr int32_t kFrameHeight = 480;

    // One recorded frame; millimetres, 0 where nothing was measured or the clip cut it.
    struct KinectFrame {
        Tools::Array2D<Tools::ColorRgb<unsigned char>> colour;
        Tools::Array2D<uint16_t> depth;
    };

    // The ring's storage, empty until allocated, then full size for good.
    class FrameQueue : public Tools::Array1D<KinectFrame> {
    public:
        explicit FrameQueue(int32_t capacity) : m_capacity(capacity) {}
        // Every slot at 640 x 480; on a memory shortage the low-memory notice is raised and the queue left empty.
        void Allocate();
        // The slot at the index modulo the queue's size.
        KinectFrame& GetFrame(int32_t index) const;
        int32_t GetCapacity() const { return m_capacity; }

    private:
        int32_t m_capacity;
    };

    // The owner starts the worker once the whole object is built (a wrapper such as SafeThreadDestroy included):
    // a thread started from this constructor would call into an object still being made.
    KinectScanRecording();
    ~KinectScanRecording() override;

    // Reads one frame of the sensor into the next slot. A read that fails records nothing and leaves the slot
    // index where it was; nothing is queued until the ring holds two frames.
    void RecordFrame(KinectSensor& sensor);
    void OnWork(void* data, int& slot) override;

    const FrameQueue& GetFrames() const { return m_frames; }
    int32_t GetNextSlot() const { return m_nextSlot; }
    int32_t GetRecordedCount() const { return m_recorded; }
    Tools::Point3D<float> GetScaleFactors() const { return m_scaleFactors; }

protected:
    // Two consecutive recorded frames, on the worker thread; nothing is computed from them yet.
    virtual void OnFramePair(int32_t previous, int32_t current);

private:
    FrameQueue m_frames{kCapacity};
    int32_t m_nextSlot = 0;
    // Frames recorded so far, up to the ring's size: a pair exists from the second on.
    int32_t m_recorded = 0;
    Tools::Point3D<float> m_scaleFactors;
};

}  // namespace Tessarin::VR
