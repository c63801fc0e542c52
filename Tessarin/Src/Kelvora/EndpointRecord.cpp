#include "Kelvora/EndpointRecord.h"

#include "Platform/HttpKit.h"
#include "Http/Url.h"

namespace Tessarin::Kelvora {

std::string GetServiceBaseUrl()
{
    std::string base = String_Kelvora::ServiceBaseUrl().Get();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

bool IsHttpsUrl(const std::string& text)
{
    const Tools::Url url(text);
    return url.IsSecure() && !url.GetHost().empty();
}

std::string EncodeUrlValue(const std::string& value)
{
    return Platform::EscapeUrlText(value);
}

std::string FillUrlPattern(const std::string& pattern, const std::vector<std::string>& values)
{
    std::string url;
    size_t next = 0;
    size_t start = 0;
    for (size_t place = pattern.find("%s"); place != std::string::npos; place = pattern.find("%s", start)) {
        url.append(pattern, start, place - start);
        if (next < values.size())
            url += EncodeUrlValue(values[next]);
        ++next;
        start = place + 2;
    }
    url.append(pattern, start, std::string::npos);
    return url;
}

EndpointRecord::EndpointRecord() : m_host(String_Kelvora::ServiceDomain().Get())
{
    const std::string base = GetServiceBaseUrl();
    m_loginUrl = base + "/login.php";
    m_performLoginUrl = base + "/perform_login.php";
    m_latestVersionUrl = base + "/user/latestversion.php";
    m_releaseNotesUrl = base + "/user/releasenotes.php";
    m_distributionUrl = base + "/user/getdistribution.php";
    m_listContactsUrl = base + "/_test285/tellarion/i/listcontacts.php";
    m_contactsPageUrl = base + "/_test285/tellarion/contacts.php";
    m_inviteSubmitUrl = base + "/_test285/tellarion/invite_submit.php";
    m_listInvitationsUrl = base + "/_test285/tellarion/i/listinvitations.php";
    m_deleteContactUrl = base + "/_test285/tellarion/delete_contact_submit.php?contactID=%s";
    m_cancelInvitationUrl = base + "/_test285/tellarion/invite_cancel_submit.php?id=%s&code=%s";
    m_sendPrepUrl = base + "/_test285/tellarion/i/sendprep.php";
    m_sendUpdateUrl = base + "/_test285/tellarion/i/sendupdate.php?code=%s&progress=%s";
    m_postInboxUrl = base + "/_test285/tellarion/i/postinbox_submit.php";
    m_inboxUrl = base + "/_test285/tellarion/i/inbox.php";
    m_sentItemsUrl = base + "/_test285/tellarion/i/sentitems.php";
}

std::string EndpointRecord::MakeDeleteContactUrl(const std::string& contactId) const
{
    return FillUrlPattern(m_deleteContactUrl, {contactId});
}

std::string EndpointRecord::MakeCancelInvitationUrl(const std::string& invitationId, const std::string& code) const
{
    return FillUrlPattern(m_cancelInvitationUrl, {invitationId, code});
}

std::string EndpointRecord::MakeSendUpdateUrl(const std::string& code, const std::string& progress) const
{
    return FillUrlPattern(m_sendUpdateUrl, {code, progress});
}

}  // namespace Tessarin::Kelvora
