#pragma once

#include "Tools/Array2D.h"
#include "Tools/Box3D.h"
#include "Tools/CircularHistory.h"
#include "Tools/ColorRgb.h"
#include "Tools/Mutex.h"
#include "Tools/Point3D.h"
#include "Tools/Thread.h"
#include "Tools/WorkerThread.h"
#include "VR/IPrimeSense.h"
#include "VR/KinectScanRecording.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Tessarin::VR {

// The Kinect depth camera through OpenNI: depth and colour at 640 x 480 and 30 frames a second, the depth
// registered to the colour camera and both mirrored. Each start of the thread "KinectSensor" makes one connection
// attempt; frames are waited for and read on the caller's thread. When the session setting
// String_KinectSensor::Recording names an OpenNI recording, the sensor plays that file in place of the camera.
class KinectSensor : public IPrimeSense, public Tools::Thread {
public:
    // The OpenNI context, the two generators and their frame records, and the flag word.
    struct OpenNIState;

    // Flag bits of the OpenNI state.
    static constexpr uint32_t kContextGenerating = 1;
    static constexpr uint32_t kDepthReady = 2;
    static constexpr uint32_t kImageReady = 4;

    static constexpr uint16_t kMinDepth = 300;
    static constexpr uint16_t kMaxDepth = 10000;

    explicit KinectSensor(Workflow::IWorkflow* owner);
    ~KinectSensor() override;

    // Whether an OpenNI context can be initialised.
    static bool IsAvailable();

    bool IsConnecting() override;
    // A copy of the live cloud's bounds, smoothed over the last 40 drawn frames.
    Tools::Box3D<float> GetDataBounds() override;
    // Draws the newest frame as coloured points into the current GL context; nothing while the frames cannot be
    // read or the intrinsics are unknown.
    void RenderLive() override;
    void RecordFrame() override;
    // Appends the mesh of a fresh frame; false when no frame can be read or the intrinsics are unknown.
    bool BuildMesh(Tools::TriangleMesh& mesh) override;
    bool StartStreams() override;
    bool StopStreams() override;
    uint16_t GetMaxDepth() override;
    uint16_t GetMinDepth() override;
    void GetDepthClip(uint16_t& minimum, uint16_t& maximum) override;
    // Each limit is bounded on its own side only: min below 300 becomes 300, max above 10000 becomes 10000.
    void SetDepthClip(uint16_t minimum, uint16_t maximum) override;
    void InstallDriver() override;
    void UninstallDriver() override;
    void Reconnect() override;

    virtual bool StartConnecting();
    // Each waits (up to OpenNI's time-out) for a new frame and copies it; false, with the output untouched, while
    // the generators are not valid, when OpenNI fails, when the frames do not match or cannot be held.
    virtual bool GetColourFrame(Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour);
    virtual bool GetDepthFrame(Tools::Array2D<uint16_t>& depth);
    virtual bool GetColourAndDepth(Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                                   Tools::Array2D<uint16_t>& depth);
    virtual bool IsConnected();
    virtual bool IsDepthGeneratorValid();
    virtual bool IsImageGeneratorValid();
    virtual bool AreGeneratorsValid();
    virtual bool StartDepth();
    virtual bool StopDepth();
    virtual bool StartImage();
    virtual bool StopImage();
    void SelectDefaultDepthClip(Workflow::SelectionContext& selection);
    virtual bool Connect();
    virtual bool IsDepthReady();
    virtual bool IsImageReady();
    virtual bool ComputeIntrinsics();

    void OnRun(void* data) override;

    // x the horizontal and y the vertical scale (z 0); all 0 until the intrinsics were computed.
    Tools::Point3D<float> GetScaleFactors() const;
    uint32_t GetStateFlags() const;
    KinectScanRecording& GetRecording() { return m_recording; }

    static constexpr const char* kConnectionFailedText =
        "Device Connection Failed.\r\n\r\nPlease make sure the Kinect sensor is plugged into your computer "
        "properly.\r\n\r\nWould you like to re-install the Kinect drivers?";

private:
    void RunDriverBatch(const char* format);
    bool StartGenerator(bool depth);
    bool StopGenerator(bool depth);
    bool ConnectAttempt();

    Tools::Array2D<Tools::ColorRgb<unsigned char>> m_colourFrame;
    Tools::Array2D<uint16_t> m_depthFrame;
    std::atomic<float> m_scaleX{0.0f};
    std::atomic<float> m_scaleY{0.0f};
    Tools::Box3D<float> m_dataBounds;
    std::unique_ptr<OpenNIState> m_openNI;
    // Held for a connection attempt (never while its question is open) and by the destructor.
    Tools::Mutex m_mutex;
    // Serialises the users of the OpenNI state: frame reads, stream changes and the attempt's steps.
    Tools::Mutex m_frameMutex;
    // The clip as one word, min in the low half, so that a reader never sees half of a change.
    std::atomic<uint32_t> m_depthClip{0};
    // The recording has one writer at a time, whichever thread records.
    Tools::Mutex m_recordMutex;
    // Serialises the live view, the mesh and the bounds, which share the frame members and the bounds history.
    Tools::Mutex m_liveMutex;
    // Set by the destructor: an attempt that is still asking submits nothing afterwards.
    std::atomic<bool> m_destroying{false};
    Tools::SafeThreadDestroy<KinectScanRecording> m_recording;
    Tools::CircularHistory<Tools::Box3D<float>> m_boundsHistory{40};
};

// A sensor for the registry key, owned by the caller, whose connection attempt has begun.
KinectSensor* CreateKinectSensor(int32_t deviceIndex, Workflow::IWorkflow* owner);

}  // namespace Tessarin::VR
