/*
 * Drives an OpenNI depth and colour camera: a thread run makes one connection attempt, and callers
 * then pull frames on their own threads. The attempt sets the flag bits that the frame reads test
 * and the two scales that drawing and meshing need. The OpenNI state is shared under m_frameMutex,
 * which comes last in the lock order: m_mutex, m_recordMutex or m_liveMutex may already be held
 * when it is taken, not the reverse. The depth clip and the scales are atomics and need no lock.
 */
#include "VR/KinectSensor.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Tools/FilePath.h"
#include "Tools/Folder.h"
#include "Tools/MachineInfo.h"
#include "Tools/MutexLock.h"
#include "Tools/Process.h"
#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"
#include "ToolsGL/TriangleMesh.h"
#include "UI/CommonDialogs.h"
#include "VR/LiveCloud.h"
#include "VR/ScanMesh.h"
#include "VR/VRIdentifiers.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContext.h"

#include <XnCppWrapper.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Tessarin::VR {

// The flags are atomic because IsConnected and GetStateFlags read them without m_frameMutex. A set
// bit says that a step of the attempt succeeded, not that frames are flowing now.
struct KinectSensor::OpenNIState {
    xn::Context context;
    // Whether this state initialised the context (and must release it).
    bool contextInitialised = false;
    // The player of a recording played in place of the camera.
    xn::Player player;
    xn::DepthGenerator depth;
    xn::ImageGenerator image;
    xn::DepthMetaData depthMetaData;
    xn::ImageMetaData imageMetaData;
    std::atomic<uint32_t> flags{0};

    // Drops the nodes before the context, so that the context's last reference goes with it.
    void Release()
    {
        depth.Release();
        image.Release();
        player.Release();
        if (contextInitialised)
            context.Release();
        // With the flags cleared, the validity checks fail until a new attempt has set the bits
        // again; a second Release leaves the context alone.
        contextInitialised = false;
        flags.store(0);
    }
    ~OpenNIState() { Release(); }
};

namespace {

constexpr XnMapOutputMode kKinectOutputMode = {640, 480, 30};
constexpr int kKinectQuestionKind = UI::kButtonYes | UI::kButtonNo;

// 300 and 10000 pack to 10000 * 65536 + 300 = 655360300; GetDepthClip takes the halves apart
// again.
uint32_t PackKinectClip(uint16_t minimum, uint16_t maximum)
{
    return uint32_t(minimum) | (uint32_t(maximum) << 16);
}

}  // namespace

KinectSensor::KinectSensor(Workflow::IWorkflow* owner)
    : IPrimeSense(owner), Thread("KinectSensor"), m_openNI(std::make_unique<OpenNIState>())
{
    m_depthClip.store(PackKinectClip(GetMinDepth(), GetMaxDepth()));
    // The recording is fully built by now, as its worker requires. The connection thread is not
    // started here but by StartConnecting.
    m_recording.Start(nullptr).IsTrue();
}

KinectSensor::~KinectSensor()
{
    // Set before the wait, so that an attempt ending meanwhile skips its question, or drops the
    // answer if it is already asking.
    m_destroying.store(true);
    // An attempt may be waiting for its question, which the main thread shows: the main thread serves it while it
    // waits here, so neither waits for the other.
    const bool onMainThread = App::IWindow::GetMainThreadID() == Tools::GetCurrentThreadID();
    while (IsRunning()) {
        if (onMainThread)
            App::IWindow::ServeWaitingThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        // The same order as in an attempt: m_mutex, then m_frameMutex. StopDepth and StopImage
        // take m_frameMutex again on this thread, so the code relies on nested locking by its
        // holder.
        Tools::MutexLock lock(&m_mutex, "KinectSensor::~KinectSensor");
        Tools::MutexLock frames(&m_frameMutex, "KinectSensor::~KinectSensor");
        StopDepth();
        StopImage();
        m_openNI.reset();
    }
    Stop();
}

bool KinectSensor::IsAvailable()
{
    // A throwaway state, whose destructor releases the context. Only the initialisation is tried:
    // true does not say that a camera is plugged in.
    OpenNIState state;
    if (state.context.Init() != XN_STATUS_OK)
        return false;
    state.contextInitialised = true;
    return true;
}

bool KinectSensor::IsConnecting()
{
    // True for the whole thread run, so also while the question after a failed attempt is still
    // open.
    return IsRunning();
}

Tools::Box3D<float> KinectSensor::GetDataBounds()
{
    // May block for as long as RenderLive holds this mutex, its wait for a frame included.
    Tools::MutexLock lock(&m_liveMutex, "KinectSensor::GetDataBounds");
    return m_dataBounds;
}

void KinectSensor::RenderLive()
{
    Tools::MutexLock lock(&m_liveMutex, "KinectSensor::RenderLive");
    const Tools::Point3D<float> scale = GetScaleFactors();
    // A scale of 0 means that the intrinsics are not known yet. Leaving here keeps the bounds of
    // the last drawn frame.
    if (scale.x == 0.0f || scale.y == 0.0f || !GetColourAndDepth(m_colourFrame, m_depthFrame))
        return;
    uint16_t minimum = 0, maximum = 0;
    GetDepthClip(minimum, maximum);
    const Tools::Box3D<float> frameBox = DrawLiveCloud(m_colourFrame, m_depthFrame, minimum, maximum, scale);
    m_dataBounds = PushSmoothedBounds(m_boundsHistory, frameBox);
}

bool KinectSensor::BuildMesh(Tools::TriangleMesh& mesh)
{
    Tools::MutexLock lock(&m_liveMutex, "KinectSensor::BuildMesh");
    const Tools::Point3D<float> scale = GetScaleFactors();
    Tools::Array2D<Tools::ColorRgb<unsigned char>> colour;
    Tools::Array2D<uint16_t> depth;
    if (scale.x == 0.0f || scale.y == 0.0f || !GetColourAndDepth(colour, depth))
        return false;
    uint16_t minimum = 0, maximum = 0;
    GetDepthClip(minimum, maximum);
    return TriangulateDepthFrame(colour, depth, minimum, maximum, scale, mesh);
}

void KinectSensor::RecordFrame()
{
    // Recording does not take m_liveMutex, so it does not hold up GetDataBounds; it meets the live
    // view only at m_frameMutex, inside GetColourAndDepth.
    Tools::MutexLock lock(&m_recordMutex, "KinectSensor::RecordFrame");
    m_recording.RecordFrame(*this);
}

bool KinectSensor::StartStreams()
{
    // Colour is started only after the depth start succeeded; a failed depth start leaves it as it
    // was.
    return StartDepth() && StartImage();
}

bool KinectSensor::StopStreams()
{
    return StopDepth() && StopImage();
}

uint16_t KinectSensor::GetMaxDepth()
{
    return kMaxDepth;
}

uint16_t KinectSensor::GetMinDepth()
{
    return kMinDepth;
}

void KinectSensor::GetDepthClip(uint16_t& minimum, uint16_t& maximum)
{
    // One load serves both limits; two loads could pair the old minimum with a new maximum.
    const uint32_t clip = m_depthClip.load();
    minimum = uint16_t(clip & 0xFFFF);
    maximum = uint16_t(clip >> 16);
}

void KinectSensor::SetDepthClip(uint16_t minimum, uint16_t maximum)
{
    // For example (100, 20000) is stored as (300, 10000), while (500, 4000) is stored unchanged.
    m_depthClip.store(PackKinectClip(std::max(minimum, GetMinDepth()), std::min(maximum, GetMaxDepth())));
}

void KinectSensor::InstallDriver()
{
    // The number is the operating system's bit count: 64 selects "Kinect Driver Install 64.bat".
    RunDriverBatch("Kinect Driver Install %d.bat");
}

void KinectSensor::UninstallDriver()
{
    RunDriverBatch("Kinect Driver Uninstall %d.bat");
}

// The batch file runs by its full path with its own folder as the child's working folder: the process's current
// directory, which every thread's relative paths share, is never changed.
void KinectSensor::RunDriverBatch(const char* format)
{
    const Tools::Folder folder(App::IApp::GetExecutableFolder(), "Kinect Driver");
    const Tools::FilePath batch(folder, Tools::FormatToString(format, Tools::GetOperatingSystemBits()));
    Tools::ShellOpen(batch, 0, {}, false, folder);
}

void KinectSensor::Reconnect()
{
    // Cleared before the thread starts: done afterwards, it could wipe out the failure that the
    // new attempt has just reported.
    SetConnectionFailed(false);
    StartConnecting();
}

bool KinectSensor::StartConnecting()
{
    // True says nothing about the camera: the outcome shows in IsConnectionFailed once the attempt
    // has finished.
    Start(nullptr).IsTrue();
    return true;
}

bool KinectSensor::GetColourFrame(Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour)
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::GetColourFrame");
    // Waits for new data of the image node alone, so a stopped depth stream does not matter here.
    if (!m_openNI || !IsImageGeneratorValid() || m_openNI->context.WaitOneUpdateAll(m_openNI->image) != XN_STATUS_OK)
        return false;
    xn::ImageMetaData& meta = m_openNI->imageMetaData;
    m_openNI->image.GetMetaData(meta);
    const XnUInt32 width = meta.XRes(), height = meta.YRes();
    // The checks come before the allocation, so a rejected frame leaves the caller's array as it
    // was. At 640 x 480 the copy below needs 640 * 480 * 3 = 921600 bytes and relies on ColorRgb
    // being three packed bytes.
    if (width == 0 || height == 0 || meta.PixelFormat() != XN_PIXEL_FORMAT_RGB24 ||
        meta.DataSize() < size_t(width) * height * 3 || !colour.Allocate(int32_t(width), int32_t(height)))
        return false;
    std::memcpy(colour.GetData(), meta.Data(), size_t(width) * height * 3);
    return true;
}

bool KinectSensor::GetDepthFrame(Tools::Array2D<uint16_t>& depth)
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::GetDepthFrame");
    if (!m_openNI || !IsDepthGeneratorValid() || m_openNI->context.WaitOneUpdateAll(m_openNI->depth) != XN_STATUS_OK)
        return false;
    xn::DepthMetaData& meta = m_openNI->depthMetaData;
    m_openNI->depth.GetMetaData(meta);
    const XnUInt32 width = meta.XRes(), height = meta.YRes();
    // Depth takes two bytes a pixel: 640 * 480 * 2 = 614400 bytes at the usual mode.
    if (width == 0 || height == 0 || meta.DataSize() < size_t(width) * height * 2 ||
        !depth.Allocate(int32_t(width), int32_t(height)))
        return false;
    std::memcpy(depth.GetData(), meta.Data(), size_t(width) * height * 2);
    return true;
}

bool KinectSensor::GetColourAndDepth(Tools::Array2D<Tools::ColorRgb<unsigned char>>& colour,
                                     Tools::Array2D<uint16_t>& depth)
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::GetColourAndDepth");
    // Waits until both generators have new data and reads them in one update, under one lock, so
    // that a concurrent read cannot advance one of the two in between.
    if (!m_openNI || !AreGeneratorsValid() || m_openNI->context.WaitAndUpdateAll() != XN_STATUS_OK)
        return false;
    xn::DepthMetaData& depthMeta = m_openNI->depthMetaData;
    xn::ImageMetaData& imageMeta = m_openNI->imageMetaData;
    m_openNI->depth.GetMetaData(depthMeta);
    m_openNI->image.GetMetaData(imageMeta);
    // The cloud and the mesh take the colour of a depth pixel from the same column and row, so
    // frames of different full size cannot be paired.
    if (depthMeta.FullXRes() != imageMeta.FullXRes() || depthMeta.FullYRes() != imageMeta.FullYRes())
        return false;
    // Both frames are copied at the depth's size: the colour frame must be that large too.
    const XnUInt32 width = depthMeta.XRes(), height = depthMeta.YRes();
    const size_t pixels = size_t(width) * height;
    if (pixels == 0 || imageMeta.XRes() != width || imageMeta.YRes() != height ||
        imageMeta.PixelFormat() != XN_PIXEL_FORMAT_RGB24 || imageMeta.DataSize() < pixels * 3 ||
        depthMeta.DataSize() < pixels * 2)
        return false;
    if (!colour.Allocate(int32_t(width), int32_t(height)) || !depth.Allocate(int32_t(width), int32_t(height)))
        return false;
    std::memcpy(colour.GetData(), imageMeta.Data(), pixels * 3);
    std::memcpy(depth.GetData(), depthMeta.Data(), pixels * 2);
    return true;
}

bool KinectSensor::IsConnected()
{
    return m_openNI && (m_openNI->flags.load() & kContextGenerating) != 0;
}

bool KinectSensor::IsDepthGeneratorValid()
{
    // The flag records that the node was obtained; IsGenerating turns false when the stream is
    // stopped. StopStreams leaves the flags alone, so StartStreams can resume without a new
    // attempt.
    return m_openNI && (m_openNI->flags.load() & kDepthReady) != 0 && m_openNI->depth.IsGenerating();
}

bool KinectSensor::IsImageGeneratorValid()
{
    return m_openNI && (m_openNI->flags.load() & kImageReady) != 0 && m_openNI->image.IsGenerating();
}

bool KinectSensor::AreGeneratorsValid()
{
    // The three bits make 7; a value of 3, with the image step not done, fails the test.
    const uint32_t all = kContextGenerating | kDepthReady | kImageReady;
    return m_openNI && (m_openNI->flags.load() & all) == all && m_openNI->depth.IsGenerating() &&
           m_openNI->image.IsGenerating();
}

// A generator that was never created counts as started and as stopped.
bool KinectSensor::StartGenerator(bool depth)
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::StartGenerator");
    if (!m_openNI)
        return true;
    // Both branches must yield the common base class, hence the cast. The validity test below also
    // covers a node that no attempt has obtained yet.
    xn::Generator& generator = depth ? static_cast<xn::Generator&>(m_openNI->depth) : m_openNI->image;
    if (!generator.IsValid() || generator.IsGenerating())
        return true;
    return generator.StartGenerating() == XN_STATUS_OK;
}

bool KinectSensor::StopGenerator(bool depth)
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::StopGenerator");
    if (!m_openNI)
        return true;
    xn::Generator& generator = depth ? static_cast<xn::Generator&>(m_openNI->depth) : m_openNI->image;
    if (!generator.IsValid() || !generator.IsGenerating())
        return true;
    return generator.StopGenerating() == XN_STATUS_OK;
}

bool KinectSensor::StartDepth()
{
    return StartGenerator(true);
}

bool KinectSensor::StopDepth()
{
    return StopGenerator(true);
}

bool KinectSensor::StartImage()
{
    return StartGenerator(false);
}

bool KinectSensor::StopImage()
{
    return StopGenerator(false);
}

void KinectSensor::SelectDefaultDepthClip(Workflow::SelectionContext& selection)
{
    // The depths themselves are the item keys: 10000 in the maximum set and 300 in the minimum
    // set. m_depthClip is not changed here.
    selection.Select(SelectionSet_IScan::MaxDepthClip(), GetMaxDepth(), true).IsTrue();
    selection.Select(SelectionSet_IScan::MinDepthClip(), GetMinDepth(), true).IsTrue();
}

// The camera, or the recording the session setting names. A recording's nodes come with the file, already
// mirrored and registered at its own output mode: a player refuses output-mode and viewpoint changes.
bool KinectSensor::Connect()
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::Connect");
    OpenNIState& state = *m_openNI;
    // A repeated attempt starts from a fresh context.
    state.Release();
    xn::EnumerationErrors errors;
    if (state.context.Init() != XN_STATUS_OK)
        return false;
    // Noted at once, so that the next Release also frees the context of an attempt that fails
    // further down.
    state.contextInitialised = true;
    const std::string recording = String_KinectSensor::Recording().Get();
    const bool playing = !recording.empty();
    // The file is opened before the nodes are requested, so that the requests below can find the
    // recording's own nodes.
    if (playing && state.context.OpenFileRecording(recording.c_str(), state.player) != XN_STATUS_OK)
        return false;
    if (state.context.SetGlobalMirror(true) != XN_STATUS_OK)
        return false;
    // These handles are local to the method; IsDepthReady and IsImageReady fill the ones in the
    // state that frames are read from.
    xn::DepthGenerator depth;
    if (state.context.CreateAnyProductionTree(XN_NODE_TYPE_DEPTH, nullptr, depth, &errors) != XN_STATUS_OK ||
        (!playing && depth.SetMapOutputMode(kKinectOutputMode) != XN_STATUS_OK))
        return false;
    xn::ImageGenerator image;
    if (state.context.CreateAnyProductionTree(XN_NODE_TYPE_IMAGE, nullptr, image, &errors) != XN_STATUS_OK ||
        (!playing && image.SetMapOutputMode(kKinectOutputMode) != XN_STATUS_OK))
        return false;
    // Moves the depth map to the colour camera's viewpoint, so that the same column and row show
    // the same point in both frames. It needs both nodes, so it comes after their creation.
    if (!playing && depth.GetAlternativeViewPointCap().SetViewPoint(image) != XN_STATUS_OK)
        return false;
    if (state.context.StartGeneratingAll() != XN_STATUS_OK)
        return false;
    // Set last: after a failure in any step above, the bit stays clear and AreGeneratorsValid
    // answers false.
    state.flags.fetch_or(kContextGenerating);
    return true;
}

bool KinectSensor::IsDepthReady()
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::IsDepthReady");
    OpenNIState& state = *m_openNI;
    // More than a query: it fills the state's depth handle and ends with the node that already
    // exists in the context. Connect must have succeeded before.
    if (state.depth.Create(state.context) != XN_STATUS_OK ||
        state.context.FindExistingNode(XN_NODE_TYPE_DEPTH, state.depth) != XN_STATUS_OK)
        return false;
    state.flags.fetch_or(kDepthReady);
    return true;
}

bool KinectSensor::IsImageReady()
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::IsImageReady");
    OpenNIState& state = *m_openNI;
    // The same two steps as for depth, here for the colour node.
    if (state.image.Create(state.context) != XN_STATUS_OK ||
        state.context.FindExistingNode(XN_NODE_TYPE_IMAGE, state.image) != XN_STATUS_OK)
        return false;
    state.flags.fetch_or(kImageReady);
    return true;
}

// OpenNI's real-world x grows with the pixel column and its y falls as the row grows: the horizontal scale comes
// out positive and the vertical one negative, which the cloud and the mesh rely on.
bool KinectSensor::ComputeIntrinsics()
{
    Tools::MutexLock lock(&m_frameMutex, "KinectSensor::ComputeIntrinsics");
    if (!IsDepthGeneratorValid())
        return false;
    OpenNIState& state = *m_openNI;
    // A first frame is awaited before the conversion, so this step can block the connection thread
    // until the camera delivers.
    if (state.context.WaitOneUpdateAll(state.depth) != XN_STATUS_OK)
        return false;
    state.depth.GetMetaData(state.depthMetaData);
    // Two opposite corners of the 640 x 480 image, at 1000 mm and at 3000 mm; the first yields the
    // horizontal scale, the second the vertical one.
    XnPoint3D projective[2] = {{0.0f, 0.0f, 1000.0f}, {640.0f, 480.0f, 3000.0f}};
    XnPoint3D world[2] = {};
    if (state.depth.ConvertProjectiveToRealWorld(2, projective, world) != XN_STATUS_OK)
        return false;
    // Each scale is depth divided by the distance from the optical axis at the image edge. A world
    // X of -500 at 1000 gives 2, and a world Y of -1200 at 3000 gives -2.5.
    m_scaleX.store(-1.0f * 1000.0f / world[0].X);
    m_scaleY.store(1.0f * 3000.0f / world[1].Y);
    return true;
}

bool KinectSensor::ConnectAttempt()
{
    // The order matters: the nodes need the context from Connect, and the intrinsics need the
    // depth flag and a running depth stream. The first failure ends the attempt.
    return Connect() && IsDepthReady() && IsImageReady() && ComputeIntrinsics();
}

void KinectSensor::OnRun(void*)
{
    bool failed;
    {
        Tools::MutexLock lock(&m_mutex, "KinectSensor::OnRun");
        failed = !ConnectAttempt();
        SetConnectionFailed(failed);
    }
    // Asked with the mutex released: the user may take any time to answer.
    if (!failed || GetOwner() == nullptr || m_destroying.load())
        return;
    const int answer = UI::ShowMessageBox(kConnectionFailedText, nullptr, kKinectQuestionKind);
    // Checked again because the destructor may have begun while the question was open; the owner
    // must then get no command.
    if (answer == UI::kButtonYes && !m_destroying.load())
        GetOwner()->SubmitCommand(Command_AcquisitionWorkflowInternal::InstallScanDeviceDrivers(Type::CallerID()));
}

Tools::Point3D<float> KinectSensor::GetScaleFactors() const
{
    // The two loads are separate, so a reader may see x already set and y still 0 during the first
    // computation; callers therefore reject a 0 in either.
    return Tools::Point3D<float>(m_scaleX.load(), m_scaleY.load(), 0.0f);
}

uint32_t KinectSensor::GetStateFlags() const
{
    return m_openNI ? m_openNI->flags.load() : 0;
}

KinectSensor* CreateKinectSensor(int32_t deviceIndex, Workflow::IWorkflow* owner)
{
    auto* sensor = new KinectSensor(owner);
    sensor->SetDeviceIndex(deviceIndex);
    // Started only after construction, so that the thread's virtual calls meet a complete object,
    // and after the index is set. The sensor is returned while the attempt may still be running.
    sensor->StartConnecting();
    return sensor;
}

}  // namespace Tessarin::VR
