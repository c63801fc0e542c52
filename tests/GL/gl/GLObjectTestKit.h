#pragma once

#include <GL/glew.h>

#include "GL/GLCommonContextSingleton.h"
#include "GL/GLContextCommon.h"
#include "Gate.h"
#include "GL/IGLObject.h"
#include "GLUI/IGL/IGL.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace GLObjectTest {

// A drawing surface that counts the redraws it is asked for.
class CountingSurface : public Tessarin::UI::IGL {
public:
    void SetRegion(const Tessarin::Tools::Box3D<float>&) override {}
    void GetRegion(Tessarin::Tools::Box3D<float>&) override {}
    void ResetContext(bool) override {}
    bool IsValid() override { return true; }
    void RequestRedraw() override { ++redraws; }

    std::atomic<int> redraws{0};
};

// A one-shot gate that a transfer can wait at.
using Gate = LumivaneTest::Gate;

// A GPU object that records its transfers into a shared journal and can run a step of the test inside them.
class RecordingObject : public Tessarin::GL::IGLObject {
public:
    explicit RecordingObject(std::string name = "object") : IGLObject(8), m_name(std::move(name)) {}
    RecordingObject(const RecordingObject& other) : IGLObject(other), m_name(other.m_name) {}
    RecordingObject& operator=(const RecordingObject& other)
    {
        IGLObject::operator=(other);
        return *this;
    }
    ~RecordingObject() override { CancelTransfers(); }

    bool OnUploadThread(void*, bool* flag) override
    {
        if (flag != nullptr)
            *flag = false;
        Record("upload");
        ++uploads;
        if (duringUpload)
            duringUpload();
        return uploadSucceeds;
    }
    bool OnUnloadThread(void*) override
    {
        Record("unload");
        ++unloads;
        if (duringUnload)
            duringUnload();
        return true;
    }
    bool OnDownloadThread(void*) override
    {
        Record("download");
        ++downloads;
        return true;
    }

    std::vector<std::string> Journal()
    {
        std::lock_guard<std::mutex> lock(m_journalMutex);
        return m_journal;
    }

    std::atomic<int> uploads{0};
    std::atomic<int> unloads{0};
    std::atomic<int> downloads{0};
    bool uploadSucceeds = true;
    std::function<void()> duringUpload;
    std::function<void()> duringUnload;

private:
    void Record(const char* what)
    {
        std::lock_guard<std::mutex> lock(m_journalMutex);
        m_journal.push_back(m_name + " " + what);
    }

    std::string m_name;
    std::mutex m_journalMutex;
    std::vector<std::string> m_journal;
};

// Queues an upload straight to the worker (no user needed) and waits until it has run: every work queued before
// it is then finished.
inline void WaitForObjectWorker()
{
    RecordingObject fence("fence");
    Gate reached;
    fence.duringUpload = [&] { reached.Open(); };
    Tessarin::UI::GLContextCommon::UploadRequest request;
    request.object = &fence;
    request.asynchronous = true;
    Tessarin::UI::GLContextCommon::Upload(request);
    reached.Wait();
}

}  // namespace GLObjectTest
