#include "Kelvora/SharingAnswer.h"
#include "Kelvora/UserAccess.h"

#include <sys/stat.h>

namespace Tessarin::Kelvora {

namespace {

bool IsSameContactKey(const ContactKey& key, const std::string& email, const std::string& first,
                      const std::string& last, const std::string& institution)
{
    return key.m_email == email && key.m_first == first && key.m_last == last && key.m_institution == institution;
}

// Only a regular file is posted: a folder, a device or a pipe would fail or stall the upload half way.
bool IsRegularFile(const Tools::FilePath& file)
{
    struct stat info {};
    return ::stat(file.GetFullPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool UserAccess::FetchOrReport(Tools::HttpRequest& request, const std::string& failure)
{
    if (Fetch(request))
        return true;
    SetText(Datum_UserAccess::Status(), failure);
    return false;
}

bool UserAccess::FetchOpenInvitations(std::vector<InvitationRecord>& invitations)
{
    const std::string url = m_endpoint.GetListInvitationsUrl();
    Tools::HttpRequest request(Tools::Url(url), Tools::HttpRequest::kGet);
    if (!FetchOrReport(request, "Could not access invitation list:\r\n\t" + url))
        return false;
    std::vector<InvitationRecord> all;
    ParseInvitations(request.GetBodyText(), all);
    invitations = SortOpenInvitations(all);
    return true;
}

bool UserAccess::ListInvitations(std::vector<InvitationRecord>& invitations)
{
    if (!IsLoggedIn())
        return false;
    invitations.clear();
    std::vector<InvitationRecord> open;
    if (!FetchOpenInvitations(open))
        return false;
    invitations = KeepLatestPerName(open);
    return true;
}

bool UserAccess::FetchContactLists(std::vector<ContactRecord>& contacts, std::vector<InvitationRecord>& invitations)
{
    contacts.clear();
    invitations.clear();
    const std::string url = m_endpoint.GetListContactsUrl();
    Tools::HttpRequest request(Tools::Url(url), Tools::HttpRequest::kGet);
    if (!FetchOrReport(request, "Could not access contact list:\r\n\t" + url))
        return false;
    ParseContacts(request.GetBodyText(), contacts);
    return true;
}

bool UserAccess::ListContacts(std::vector<ContactRecord>& contacts, std::vector<ContactRecord>& pending)
{
    if (!IsLoggedIn())
        return false;
    pending.clear();
    std::vector<InvitationRecord> invitations;
    if (!FetchContactLists(contacts, invitations) || !ListInvitations(invitations))
        return false;
    for (const InvitationRecord& invitation : invitations) {
        ContactRecord contact;
        contact.m_first = invitation.m_first;
        contact.m_last = invitation.m_last;
        contact.m_email = invitation.m_email;
        contact.m_institution = invitation.m_institution;
        pending.push_back(std::move(contact));
    }
    return true;
}

bool UserAccess::ListContactRecords(std::vector<ContactRecord>& contacts, std::vector<InvitationRecord>& invitations)
{
    if (!IsLoggedIn())
        return false;
    return FetchContactLists(contacts, invitations) && FetchOpenInvitations(invitations);
}

bool UserAccess::InviteContact(const ContactKey& key)
{
    if (!IsLoggedIn())
        return false;
    const std::string url = m_endpoint.GetInviteSubmitUrl();
    Tools::HttpRequest request(Tools::Url(url), Tools::HttpRequest::kPost);
    request.AddFormField(m_endpoint.GetInviteFirstFieldName(), key.m_first);
    request.AddFormField(m_endpoint.GetInviteLastFieldName(), key.m_last);
    request.AddFormField(m_endpoint.GetInviteEmailFieldName(), key.m_email);
    request.AddFormField(m_endpoint.GetInviteInstitutionFieldName(), key.m_institution);
    return FetchOrReport(request, "Could not access contact invite:\r\n\t" + url);
}

bool UserAccess::RemoveContact(const ContactKey& key)
{
    std::vector<ContactRecord> contacts;
    std::vector<InvitationRecord> invitations;
    if (!ListContactRecords(contacts, invitations))
        return false;
    std::string url;
    std::string failure;
    for (const ContactRecord& contact : contacts) {
        if (IsSameContactKey(key, contact.m_email, contact.m_first, contact.m_last, contact.m_institution)) {
            url = m_endpoint.MakeDeleteContactUrl(contact.m_userId);
            failure = "Could not delete contact invite:\r\n\t";
            break;
        }
    }
    for (size_t i = 0; url.empty() && i < invitations.size(); ++i) {
        const InvitationRecord& invitation = invitations[i];
        if (IsSameContactKey(key, invitation.m_email, invitation.m_first, invitation.m_last, invitation.m_institution)) {
            url = m_endpoint.MakeCancelInvitationUrl(invitation.m_invitationId, invitation.m_code);
            failure = "Could not access cancel invitation:\r\n\t";
        }
    }
    if (url.empty())
        return false;
    Tools::HttpRequest request(Tools::Url(url), Tools::HttpRequest::kGet);
    return FetchOrReport(request, failure + url);
}

bool UserAccess::UploadData(const Tools::FilePath& file, UploadForm& form)
{
    const std::string prepUrl = m_endpoint.GetSendPrepUrl();
    Tools::HttpRequest prep(Tools::Url(prepUrl), Tools::HttpRequest::kGet);
    if (!FetchOrReport(prep, "Could not access send prep:\r\n\t" + prepUrl))
        return false;
    ParseUploadForm(prep.GetBodyText(), form);
    const std::string action = form.m_action.second;
    const std::string failure = "Could not upload data:\r\n\t" + action;
    // The file goes only to an address whose server the HTTP layer can check, and only as a whole.
    if (!IsHttpsUrl(action) || !IsRegularFile(file)) {
        SetText(Datum_UserAccess::Status(), failure);
        return false;
    }
    Tools::HttpRequest post(Tools::Url(action), Tools::HttpRequest::kPost);
    for (const UploadForm::Pair* input :
         {&form.m_acl, &form.m_storageClass, &form.m_accessKeyId, &form.m_contentType, &form.m_expires,
          &form.m_policy, &form.m_signature, &form.m_successActionRedirect, &form.m_successActionStatus,
          &form.m_key})
        post.AddFormField(input->first, input->second);
    post.AddFile("file", file);
    return FetchOrReport(post, failure);
}

}  // namespace Tessarin::Kelvora
