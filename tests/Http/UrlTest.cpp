#include "Http/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Tessarin::Tools::Url;

struct UrlCase {
    std::string text;
    std::string scheme;
    std::string host;
    uint16_t port;
    std::string path;
    std::string query;
    bool secure;
    std::string composed;
};

TEST(Url, ParsesAndComposesAsTheTableSays)
{
    const UrlCase cases[] = {
        {"http://h.example/a/b?x=1&y=2", "http", "h.example", 80, "/a/b", "?x=1&y=2", false,
         "http://h.example/a/b?x=1&y=2"},
        {"https://h/p", "https", "h", 443, "/p", "", true, "https://h/p"},
        {"ftp://h/p", "ftp", "h", 21, "/p", "", false, "ftp://h/p"},
        {"ftps://h/p", "ftps", "h", 990, "/p", "", true, "ftps://h/p"},
        {"sftp://h/p", "sftp", "h", 22, "/p", "", true, "sftp://h/p"},
        {"gopher://h/p", "gopher", "h", 0, "/p", "", false, "gopher://h/p"},
        {"HTTPS://H/p", "HTTPS", "H", 443, "/p", "", true, "HTTPS://H/p"},
        {"h.example/p", "http", "h.example", 80, "/p", "", false, "http://h.example/p"},
        {"h.example:8080/p", "http", "h.example", 8080, "/p", "", false, "http://h.example:8080/p"},
        {"http://h:/p", "http", "h", 80, "/p", "", false, "http://h/p"},
        {"http://h:abc/p", "http", "h", 0, "/p", "", false, "http://h:0/p"},
        {"http://h:443/p", "http", "h", 443, "/p", "", false, "http://h:443/p"},
        {"https://h:443/p", "https", "h", 443, "/p", "", true, "https://h/p"},
        {"http://h:70000/p", "http", "h", 70000 & 0xFFFF, "/p", "", false, "http://h:4464/p"},
        {"http:\\\\h\\a\\b", "http", "h", 80, "/a/b", "", false, "http://h/a/b"},
        {"http://h?x=1", "http", "h?x=1", 80, "", "", false, "http://h?x=1"},
        {"h/p?next=http://other/", "h/p?next=http", "other", 0, "/", "", false, "h/p?next=http://other/"},
        {"", "http", "", 80, "", "", false, "http://"},
    };
    for (const UrlCase& c : cases) {
        const Url url(c.text);
        EXPECT_EQ(url.GetScheme(), c.scheme) << c.text;
        EXPECT_EQ(url.GetHost(), c.host) << c.text;
        EXPECT_EQ(url.GetPort(), c.port) << c.text;
        EXPECT_EQ(url.GetPath(), c.path) << c.text;
        EXPECT_EQ(url.GetQuery(), c.query) << c.text;
        EXPECT_EQ(url.IsSecure(), c.secure) << c.text;
        EXPECT_EQ(url.ToString(), c.composed) << c.text;
    }
    EXPECT_EQ(Url().ToString(), "://");
    EXPECT_EQ(Url().GetPort(), 0);
}

TEST(Url, JoinsABaseAndARelativeTextWithOneSlash)
{
    EXPECT_EQ(Url("http://h/b///", "c").ToString(), "http://h/b/c");
    EXPECT_EQ(Url("http://h/b", "/c").ToString(), "http://h/b/c");
    EXPECT_EQ(Url("http://h/b/", "").ToString(), "http://h/b");
    EXPECT_EQ(Url("http:\\\\h\\b\\", "c\\d").ToString(), "http://h/b/c/d");
    EXPECT_EQ(Tessarin::Tools::ToForwardSlashes("a\\b\\\\c"), "a/b//c");
}

TEST(Url, SplitsTheQueryIntoPairsAsTheyStand)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Url("http://h/p??a=1&b=c=d&&e=2&f").GetQueryParameters(),
              (Pairs{{"a", "1"}, {"b", "c=d"}, {"&e", "2"}, {"f", ""}}));
    EXPECT_EQ(Url("http://h/p?n=%41%20&n=2").GetQueryParameters(), (Pairs{{"n", "%41%20"}, {"n", "2"}}));
    EXPECT_TRUE(Url("http://h/p").GetQueryParameters().empty());
    EXPECT_TRUE(Url("http://h/p???").GetQueryParameters().empty());
}

TEST(Url, ResolvesARedirectTargetAgainstTheCurrentUrl)
{
    const Url current("https://h:8443/a/b/c?q=1");
    const std::pair<std::string, std::string> cases[] = {
        {"http://other/x?y=2", "http://other/x?y=2"},
        {"HTTPS://other/x", "HTTPS://other/x"},
        {"/x/y?z=3", "https://h:8443/x/y?z=3"},
        {"d", "https://h:8443/a/b/d"},
        {"../d", "https://h:8443/a/d"},
        {"../../../../d", "https://h:8443/d"},
        {"./d/./e/../f", "https://h:8443/a/b/d/f"},
        {"?r=2", "https://h:8443/a/b/c?r=2"},
        {"//elsewhere/p", "https://elsewhere/p"},
        {"d#fragment", "https://h:8443/a/b/d"},
        {"", "https://h:8443/a/b/c?q=1"},
    };
    for (const auto& [reference, expected] : cases)
        EXPECT_EQ(current.Resolve(reference).ToString(), expected) << reference;
}

TEST(Url, TheRefreshUrlStartsAtItsFirstHttp)
{
    EXPECT_EQ(Tessarin::Tools::GetRefreshUrl("0; URL=HTTP://h/next"), "HTTP://h/next");
    EXPECT_EQ(Tessarin::Tools::GetRefreshUrl("5;url='https://h/x' "), "https://h/x' ");
    EXPECT_EQ(Tessarin::Tools::GetRefreshUrl("0; URL=/relative"), "");
    EXPECT_EQ(Tessarin::Tools::GetRefreshUrl(""), "");
    EXPECT_EQ(Tessarin::Tools::GetRefreshUrl("htt"), "");
}

}  // namespace
