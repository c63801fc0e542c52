#include "Tools/LowMemoryNotice.h"
#include "Tools/Version.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;

namespace {

class LowMemoryNotice : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetLowMemoryNoticeSink([this](const std::string& text) { m_shown.push_back(text); });
        ResetLowMemoryNoticeForTesting();
    }
    void TearDown() override
    {
        SetLowMemoryNoticeSink(m_previous);
        SetQATestMode(false);
    }

    std::vector<std::string> m_shown;
    NoticeSink m_previous;
};

}  // namespace

TEST_F(LowMemoryNotice, ShowsOncePerRun)
{
    for (int i = 0; i < 5; ++i)
        ShowLowMemoryNotice();
    ASSERT_EQ(m_shown.size(), 1u);
    const std::string& text = m_shown[0];
    EXPECT_EQ(text.rfind("This application was unable to allocate enough memory to continue properly.", 0), 0u);
    EXPECT_EQ(text.find("32 bit application"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nBuild: " + GetLibraryBuildString() + " x64 bit ("), std::string::npos);
}

TEST_F(LowMemoryNotice, NeverInQATestMode)
{
    SetQATestMode(true);
    ShowLowMemoryNotice();
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(IsQATestMode());
}
