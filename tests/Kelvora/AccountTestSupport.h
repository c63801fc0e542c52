#pragma once

#include "Kelvora/UserAccess.h"
#include "Gate.h"
#include "LoopbackHttps.h"
#include "LoopbackSettings.h"
#include "Tools/IThread.h"
#include "Tools/ThreadIdentity.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace KelvoraTest {

using Gate = LumivaneTest::Gate;

struct CommandEntry {
    const void* workflow;
    std::string command;
    uint32_t thread;
};

// The commands that reached any of the recording workflows, in order, with the thread each came on.
class CommandLog {
public:
    void Add(const CommandEntry& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<CommandEntry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const CommandEntry& entry : Entries())
            names.push_back(entry.command);
        return names;
    }
    size_t Size() { return Entries().size(); }

private:
    std::mutex m_mutex;
    std::vector<CommandEntry> m_entries;
};

// Records every command it runs; can hold at one command behind a gate, or throw once at one.
class RecordingWorkflow : public Tessarin::Workflow::IWorkflow {
public:
    explicit RecordingWorkflow(CommandLog& log) : m_log(log) {}
    bool BuildLayout(Tessarin::UI::IWindow*) override { return true; }
    void OnCommand(const Tessarin::Type::CommandID& id) override
    {
        m_log.Add({this, id.GetName(), Tessarin::Tools::GetCurrentThreadID()});
        if (m_gate != nullptr && id.GetName() == m_gatedCommand)
            m_gate->Wait();
        if (!m_throwAt.empty() && id.GetName() == m_throwAt) {
            m_throwAt.clear();
            throw std::runtime_error("a handler failed");
        }
    }
    void HoldAt(const std::string& command, Gate& gate)
    {
        m_gatedCommand = command;
        m_gate = &gate;
    }
    void ThrowOnceAt(const std::string& command) { m_throwAt = command; }

private:
    CommandLog& m_log;
    Gate* m_gate = nullptr;
    std::string m_gatedCommand;
    std::string m_throwAt;
};

// The texts one data item of a client took, in order.
class TextLog : public Tessarin::Workflow::DataContextListener {
public:
    TextLog(Tessarin::Kelvora::UserAccess& client, const Tessarin::Type::BaseID& id) : m_client(client), m_id(id)
    {
        SetContext(&client);
        ListenTo(id);
    }
    ~TextLog() override { SetContext(nullptr); }
    void OnDataChange(const Tessarin::Type::BaseID& id) override
    {
        if (id != m_id)
            return;
        Tessarin::Workflow::SelectionContextState none;
        std::string text;
        m_client.Get(none, id, text);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(text);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    Tessarin::Kelvora::UserAccess& m_client;
    Tessarin::Type::BaseID m_id;
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

inline std::string GetText(Tessarin::Kelvora::UserAccess& client, const Tessarin::Type::BaseID& id)
{
    Tessarin::Workflow::SelectionContextState none;
    std::string text;
    client.Get(none, id, text);
    return text;
}

inline bool SetText(Tessarin::Kelvora::UserAccess& client, const Tessarin::Type::BaseID& id, const std::string& text)
{
    Tessarin::Workflow::SelectionContextState none;
    return client.Set(none, id, text);
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The log lines of one path, in order.
inline std::vector<std::string> RequestsOf(const LumivaneTest::LoopbackHttps& server, const std::string& path)
{
    std::vector<std::string> lines;
    for (const std::string& line : server.Requests()) {
        if (Contains(line, "\"path\":\"" + path + "\""))
            lines.push_back(line);
    }
    return lines;
}

// Trusts the loopback CA, gives up on a silent server soon, and points the account service at the given base.
class AccountTest : public testing::Test {
protected:
    void SetUp() override
    {
        LumivaneTest::TrustLoopbackServers();
    }
    void TearDown() override
    {
        LumivaneTest::ForgetLoopbackServers();
        String_Kelvora::ServiceBaseUrl().Set("");
        String_Kelvora::ServiceDomain().Set("");
        StringUser_UserAccess::UserName().Set("");
    }
    static void PointServiceAt(const std::string& base) { String_Kelvora::ServiceBaseUrl().Set(base); }
    // A loopback server of the routes, with the account service pointed at it.
    static std::unique_ptr<LumivaneTest::LoopbackHttps> Serve(const std::string& routes)
    {
        auto server = std::make_unique<LumivaneTest::LoopbackHttps>(routes);
        if (server->IsRunning())
            PointServiceAt(server->Url(""));
        return server;
    }
};

}  // namespace KelvoraTest
