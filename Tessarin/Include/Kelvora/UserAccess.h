#pragma once

#include "Kelvora/ContactKey.h"
#include "Kelvora/ContactRecord.h"
#include "Kelvora/EndpointRecord.h"
#include "Kelvora/InvitationRecord.h"
#include "Kelvora/UploadForm.h"
#include "Kelvora/UpdateRecord.h"
#include "Http/HttpSession.h"
#include "Tools/WorkerThread.h"
#include "Type/String.h"
#include "Workflow/DataContext.h"
#include "Workflow/IDataAccess.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tessarin::UI {
class IGL;
}
namespace Tessarin::Workflow {
class IWorkflow;
}

TESSARIN_DATUM(UserAccess, UserName)
TESSARIN_DATUM(UserAccess, Password)
TESSARIN_DATUM(UserAccess, Status)
TESSARIN_DATUM(UserAccess, CheckForUpdateStatus)
TESSARIN_DATUM(UserAccess, CheckForUpdateReleaseNotes)
TESSARIN_DATUM(UserAccess, UpdateDistributionID)
TESSARIN_DATUM(UserAccess, UpdateAppID)
TESSARIN_DATUM(UserAccess, UpdatePlatform)
TESSARIN_DATUM(UserAccess, UpdateBit)
TESSARIN_DATUM(UserAccess, UpdateVersion)
TESSARIN_DATUM(UserAccess, UpdateIsLive)
TESSARIN_DATUM(UserAccess, UpdateSize)

TESSARIN_COMMAND(UserAccess, Submit, "", "")
TESSARIN_COMMAND(UserAccess, AuthenticationSucceeded, "", "")
TESSARIN_COMMAND(UserAccess, AuthenticationFailed, "", "")
TESSARIN_COMMAND(UserAccess, ThereIsAnApplicationUpdate, "", "")
TESSARIN_COMMAND(UserAccess, ThereIsNOTAnApplicationUpdate, "", "")
TESSARIN_COMMAND(UserAccess, ApplicationUpdateError, "", "")
TESSARIN_COMMAND(UserAccess, DownloadUpdateSucceeded, "", "")
TESSARIN_COMMAND(UserAccess, DownloadUpdateFailed, "", "")

// The last user name given to a login start; the password is never stored.
TESSARIN_STRING_USER(UserAccess, UserName)

namespace Tessarin::Kelvora {

// The client of the account service. It holds what the sign-in and update screens show (user name, password,
// two status texts, release notes, the update found), owns the HTTP session of every request and the one service
// thread on which the sign-in, the update check and the download run, first in first out. Each run ends by
// submitting one Command_UserAccess command to the workflow that asked, on the service thread.
//
// The password lives in memory only and is wiped when it changes and when the client goes.
class UserAccess : public Workflow::DataContext, public Workflow::IDataAccess<std::string> {
public:
    enum Kind : int32_t { kLogin = 0, kCheckForUpdate = 1, kDownloadUpdate = 2 };

    // Answers, on the service thread, the window whose driver texts the sign-in reports (null for none); the
    // sign-in asks only once it is about to send them.
    using GLSource = std::function<UI::IGL*()>;

    // One queued request; the objects behind the pointers must outlive its run.
    struct Work {
        int32_t kind = kLogin;
        Workflow::IWorkflow* workflow = nullptr;
        std::string first;
        std::string second;
        std::string third;
        UI::IGL* gl = nullptr;
        // Asked in place of gl when set.
        GLSource glLater;
    };

    class InternalThread : public Tools::WorkerThread<Work> {
    public:
        InternalThread();
        ~InternalThread() override;

        void SetUserAccess(UserAccess* owner) { m_owner = owner; }
        // Hands the item to the owner's run step. An exception that leaves the step ends that item alone: its
        // failure command is submitted and the next item runs.
        void OnWork(void* data, Work& item) override;
        void OnEndThread() override;
        // Waits until the run has ended, serving meanwhile the window work and message boxes that the item
        // running may have carried over to this (main) thread.
        void WaitForEndServingMainThread();

    private:
        void SubmitFailure(const Work& item);

        UserAccess* m_owner = nullptr;
        std::mutex m_endMutex;
        std::condition_variable m_endChanged;
        bool m_ended = false;
    };

    static Work MakeWork(int32_t kind, Workflow::IWorkflow* workflow, const std::string& first,
                         const std::string& second, const std::string& third, UI::IGL* gl);

    UserAccess();
    UserAccess(const UserAccess&) = delete;
    UserAccess& operator=(const UserAccess&) = delete;
    ~UserAccess() override;

    bool Get(Workflow::SelectionContextState& state, const Type::BaseID& id, std::string& value) override;
    bool Set(Workflow::SelectionContextState& state, const Type::BaseID& id, const std::string& value) override;

    void SetEndpointRecord(const EndpointRecord& record);
    const EndpointRecord& GetEndpointRecord() const { return m_endpoint; }
    Tools::HttpSession& GetHttpSession() { return m_session; }

    void StartLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                    const std::string& applicationVersion, UI::IGL* glSource);
    // The same, for a window that may not exist yet: the connection's checks and the login page go ahead of it.
    void StartLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                    const std::string& applicationVersion, GLSource glSource);
    void StartCheckForUpdate(Workflow::IWorkflow* workflow, const std::string& applicationID,
                             const std::string& currentVersion);
    // False, with nothing queued, while no update has been found.
    bool StartDownloadUpdate(Workflow::IWorkflow* workflow, const std::string& email);
    // True while the service thread runs an item it took.
    bool IsBusy();
    bool IsLoggedIn();

    // ---- run steps, on the service thread ----
    void RunLogin(Workflow::IWorkflow* workflow, const std::string& applicationID,
                  const std::string& applicationVersion, const GLSource& glSource);
    void RunCheckForUpdate(Workflow::IWorkflow* workflow, const std::string& applicationID,
                           const std::string& currentVersion);
    void RunDownloadUpdate(Workflow::IWorkflow* workflow, const std::string& email);
    // True when the service site's certificate is fit for server authentication.
    bool CheckConnection();

    // ---- the exchanges with the service ----
    bool Login(Workflow::IWorkflow* workflow, const std::string& applicationID,
               const std::string& applicationVersion, UI::IGL* glSource);
    bool Login(Workflow::IWorkflow* workflow, const std::string& applicationID,
               const std::string& applicationVersion, const GLSource& glSource);
    // 0 a newer build was found and its notes read, 1 none is newer, 2 failure.
    int CheckForUpdate(const std::string& applicationID, const std::string& currentVersion);
    // 0 the installer was downloaded, 1 failure.
    int RequestDistribution(const std::string& email);
    // Writes the downloaded installer to a new file of the private temporary folder, readable by this user alone,
    // named "quorvalen_" and the name the download came under; the path names the file even when it failed.
    // Nothing is started here: whoever runs the file verifies it first.
    bool SaveDownloadedUpdate(Tools::FilePath& path);

    // ---- the sharing service, on the caller's thread; each request waits for the session to be free ----
    // Each refuses, sending nothing and touching no list, before a sign-in. A failed request leaves its text in
    // Datum_UserAccess::Status.
    // The accepted contacts, and one pending contact (name, e-mail, institution) per invited name.
    bool ListContacts(std::vector<ContactRecord>& contacts, std::vector<ContactRecord>& pending);
    // The accepted contacts and every open invitation, by name.
    bool ListContactRecords(std::vector<ContactRecord>& contacts, std::vector<InvitationRecord>& invitations);
    // The open invitations, one per name: the latest.
    bool ListInvitations(std::vector<InvitationRecord>& invitations);
    bool InviteContact(const ContactKey& key);
    // Removes the first accepted contact of exactly these four texts, else withdraws the first such open
    // invitation; false when none matches.
    bool RemoveContact(const ContactKey& key);
    // Fetches an upload form and posts the file with its inputs to the https address it names; true only when
    // that post was answered 200. Asks for no sign-in: the service decides.
    bool UploadData(const Tools::FilePath& file, UploadForm& form);

    UpdateRecord GetFoundUpdate();
    InternalThread& GetServiceThread() { return m_thread; }

private:
    // A text of the client through its own data access, so that listeners hear of it.
    void SetText(const Type::BaseID& id, const std::string& value);
    std::string GetText(const Type::BaseID& id);
    // Where a failed thread start left its text: every request then fails at once.
    bool ThreadFailed() const { return m_threadFailed.load(); }
    // Tells the workflow the command inside a report: the workflow lays out its answer on this thread.
    void Submit(Workflow::IWorkflow* workflow, const Type::CommandID& command);
    // The client's own dialog is closed for a new check only while no other thread reports to a workflow, and
    // a report that comes meanwhile waits until the new dialog is shown; the waiting thread serves the window
    // work a report under way asks of it.
    class ReportScope;
    class DialogReplacement;
    // A GET through the session: true for a 200 answer.
    bool Fetch(Tools::HttpRequest& request);
    // Fetch, and when it fails the status text says so with the failure text.
    bool FetchOrReport(Tools::HttpRequest& request, const std::string& failure);
    void SetFoundUpdate(const UpdateRecord& record);
    // The open invitations of the answer, sorted by name; false, with the status text set, when the list could
    // not be fetched.
    bool FetchOpenInvitations(std::vector<InvitationRecord>& invitations);
    // The first and second steps of both contact listings.
    bool FetchContactLists(std::vector<ContactRecord>& contacts, std::vector<InvitationRecord>& invitations);

    Tools::HttpSession m_session;
    std::mutex m_textMutex;
    std::string m_userName;
    std::string m_password;
    std::string m_status;
    std::string m_checkForUpdateStatus;
    std::string m_releaseNotes;
    UpdateRecord m_foundUpdate;
    EndpointRecord m_endpoint;
    std::mutex m_reportMutex;
    std::condition_variable m_reportChanged;
    std::multiset<std::thread::id> m_reportingThreads;
    std::thread::id m_replacingThread;
    bool m_replacingDialog = false;
    Tools::SafeThreadDestroy<InternalThread> m_thread;
    std::atomic<bool> m_threadFailed{false};
};

}  // namespace Tessarin::Kelvora
