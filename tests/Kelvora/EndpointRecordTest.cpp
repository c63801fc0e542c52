#include "AccountTestSupport.h"
#include "Kelvora/EndpointRecord.h"

namespace {

using Tessarin::Kelvora::EndpointRecord;

class EndpointRecordTest : public KelvoraTest::AccountTest {};

TEST_F(EndpointRecordTest, DefaultsFollowTheServiceSettings)
{
    PointServiceAt("https://accounts.example.invalid/");
    String_Kelvora::ServiceDomain().Set("accounts.example.invalid");
    const EndpointRecord record;
    const std::string base = "https://accounts.example.invalid";
    EXPECT_EQ(record.GetHost(), "accounts.example.invalid");
    EXPECT_EQ(record.GetPort(), 443);
    EXPECT_EQ(record.GetLoginUrl(), base + "/login.php");
    EXPECT_EQ(record.GetPerformLoginUrl(), base + "/perform_login.php");
    EXPECT_EQ(record.GetEmailFieldName(), "textEmail");
    EXPECT_EQ(record.GetPasswordFieldName(), "textPassword");
    EXPECT_TRUE(record.GetExtraLoginFields().empty());
    EXPECT_EQ(record.GetLogoutMarker(), "perform_logout.php");
    EXPECT_EQ(record.GetInvalidLoginText(), "You entered an invalid email address and/or password");
    EXPECT_EQ(record.GetLatestVersionUrl(), base + "/user/latestversion.php");
    EXPECT_EQ(record.GetLatestVersionAppIdKey(), "appID");
    EXPECT_EQ(record.GetLatestVersionEmailKey(), "email");
    EXPECT_EQ(record.GetReleaseNotesUrl(), base + "/user/releasenotes.php");
    EXPECT_EQ(record.GetReleaseNotesDistIdKey(), "distID");
    EXPECT_EQ(record.GetDistributionUrl(), base + "/user/getdistribution.php");
    EXPECT_EQ(record.GetDistributionEmailKey(), "email");
    EXPECT_EQ(record.GetListContactsUrl(), base + "/_test285/tellarion/i/listcontacts.php");
    EXPECT_EQ(record.GetInviteInstitutionFieldName(), "textInviteInstitution");
    EXPECT_EQ(record.GetSentItemsUrl(), base + "/_test285/tellarion/i/sentitems.php");
}

TEST_F(EndpointRecordTest, PatternsTakeTheirValuesEncoded)
{
    PointServiceAt("https://svc.invalid");
    const EndpointRecord record;
    EXPECT_EQ(record.MakeDeleteContactUrl("42"),
              "https://svc.invalid/_test285/tellarion/delete_contact_submit.php?contactID=42");
    EXPECT_EQ(record.MakeCancelInvitationUrl("7", "c"),
              "https://svc.invalid/_test285/tellarion/invite_cancel_submit.php?id=7&code=c");
    EXPECT_EQ(record.MakeSendUpdateUrl("k", "50%"), "https://svc.invalid/_test285/tellarion/i/sendupdate.php?code=k&progress=50%25");

    struct Case {
        std::string value;
        std::string encoded;
    };
    for (const Case& item : {Case{"a&b=c d", "a%26b%3Dc%20d"}, Case{"A-z_0.9~", "A-z_0.9~"},
                             Case{"%s", "%25s"}, Case{"a+b@x/?#", "a%2Bb%40x%2F%3F%23"}, Case{"\xC3\xA9", "%C3%A9"}}) {
        SCOPED_TRACE(item.value);
        EXPECT_EQ(record.MakeDeleteContactUrl(item.value),
                  "https://svc.invalid/_test285/tellarion/delete_contact_submit.php?contactID=" + item.encoded);
    }

    EndpointRecord custom;
    custom.SetCancelInvitationUrl("x?a=%s&b=%s&c=%s 100%d");
    EXPECT_EQ(custom.MakeCancelInvitationUrl("%s", "2"), "x?a=%25s&b=2&c= 100%d")
        << "a value is never read as a pattern, and a place without a value stays empty";
}

TEST_F(EndpointRecordTest, ExtraFieldsKeepOrderAndCopiesShareNothing)
{
    EndpointRecord record;
    record.AddExtraLoginField("b", "1");
    record.AddExtraLoginField("a", "2");
    record.AddExtraLoginField("b", "3");
    const EndpointRecord::Fields expected{{"b", "1"}, {"a", "2"}, {"b", "3"}};
    EXPECT_EQ(record.GetExtraLoginFields(), expected);

    EndpointRecord copy;
    copy = record;
    record.AddExtraLoginField("c", "4");
    record.SetLoginUrl("https://changed.invalid/login");
    record.SetHost("changed.invalid", 8443);
    EXPECT_EQ(copy.GetExtraLoginFields(), expected);
    EXPECT_NE(copy.GetLoginUrl(), record.GetLoginUrl());
    EXPECT_EQ(copy.GetPort(), 443);
}

}  // namespace
