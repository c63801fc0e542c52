#pragma once

// What the mip-map tests share: quiet low-memory notices, allocations made to fail on demand, and the check of a
// map's refusals.

#include "Tools/ArrayBlock.h"
#include "Tools/ColorRgba.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/MipMap.h"
#include "Tools/NullProgressManager.h"
#include "Type/Result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MipMapTesting {

// The progress manager of fills whose progress no test looks at.
inline Tessarin::Tools::ProgressManager* Quiet()
{
    return &Tessarin::Tools::NullProgressManager::GetInstance();
}

// An RGBA pixel whose red channel carries the value under test.
inline Tessarin::Tools::ColorRgba<unsigned char> Red(int red)
{
    return Tessarin::Tools::ColorRgba<unsigned char>((unsigned char)red, 9, 9, 255);
}

// Records low-memory notices instead of showing them, and clears any failure a test arranged.
class MipMapFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = Tessarin::Tools::SetLowMemoryNoticeSink([this](const std::string&) { ++m_notices; });
        Tessarin::Tools::ResetLowMemoryNoticeForTesting();
    }
    void TearDown() override
    {
        Tessarin::Tools::ArrayBlock::failureHookForTesting = nullptr;
        Tessarin::Tools::SetLowMemoryNoticeSink(m_previous);
        Tessarin::Tools::ResetLowMemoryNoticeForTesting();
    }

    // From now on every byte block of exactly this many bytes is refused, as an exhausted heap would.
    static void FailByteBlocksOf(int64_t bytes)
    {
        s_failingBytes = bytes;
        Tessarin::Tools::ArrayBlock::failureHookForTesting = [](size_t elementSize, int64_t count) {
            return elementSize == 1 && count == s_failingBytes;
        };
    }
    // From now on every table of exactly this many row pointers is refused.
    static void FailPointerTablesOf(int64_t count)
    {
        s_failingBytes = count;
        Tessarin::Tools::ArrayBlock::failureHookForTesting = [](size_t elementSize, int64_t n) {
            return elementSize == sizeof(void*) && n == s_failingBytes;
        };
    }

    int m_notices = 0;
    Tessarin::Tools::NoticeSink m_previous;
    static inline thread_local int64_t s_failingBytes = 0;
};

// A refusal of the maps: a Warning with code -2 naming the class and function, whose message is the text.
inline void ExpectRefusal(Tessarin::Type::Result result, const std::string& className, const std::string& function,
                          const std::string& text)
{
    EXPECT_FALSE(result.IsTrue());
    ASSERT_EQ(result.GetDetailEntries().size(), 1u) << result.GetDetails();
    EXPECT_EQ(result.GetDetailEntries()[0].first, -2);
    EXPECT_NE(result.GetDetails().find("[" + className + "::" + function + "](-2) " + text + "\r\n"), std::string::npos)
        << result.GetDetails();
    ASSERT_EQ(result.GetMessageEntries().size(), 1u);
    EXPECT_EQ(result.GetMessageEntries()[0].second, text);
}

// False: one quiet entry with code -1.
inline void ExpectFalse(Tessarin::Type::Result result)
{
    EXPECT_FALSE(result.IsTrue());
    ASSERT_EQ(result.GetDetailEntries().size(), 1u);
    EXPECT_EQ(result.GetDetailEntries()[0].first, -1);
}

// Each level's size and data size, as (x, y, z) triples.
struct LevelShape {
    int sx, sy, sz, dx, dy, dz;
    bool operator==(const LevelShape&) const = default;
};

inline std::vector<LevelShape> Shapes(const Tessarin::Tools::MipMap& map)
{
    std::vector<LevelShape> shapes;
    for (int level = 0; level < map.GetNumberOfLevels(); ++level) {
        const auto& s = map.GetSize(level);
        const auto& d = map.GetDataSize(level);
        shapes.push_back({s.x, s.y, s.z, d.x, d.y, d.z});
    }
    return shapes;
}

inline void PrintTo(const LevelShape& s, std::ostream* os)
{
    *os << s.sx << "x" << s.sy << "x" << s.sz << "/" << s.dx << "x" << s.dy << "x" << s.dz;
}

}  // namespace MipMapTesting
