#include "Oct/Frames.h"

#include "Oct/FrameAllocationError.h"
#include "Oct/SystemTime.h"
#include "Oct/Trace.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

constexpr unsigned kReadWaitMilliseconds = 1000;
constexpr int32_t kLongerFramesScanPattern = 6;
constexpr int32_t kMaximumSamplesPerLine = 4096;
constexpr double kDegenerateFrameRate = 0.1;

// Bytes per sample of a pixel format; 0 for a format that says nothing about it.
int32_t BytesOfPixelFormat(int32_t format)
{
    if (format == 0 || format == 1)
        return 1;
    if (format == 2 || format == 3)
        return 2;
    return 0;
}

}  // namespace

Frames::Frames(bool enableSignaller) : m_signaller(enableSignaller) {}

Frames::Frames(const Frames& other) : m_signaller(false)
{
    CopyHeaderValues(other);
    Init(other.m_samplesPerLine, other.m_linesPerFrame, other.m_pixelFormat, other.m_doppler, other.m_frameBuffers);
    CopyFramesFrom(other);
}

Frames& Frames::operator=(const Frames& other)
{
    if (this == &other)
        return *this;
    Release();
    CopyHeaderValues(other);
    Init(other.m_samplesPerLine, other.m_linesPerFrame, other.m_pixelFormat, other.m_doppler, other.m_frameBuffers);
    CopyFramesFrom(other);
    return *this;
}

Frames::~Frames()
{
    Release();
    m_framesReady.reset();
    m_buffersFree.reset();
    m_firstFrameEvent.reset();
    m_lastFrameEvent.reset();
    m_frameEvent.reset();
}

void Frames::CopyHeaderValues(const Frames& other)
{
    m_scans = other.m_scans;
    m_frames = other.m_frames;
    m_volumes = other.m_volumes;
    m_doppler = other.m_doppler;
    m_pixelFormat = other.m_pixelFormat;
    m_samplesPerLine = other.m_samplesPerLine;
    m_linesPerFrame = other.m_linesPerFrame;
    m_frameBuffers = other.m_frameBuffers;
    m_bytesPerPixel = other.m_bytesPerPixel;
    m_description = other.m_description;
    m_xmin = other.m_xmin;
    m_xmax = other.m_xmax;
    m_xCaption = other.m_xCaption;
    m_ymin = other.m_ymin;
    m_ymax = other.m_ymax;
    m_yCaption = other.m_yCaption;
    m_ScanPattern = other.m_ScanPattern;
    m_scanDepth = other.m_scanDepth;
    m_dim1 = other.m_dim1;
    m_dim2 = other.m_dim2;
    m_objectDistance = other.m_objectDistance;
    m_scanAngle = other.m_scanAngle;
    m_config = other.m_config;
}

void Frames::CopyFramesFrom(const Frames& other)
{
    const int32_t count = std::min(BufferCount(), other.BufferCount());
    for (int32_t i = 0; i < count; ++i)
        m_frameArray[i] = other.m_frameArray[i];
}

void Frames::Init(int32_t samplesPerLine, int32_t linesPerFrame, int32_t pixelFormat, bool doppler,
                  int32_t frameBuffers)
{
    m_samplesPerLine = samplesPerLine;
    m_linesPerFrame = linesPerFrame;
    m_pixelFormat = pixelFormat;
    Release();
    m_frameBuffers = frameBuffers;
    m_doppler = doppler;
    if (const int32_t bytes = BytesOfPixelFormat(pixelFormat))
        m_bytesPerPixel = bytes;
    OCT_TRACE("Init: newing " << frameBuffers << " (wxhxb) " << samplesPerLine << "x" << linesPerFrame << "x"
                              << m_bytesPerPixel << " frames, doppler = " << (doppler ? 1 : 0));
    try {
        if (frameBuffers < 0)
            throw FrameAllocationError();
        m_frameArray.reset(new (std::nothrow) Frame[size_t(frameBuffers)]);
        if (!m_frameArray)
            throw FrameAllocationError();
        m_allocated = frameBuffers;
        OCT_TRACE("Frames allocated: " << static_cast<const void*>(m_frameArray.get()));
        for (int32_t i = 0; i < frameBuffers; ++i)
            m_frameArray[i].Init(linesPerFrame, samplesPerLine, m_bytesPerPixel, doppler);
        CreateSemaphores();
    } catch (const std::bad_alloc&) {
        Release();
        throw FrameAllocationError();
    }
    m_framesPosted = 0;
    m_writeIndex = -1;
    m_readIndex = -1;
    m_signaller.SetRing(this);
    m_signaller.Start();
    m_valid = true;
    NotifyObserversInit();
}

void Frames::CreateSemaphores()
{
    m_framesReady.reset();
    m_buffersFree.reset();
    // The writer may run one buffer fewer ahead than the ring holds, so it never fills the one being read.
    m_framesReady = std::make_unique<CountedSemaphore>(0, m_frameBuffers);
    m_buffersFree = std::make_unique<CountedSemaphore>(m_frameBuffers - 1, m_frameBuffers - 1);
}

void Frames::Release()
{
    if (m_frameArray) {
        OCT_TRACE("Release: releasing " << m_frameBuffers << " (wxhxb) " << m_samplesPerLine << "x"
                                        << m_linesPerFrame << "x" << m_bytesPerPixel << " frames");
        NotifyObserversRelease();
        OCT_TRACE("stopping signaller");
        m_signaller.Stop();
        OCT_TRACE("deleting Frames: " << static_cast<const void*>(m_frameArray.get()));
        FreeFrameArray();
    }
    m_valid = false;
}

void Frames::FreeFrameArray()
{
    m_frameArray.reset();
    m_allocated = 0;
}

void Frames::Validate(bool checkFrames)
{
    if (m_bytesPerPixel < 1)
        throw std::runtime_error("bytes per pixel < 1");
    if (m_bytesPerPixel > 2)
        throw std::runtime_error("bytes per pixel > 2");
    if (int64_t(m_volumes) * int64_t(m_scans) * int64_t(m_frames) > int64_t(m_frameBuffers))
        throw std::runtime_error(" volumes x scans x frames > buffers. ");
    const int32_t volumes = std::max(m_volumes, 1);
    if (m_ScanPattern == kLongerFramesScanPattern)
        m_scans = m_frameBuffers / volumes - CountLongerFrames() / volumes + 1;
    else
        m_scans = int32_t(int64_t(m_frameBuffers) / (int64_t(volumes) * std::max(m_frames, 1)));
    if (!checkFrames)
        return;
    for (int32_t i = 0; i < BufferCount(); ++i)
        m_frameArray[i].Validate();
}

void Frames::SwapFrameData(Frames* other)
{
    if (other == nullptr) {
        OCT_TRACE("SwapFrameData: new dataset is null.");
        return;
    }
    std::unique_ptr<Frame[]> oldArray = std::move(m_frameArray);
    const bool oldValid = m_valid;
    m_frameArray = std::move(other->m_frameArray);
    m_allocated = other->m_allocated;
    m_valid = other->m_valid;
    m_writeIndex = other->m_writeIndex.load();
    m_readIndex = other->m_readIndex.load();
    m_framesPosted = other->m_framesPosted.load();
    CopyHeaderValues(*other);
    OCT_TRACE("SwapFrameData: oldValid = " << (oldValid ? 1 : 0)
                                           << ", oldFrameData = " << static_cast<const void*>(oldArray.get()));
    // The old buffers go whether or not they were valid: nothing else refers to them.
    oldArray.reset();
    other->m_valid = false;
    other->FreeFrameArray();
}

Frame* Frames::GetNextFrameForWrite()
{
    const int32_t n = BufferCount();
    if (n == 0)
        return nullptr;
    const int32_t index = ++m_writeIndex;
    Frame& frame = m_frameArray[index % n];
    frame.SetLinesAcquired(0);
    frame.SetNumber(index);
    return &frame;
}

void Frames::FrameWriteComplete(bool last)
{
    const int32_t n = BufferCount();
    const int32_t index = m_writeIndex;
    if (n == 0 || index < 0)
        return;
    Frame& frame = m_frameArray[index % n];
    frame.SetTimestamp(ElapsedSeconds());
    frame.SetDateTime(GetLocalSystemTime());
    frame.SetLinesAcquired(-1);
    frame.SetLastFrame(last);
    if (last)
        OCT_TRACE("FrameWriteComplete: last frame.");
    ++m_framesPosted;
    if (index == 0) {
        if (m_firstFrameEvent)
            m_firstFrameEvent->Set();
    } else if (last && m_lastFrameEvent) {
        m_lastFrameEvent->Set();
    }
    PostFrame();
}

void Frames::PostFrame()
{
    if (m_framesReady)
        m_framesReady->Release(1);
    if (m_frameEvent)
        m_frameEvent->Set();
}

bool Frames::WaitForFreeBuffer(unsigned milliseconds)
{
    return m_buffersFree && m_buffersFree->Wait(milliseconds);
}

Frame* Frames::GetNextFrameForRead()
{
    if (!m_framesReady || !m_framesReady->Wait(kReadWaitMilliseconds))
        return nullptr;
    --m_framesPosted;
    const int32_t n = BufferCount();
    if (n == 0) {
        OCT_TRACE("GetNextFrameForRead: m_frameBuffers == 0");
        return nullptr;
    }
    const int32_t index = ++m_readIndex;
    m_buffersFree->Release(1);
    Frame& frame = m_frameArray[index % n];
    if (frame.IsLastFrame())
        OCT_TRACE("GetNextFrameForRead: last frame " << frame.GetNumber());
    return &frame;
}

void Frames::ResetRing()
{
    m_writeIndex = -1;
    m_readIndex = -1;
    if (m_framesReady)
        while (m_framesReady->Wait(1)) {
        }
    if (m_buffersFree)
        while (m_buffersFree->Release(1)) {
        }
}

EventHandle Frames::GetFirstFrameEvent() const
{
    return m_firstFrameEvent ? m_firstFrameEvent : m_signaller.GetFirstFrameEvent();
}

EventHandle Frames::GetLastFrameEvent() const
{
    return m_lastFrameEvent ? m_lastFrameEvent : m_signaller.GetLastFrameEvent();
}

EventHandle Frames::GetFrameEvent() const
{
    return m_frameEvent ? m_frameEvent : m_signaller.GetFrameEvent();
}

Frame* Frames::GetFrame(int32_t i)
{
    const int32_t n = BufferCount();
    if (n == 0)
        return nullptr;
    return &m_frameArray[std::clamp(i, 0, n - 1)];
}

int32_t Frames::FindFrame(int32_t n) const
{
    const int32_t count = BufferCount();
    if (!m_valid || count == 0)
        return -1;
    if (n == -3) {
        int32_t best = 0;
        for (int32_t i = 1; i < count; ++i)
            if (m_frameArray[i].GetNumber() > m_frameArray[best].GetNumber())
                best = i;
        return best;
    }
    if (n < 0 && n != -2)
        return -1;
    // Complete buffers by frame number; of equal numbers the lowest buffer stands, and is counted once.
    std::vector<std::pair<int32_t, int32_t>> complete;
    for (int32_t i = 0; i < count; ++i)
        if (m_frameArray[i].IsComplete())
            complete.emplace_back(m_frameArray[i].GetNumber(), i);
    std::sort(complete.begin(), complete.end());
    complete.erase(std::unique(complete.begin(), complete.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   complete.end());
    if (complete.empty())
        return -1;
    if (n == -2)
        return complete.back().second;
    return size_t(n) < complete.size() ? complete[size_t(n)].second : -1;
}

int32_t Frames::CountCompleteFrames() const
{
    if (!m_valid)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < BufferCount(); ++i)
        count += m_frameArray[i].IsComplete() ? 1 : 0;
    return count;
}

double Frames::GetFrameRate() const
{
    const int32_t first = FindFrame(0);
    const int32_t count = CountCompleteFrames();
    if (!m_valid || first == -1 || count < 2)
        return kDegenerateFrameRate;
    const int32_t last = FindFrame(count - 1);
    if (last == -1)
        return kDegenerateFrameRate;
    const double span = m_frameArray[last].GetTimestamp() - m_frameArray[first].GetTimestamp();
    return span > 0.0 ? double(count - 1) / span : kDegenerateFrameRate;
}

int32_t Frames::GetMiddleFrameLines() const
{
    const int32_t n = BufferCount();
    if (m_ScanPattern != kLongerFramesScanPattern || n == 0 || !m_valid)
        return 0;
    return m_frameArray[n / 2].GetValidLines();
}

int32_t Frames::CountLongerFrames() const
{
    const int32_t n = BufferCount();
    if (m_ScanPattern != kLongerFramesScanPattern || n == 0 || !m_valid)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        count += m_frameArray[i].GetValidLines() > m_frameArray[0].GetValidLines() ? 1 : 0;
    return count;
}

int32_t Frames::GetLongerFrameIndex(int32_t a) const
{
    const int32_t n = BufferCount();
    if (m_ScanPattern != kLongerFramesScanPattern || n == 0 || !m_valid)
        return 0;
    int32_t k = 0;
    while (k < n && m_frameArray[k].GetValidLines() <= m_frameArray[0].GetValidLines())
        ++k;
    const int64_t index = int64_t(a) + k;
    return index > 0 && index < n ? int32_t(index) : 0;
}

std::string Frames::ToString() const
{
    std::ostringstream text;
    text << "Frames: \n"
         << "valid: " << (m_valid ? 1 : 0) << "\n"
         << "m_writeIndex: " << m_writeIndex << "\n"
         << "m_readIndex: " << m_readIndex << "\n"
         << "m_framesPosted: " << m_framesPosted << "\n"
         << "m_ScanPattern: " << m_ScanPattern << "\n"
         << "scans: " << m_scans << "\n"
         << "frames: " << m_frames << "\n"
         << "volumes: " << m_volumes << "\n"
         << "doppler: " << (m_doppler ? 1 : 0) << "\n"
         << "samplesPerLine: " << m_samplesPerLine << "\n"
         << "m_linesPerFrame: " << m_linesPerFrame << "\n"
         << "m_pixelFormat: " << m_pixelFormat << "\n"
         << "m_frameBuffers: " << m_frameBuffers << "\n"
         << "m_bytesPerPixel: " << m_bytesPerPixel << "\n"
         << "m_description: " << m_description << "\n"
         << "m_xmin: " << m_xmin << "\n"
         << "xmax: " << m_xmax << "\n"
         << "m_xCaption: " << m_xCaption << "\n"
         << "m_ymin: " << m_ymin << "\n"
         << "m_ymax: " << m_ymax << "\n"
         << "m_yCaption: " << m_yCaption << "\n"
         << "m_scanDepth: " << m_scanDepth << "\n"
         << "dim1: " << m_dim1 << "\n"
         << "dim2: " << m_dim2 << "\n"
         << "m_objectDistance: " << m_objectDistance << "\n"
         << "m_scanAngle: " << m_scanAngle << "\n"
         << "ConfigString: " << m_config << "\n";
    return text.str();
}

void Frames::AddObserver(FramesObserver* observer)
{
    if (observer == nullptr)
        return;
    RemoveObserver(observer);
    m_observers.push_back(observer);
}

void Frames::RemoveObserver(FramesObserver* observer)
{
    auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found != m_observers.end())
        m_observers.erase(found);
}

void Frames::NotifyObserversInit()
{
    for (FramesObserver* observer : m_observers)
        observer->NotifyInit();
}

void Frames::NotifyObserversRelease()
{
    for (FramesObserver* observer : m_observers)
        observer->NotifyRelease();
}

void Frames::SetScans(int32_t scans)
{
    m_scans = std::max(scans, 1);
}

void Frames::SetFrames(int32_t frames)
{
    m_frames = frames <= 0 || m_ScanPattern == kLongerFramesScanPattern ? 1 : frames;
}

void Frames::SetVolumes(int32_t volumes)
{
    m_volumes = std::max(volumes, 1);
}

void Frames::SetSamplesPerLine(int32_t samples)
{
    m_samplesPerLine = std::clamp(samples, 0, kMaximumSamplesPerLine);
}
