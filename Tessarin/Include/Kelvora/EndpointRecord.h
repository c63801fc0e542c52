#pragma once

#include "Type/String.h"

#include <cstdint>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

// String_Kelvora::<Name>: settings of the application store that say where the account service lives. The base
// URL is the scheme "https", "://" and the service's web host, with no path and no trailing "/".
namespace String_Kelvora {
inline ::Tessarin::Type::String ServiceBaseUrl(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_Kelvora::ServiceBaseUrl", where.file_name(),
                                    static_cast<int32_t>(where.line()), ::Tessarin::Type::String::kApplicationStore);
}
inline ::Tessarin::Type::String ServiceDomain(std::source_location where = std::source_location::current())
{
    return ::Tessarin::Type::String("String_Kelvora::ServiceDomain", where.file_name(),
                                    static_cast<int32_t>(where.line()), ::Tessarin::Type::String::kApplicationStore);
}
}  // namespace String_Kelvora

namespace Tessarin::Kelvora {

// The service base URL as the setting gives it, without a trailing "/".
std::string GetServiceBaseUrl();
// True for an https URL that names a host: the only kind of address a secret or a user's file is sent to.
bool IsHttpsUrl(const std::string& text);
// The text with every byte outside RFC 3986's unreserved set written as "%XX": a value put into a URL then stays
// one value.
std::string EncodeUrlValue(const std::string& value);
// The pattern with its "%s" places taken, in order, by the percent-encoded values; every other character of the
// pattern stands as it is, and a place without a value is left empty.
std::string FillUrlPattern(const std::string& pattern, const std::vector<std::string>& values);

// Where the account and sharing services live and how their forms are spelled: page URLs, form-field names,
// query keys and the two texts by which a login answer is judged. A plain value: copies share nothing. The URL
// defaults are the service base URL (String_Kelvora::ServiceBaseUrl, read when the record is built) followed by
// the page's path.
class EndpointRecord {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    EndpointRecord();

    std::string GetHost() const { return m_host; }
    int32_t GetPort() const { return m_port; }
    void SetHost(const std::string& host, int32_t port)
    {
        m_host = host;
        m_port = port;
    }

    std::string GetLoginUrl() const { return m_loginUrl; }
    void SetLoginUrl(const std::string& url) { m_loginUrl = url; }
    std::string GetPerformLoginUrl() const { return m_performLoginUrl; }
    void SetPerformLoginUrl(const std::string& url) { m_performLoginUrl = url; }
    std::string GetEmailFieldName() const { return m_emailFieldName; }
    std::string GetPasswordFieldName() const { return m_passwordFieldName; }
    void SetCredentialFieldNames(const std::string& emailField, const std::string& passwordField)
    {
        m_emailFieldName = emailField;
        m_passwordFieldName = passwordField;
    }
    // Kept in the order added; a name may come more than once.
    void AddExtraLoginField(const std::string& name, const std::string& value) { m_extraLoginFields.emplace_back(name, value); }
    Fields GetExtraLoginFields() const { return m_extraLoginFields; }
    std::string GetLogoutMarker() const { return m_logoutMarker; }
    std::string GetInvalidLoginText() const { return m_invalidLoginText; }
    void SetLoginAnswerTexts(const std::string& logoutMarker, const std::string& invalidLoginText)
    {
        m_logoutMarker = logoutMarker;
        m_invalidLoginText = invalidLoginText;
    }

    std::string GetLatestVersionUrl() const { return m_latestVersionUrl; }
    void SetLatestVersionUrl(const std::string& url) { m_latestVersionUrl = url; }
    std::string GetLatestVersionAppIdKey() const { return m_latestVersionAppIdKey; }
    std::string GetLatestVersionEmailKey() const { return m_latestVersionEmailKey; }
    void SetLatestVersionKeys(const std::string& appIdKey, const std::string& emailKey)
    {
        m_latestVersionAppIdKey = appIdKey;
        m_latestVersionEmailKey = emailKey;
    }
    std::string GetReleaseNotesUrl() const { return m_releaseNotesUrl; }
    void SetReleaseNotesUrl(const std::string& url) { m_releaseNotesUrl = url; }
    std::string GetReleaseNotesAppIdKey() const { return m_releaseNotesAppIdKey; }
    std::string GetReleaseNotesDistIdKey() const { return m_releaseNotesDistIdKey; }
    void SetReleaseNotesKeys(const std::string& appIdKey, const std::string& distIdKey)
    {
        m_releaseNotesAppIdKey = appIdKey;
        m_releaseNotesDistIdKey = distIdKey;
    }
    std::string GetDistributionUrl() const { return m_distributionUrl; }
    void SetDistributionUrl(const std::string& url) { m_distributionUrl = url; }
    std::string GetDistributionAppIdKey() const { return m_distributionAppIdKey; }
    std::string GetDistributionDistIdKey() const { return m_distributionDistIdKey; }
    std::string GetDistributionEmailKey() const { return m_distributionEmailKey; }
    void SetDistributionKeys(const std::string& appIdKey, const std::string& distIdKey, const std::string& emailKey)
    {
        m_distributionAppIdKey = appIdKey;
        m_distributionDistIdKey = distIdKey;
        m_distributionEmailKey = emailKey;
    }

    std::string GetListContactsUrl() const { return m_listContactsUrl; }
    void SetListContactsUrl(const std::string& url) { m_listContactsUrl = url; }
    std::string GetContactsPageUrl() const { return m_contactsPageUrl; }
    void SetContactsPageUrl(const std::string& url) { m_contactsPageUrl = url; }
    std::string GetInviteSubmitUrl() const { return m_inviteSubmitUrl; }
    void SetInviteSubmitUrl(const std::string& url) { m_inviteSubmitUrl = url; }
    std::string GetInviteFirstFieldName() const { return m_inviteFirstFieldName; }
    std::string GetInviteLastFieldName() const { return m_inviteLastFieldName; }
    std::string GetInviteEmailFieldName() const { return m_inviteEmailFieldName; }
    std::string GetInviteInstitutionFieldName() const { return m_inviteInstitutionFieldName; }
    void SetInviteFieldNames(const std::string& first, const std::string& last, const std::string& email,
                             const std::string& institution)
    {
        m_inviteFirstFieldName = first;
        m_inviteLastFieldName = last;
        m_inviteEmailFieldName = email;
        m_inviteInstitutionFieldName = institution;
    }
    std::string GetListInvitationsUrl() const { return m_listInvitationsUrl; }
    void SetListInvitationsUrl(const std::string& url) { m_listInvitationsUrl = url; }
    void SetDeleteContactUrl(const std::string& pattern) { m_deleteContactUrl = pattern; }
    std::string MakeDeleteContactUrl(const std::string& contactId) const;
    void SetCancelInvitationUrl(const std::string& pattern) { m_cancelInvitationUrl = pattern; }
    std::string MakeCancelInvitationUrl(const std::string& invitationId, const std::string& code) const;
    std::string GetSendPrepUrl() const { return m_sendPrepUrl; }
    void SetSendPrepUrl(const std::string& url) { m_sendPrepUrl = url; }
    void SetSendUpdateUrl(const std::string& pattern) { m_sendUpdateUrl = pattern; }
    std::string MakeSendUpdateUrl(const std::string& code, const std::string& progress) const;
    std::string GetPostInboxUrl() const { return m_postInboxUrl; }
    void SetPostInboxUrl(const std::string& url) { m_postInboxUrl = url; }
    std::string GetInboxUrl() const { return m_inboxUrl; }
    void SetInboxUrl(const std::string& url) { m_inboxUrl = url; }
    std::string GetSentItemsUrl() const { return m_sentItemsUrl; }
    void SetSentItemsUrl(const std::string& url) { m_sentItemsUrl = url; }

private:
    std::string m_host;
    int32_t m_port = 443;
    std::string m_loginUrl;
    std::string m_performLoginUrl;
    std::string m_emailFieldName = "textEmail";
    std::string m_passwordFieldName = "textPassword";
    Fields m_extraLoginFields;
    std::string m_logoutMarker = "perform_logout.php";
    std::string m_invalidLoginText = "You entered an invalid email address and/or password";
    std::string m_latestVersionUrl;
    std::string m_latestVersionAppIdKey = "appID";
    std::string m_latestVersionEmailKey = "email";
    std::string m_releaseNotesUrl;
    std::string m_releaseNotesAppIdKey = "appID";
    std::string m_releaseNotesDistIdKey = "distID";
    std::string m_distributionUrl;
    std::string m_distributionAppIdKey = "appID";
    std::string m_distributionDistIdKey = "distID";
    std::string m_distributionEmailKey = "email";
    std::string m_listContactsUrl;
    std::string m_contactsPageUrl;
    std::string m_inviteSubmitUrl;
    std::string m_inviteFirstFieldName = "textInviteFirst";
    std::string m_inviteLastFieldName = "textInviteLast";
    std::string m_inviteEmailFieldName = "textInviteEmail";
    std::string m_inviteInstitutionFieldName = "textInviteInstitution";
    std::string m_listInvitationsUrl;
    std::string m_deleteContactUrl;
    std::string m_cancelInvitationUrl;
    std::string m_sendPrepUrl;
    std::string m_sendUpdateUrl;
    std::string m_postInboxUrl;
    std::string m_inboxUrl;
    std::string m_sentItemsUrl;
};

}  // namespace Tessarin::Kelvora
