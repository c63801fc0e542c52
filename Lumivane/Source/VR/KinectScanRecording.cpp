/*
 * Keeps a ring of sensor frames and pairs neighbours. RecordFrame fills the next slot on the
 * caller's thread, cuts its depth and queues the slot number; OnWork, on the worker, finds the
 * slot before it and passes both to OnFramePair. The slot index moves on only after a successful
 * read.
 */
#include "VR/KinectScanRecording.h"

#include "Tools/LowMemoryNotice.h"
#include "VR/KinectSensor.h"

namespace Tessarin::VR {

void KinectScanRecording::FrameQueue::Allocate()
{
    if (!Array1D::Allocate(m_capacity))
        return;
    for (int32_t i = 0; i < GetSize(); ++i) {
        KinectFrame& frame = (*this)[i];
        // Each array raises the low-memory notice itself when it cannot be had.
        if (!frame.colour.Allocate(kFrameWidth, kFrameHeight) || !frame.depth.Allocate(kFrameWidth, kFrameHeight)) {
            // All slots or none: RecordFrame takes size 0 as not yet allocated and tries again at
            // its next call.
            FreeMemory();
            return;
        }
    }
}

KinectScanRecording::KinectFrame& KinectScanRecording::FrameQueue::GetFrame(int32_t index) const
{
    return (*this)[index % GetSize()];
}

KinectScanRecording::KinectScanRecording() : WorkerThread<int>("KinectScanRecording") {}

KinectScanRecording::~KinectScanRecording()
{
    // The worker reads the ring: it ends before the ring goes.
    Stop();
}

void KinectScanRecording::RecordFrame(KinectSensor& sensor)
{
    if (m_frames.GetSize() == 0) {
        m_frames.Allocate();
        if (m_frames.GetSize() == 0)
            return;
        m_scaleFactors = sensor.GetScaleFactors();
    }
    const int32_t slot = m_nextSlot;
    KinectFrame& frame = m_frames.GetFrame(slot);
    if (!sensor.GetColourAndDepth(frame.colour, frame.depth))
        return;
    uint16_t minimum = 0, maximum = 0;
    sensor.GetDepthClip(minimum, maximum);
    for (int32_t y = 0; y < frame.depth.GetHeight(); ++y) {
        uint16_t* row = frame.depth.GetRow(y);
        for (int32_t x = 0; x < frame.depth.GetWidth(); ++x) {
            // Both limits are kept: with a clip of 300 to 10000, 300 stays and 299 becomes 0.
            if (row[x] < minimum || row[x] > maximum)
                row[x] = 0;
        }
    }
    if (m_recorded < m_frames.GetSize())
        ++m_recorded;
    // The first frame has no predecessor; the second, in slot 1, is queued and pairs with slot 0.
    if (m_recorded > 1)
        AddWork(slot);
    m_nextSlot = (slot + 1) % m_frames.GetSize();
}

void KinectScanRecording::OnWork(void*, int& slot)
{
    const int32_t size = m_frames.GetSize();
    if (slot < 0 || slot >= size)
        return;
    // The ring wraps: with 90 slots, slot 0 follows slot 89.
    const int32_t previous = slot == 0 ? size - 1 : slot - 1;
    if (m_frames[previous].depth.GetWidth() == 0 || m_frames[slot].colour.GetWidth() == 0)
        return;
    OnFramePair(previous, slot);
}

void KinectScanRecording::OnFramePair(int32_t, int32_t) {}

}  // namespace Tessarin::VR
