#include "Kelvora/UserAccess.h"

#include "App/IApp.h"
#include "App/IWindow.h"
#include "Kelvora/ServerConnection.h"
#include "Kelvora/Tessarin_Internal_UserAccessSingleton.h"
#include "Platform/User.h"
#include "UI/Dialog.h"
#include "Workflow/IWorkflow.h"
#include "Workflow/SelectionContextState.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Tessarin::Kelvora {

namespace {

// Overwrites the text's bytes before it is dropped or replaced, so no copy of a secret stays in freed memory.
void WipeUserAccessText(std::string& text)
{
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

UserAccess::Work UserAccess::MakeWork(int32_t kind, Workflow::IWorkflow* workflow, const std::string& first,
                                      const std::string& second, const std::string& third, UI::IGL* gl)
{
    Work work;
    work.kind = kind;
    work.workflow = workflow;
    work.first = first;
    work.second = second;
    work.third = third;
    work.gl = gl;
    return work;
}

UserAccess::UserAccess() : m_session("", 0)
{
    CreateConnectionPoint(Datum_UserAccess::UserName());
    CreateConnectionPoint(Datum_UserAccess::Password());
    CreateConnectionPoint(Datum_UserAccess::Status());
    CreateConnectionPoint(Datum_UserAccess::CheckForUpdateStatus());
    CreateConnectionPoint(Datum_UserAccess::CheckForUpdateReleaseNotes());
    m_session.SetContainer(this);
    m_userName = StringUser_UserAccess::UserName().Get();
    m_thread.SetUserAccess(this);
    Type::Result started = m_thread.Start(nullptr);
    if (!started.IsTrue()) {
        m_threadFailed = true;
        std::string text = started.GetMessages();
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        SetText(Datum_UserAccess::Status(), text.empty() ? "Could not create thread" : text);
    }
}

UserAccess::~UserAccess()
{
    // The item that runs finishes; those still queued are dropped, and their workflows hear nothing.
    m_thread.RequestStop();
    m_thread.EmptyWorkQueue();
    m_thread.WaitForEndServingMainThread();
    m_thread.Stop();
    if (Tessarin_Internal_UserAccessSingleton* registry = GetUserAccessSingleton())
        registry->RemoveServerConnection(this);
    m_session.SetProgressWorkflow(nullptr);
    std::lock_guard<std::mutex> lock(m_textMutex);
    WipeUserAccessText(m_password);
}

bool UserAccess::Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value)
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        const std::pair<Type::BaseID, const std::string*> items[] = {
            {Datum_UserAccess::UserName(), &m_userName},
            {Datum_UserAccess::Password(), &m_password},
            {Datum_UserAccess::Status(), &m_status},
            {Datum_UserAccess::CheckForUpdateStatus(), &m_checkForUpdateStatus},
            {Datum_UserAccess::CheckForUpdateReleaseNotes(), &m_releaseNotes},
            {Datum_UserAccess::UpdateDistributionID(), &m_foundUpdate.distributionID},
            {Datum_UserAccess::UpdateAppID(), &m_foundUpdate.appID},
            {Datum_UserAccess::UpdatePlatform(), &m_foundUpdate.platform},
            {Datum_UserAccess::UpdateBit(), &m_foundUpdate.bit},
            {Datum_UserAccess::UpdateVersion(), &m_foundUpdate.version},
            {Datum_UserAccess::UpdateIsLive(), &m_foundUpdate.isLive},
            {Datum_UserAccess::UpdateSize(), &m_foundUpdate.size},
        };
        for (const auto& [item, member] : items) {
            if (item == id) {
                value = *member;
                return true;
            }
        }
    }
    return m_session.Get(state, id, value);
}

bool UserAccess::Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value)
{
    std::string* member = nullptr;
    if (id == Datum_UserAccess::UserName())
        member = &m_userName;
    else if (id == Datum_UserAccess::Password())
        member = &m_password;
    else if (id == Datum_UserAccess::Status())
        member = &m_status;
    else if (id == Datum_UserAccess::CheckForUpdateStatus())
        member = &m_checkForUpdateStatus;
    else if (id == Datum_UserAccess::CheckForUpdateReleaseNotes())
        member = &m_releaseNotes;
    if (member == nullptr)
        return m_session.Set(state, id, value);
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        if (*member == value)
            return true;
        if (member == &m_password)
            WipeUserAccessText(m_password);
        *member = value;
    }
    UpdateListeners(id);
    return true;
}

void UserAccess::SetText(const Type::BaseID& id, const std::string& value)
{
    Workflow::SelectionContextState none;
    Set(none, id, value);
}

std::string UserAccess::GetText(const Type::BaseID& id)
{
    Workflow::SelectionContextState none;
    std::string value;
    Get(none, id, value);
    return value;
}

UpdateRecord UserAccess::GetFoundUpdate()
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_foundUpdate;
}

void UserAccess::SetEndpointRecord(const EndpointRecord& record)
{
    m_endpoint = record;
}

class UserAccess::ReportScope {
public:
    explicit ReportScope(UserAccess& owner) : m_owner(owner)
    {
        std::unique_lock<std::mutex> lock(m_owner.m_reportMutex);
        const std::thread::id self = std::this_thread::get_id();
        m_owner.m_reportChanged.wait(lock, [&] {
            return !m_owner.m_replacingDialog || m_owner.m_replacingThread == self;
        });
        m_owner.m_reportingThreads.insert(self);
    }
    ~ReportScope()
    {
        std::lock_guard<std::mutex> lock(m_owner.m_reportMutex);
        m_owner.m_reportingThreads.erase(m_owner.m_reportingThreads.find(std::this_thread::get_id()));
        m_owner.m_reportChanged.notify_all();
    }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    UserAccess& m_owner;
};

class UserAccess::DialogReplacement {
public:
    explicit DialogReplacement(UserAccess& owner) : m_owner(owner)
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m_owner.m_reportMutex);
        m_owner.m_replacingDialog = true;
        m_owner.m_replacingThread = self;
        auto othersDone = [&] {
            return std::all_of(m_owner.m_reportingThreads.begin(), m_owner.m_reportingThreads.end(),
                               [self](std::thread::id thread) { return thread == self; });
        };
        while (!m_owner.m_reportChanged.wait_for(lock, std::chrono::milliseconds(2), othersDone)) {
            lock.unlock();
            App::IWindow::ServeWaitingThreads();
            lock.lock();
        }
    }
    ~DialogReplacement()
    {
        std::lock_guard<std::mutex> lock(m_owner.m_reportMutex);
        m_owner.m_replacingDialog = false;
        m_owner.m_replacingThread = std::thread::id();
        m_owner.m_reportChanged.notify_all();
    }
    DialogReplacement(const DialogReplacement&) = delete;
    DialogReplacement& operator=(const DialogReplacement&) = delete;

private:
    UserAccess& m_owner;
};

void UserAccess::Submit(Workflow::IWorkflow* workflow, const Type::CommandID& command)
{
    if (workflow == nullptr)
        return;
    ReportScope report(*this);
    workflow->SubmitCommand(command);
}

void UserAccess::StartLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                            const std::string& applicationVersion, UI::IGL* glSource)
{
    StartLogin(workflow, applicationID, applicationVersion, GLSource([glSource] { return glSource; }));
}

void UserAccess::StartLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                            const std::string& applicationVersion, GLSource glSource)
{
    m_session.SetProgressWorkflow(workflow);
    StringUser_UserAccess::UserName().Set(GetText(Datum_UserAccess::UserName()));
    if (ThreadFailed()) {
        Submit(workflow, Command_UserAccess::AuthenticationFailed());
        return;
    }
    Work work = MakeWork(kLogin, workflow, applicationID, applicationVersion, "", nullptr);
    work.glLater = std::move(glSource);
    m_thread.AddWork(std::move(work));
}

void UserAccess::StartCheckForUpdate(Workflow::IWorkflow* workflow, const std::string& applicationID,
                                     const std::string& currentVersion)
{
    if (workflow == nullptr) {
        ServerConnection* connection = GetUserAccessSingleton()->GetServerConnection(this);
        if (Workflow::IWorkflow* screen = connection->GetCheckForUpdateWorkflow()) {
            UI::Dialog& dialog = connection->GetCheckForUpdateDialog();
            const DialogReplacement replacement(*this);
            // The close is sent, not posted: a posted one could arrive after the new show and close it again.
            if (HWND shown = dialog.GetHandle())
                SendMessageA(shown, WM_CLOSE, 0, 0);
            dialog.ShowModeless(screen, "Check for Update", App::GetMainWindow(), UI::IWindow::Point(0, 0),
                                UI::IWindow::Point(0, 0));
            workflow = screen;
        }
    }
    m_session.SetProgressWorkflow(workflow);
    if (ThreadFailed()) {
        Submit(workflow, Command_UserAccess::ApplicationUpdateError());
        return;
    }
    m_thread.AddWork(MakeWork(kCheckForUpdate, workflow, applicationID, currentVersion, "", nullptr));
}

bool UserAccess::StartDownloadUpdate(Workflow::IWorkflow* workflow, const std::string& email)
{
    if (GetText(Datum_UserAccess::UpdateDistributionID()).empty() || ThreadFailed())
        return false;
    m_thread.AddWork(MakeWork(kDownloadUpdate, workflow, "", "", email, nullptr));
    return true;
}

bool UserAccess::IsBusy()
{
    return m_thread.IsBusy();
}

bool UserAccess::IsLoggedIn()
{
    return GetUserAccessSingleton()->GetServerConnection(this)->IsLoggedIn();
}

void UserAccess::RunLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                          const std::string& applicationVersion, const GLSource& glSource)
{
    SetText(Datum_UserAccess::Status(), "Authenticating...");
    const bool signedIn = CheckConnection() && Login(workflow, applicationID, applicationVersion, glSource);
    Submit(workflow, signedIn ? Command_UserAccess::AuthenticationSucceeded() : Command_UserAccess::AuthenticationFailed());
}

void UserAccess::RunCheckForUpdate(Workflow::IWorkflow* workflow, const std::string& applicationID,
                                   const std::string& currentVersion)
{
    const int result = CheckForUpdate(applicationID, currentVersion);
    if (workflow == nullptr)
        return;
    if (result == 0)
        Submit(workflow, Command_UserAccess::ThereIsAnApplicationUpdate());
    else if (result == 1)
        Submit(workflow, Command_UserAccess::ThereIsNOTAnApplicationUpdate());
    else
        Submit(workflow, Command_UserAccess::ApplicationUpdateError());
}

void UserAccess::RunDownloadUpdate(Workflow::IWorkflow* workflow, const std::string& email)
{
    const int result = RequestDistribution(email);
    Submit(workflow, result == 0 ? Command_UserAccess::DownloadUpdateSucceeded()
                                 : Command_UserAccess::DownloadUpdateFailed());
}

bool UserAccess::CheckConnection()
{
    const int answer = m_session.VerifyServerCertificate(Tools::Url(GetServiceBaseUrl()));
    Workflow::SelectionContextState none;
    std::string text;
    m_session.Get(none, Datum_HttpSession::Status(), text);
    SetText(Datum_UserAccess::Status(), text);
    return answer == 2;
}

}  // namespace Tessarin::Kelvora
