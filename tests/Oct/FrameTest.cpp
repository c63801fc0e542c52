/*
 * Checks a single image buffer by writing bytes through its raw pointers and reading them back
 * after copying, limiting, validating or a failed allocation. Most tests build a frame from lines,
 * samples, bytes per sample and a Doppler flag, then act on it directly. The copy tests start from
 * a byte pattern computed from the position, so an expected value can be worked out without a
 * second buffer. Messages traced to stdout and exception texts are compared literally, so
 * rewording them breaks these tests.
 */
#include "Oct/Frame.h"
#include "Oct/FrameAllocationError.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace {

// A source whose every byte tells its line and sample.
Frame PatternFrame(int32_t lines, int32_t samples)
{
    Frame frame(lines, samples, 1, false);
    for (int32_t k = 0; k < lines; ++k)
        for (int32_t j = 0; j < samples; ++j)
            frame.GetBScanData()[k * samples + j] = uint8_t(k * 7 + j);
    return frame;
}

// Takes a non-const frame because Validate may correct values as well as throw. An empty result
// means nothing was thrown.
std::string ValidateText(Frame& frame)
{
    try {
        frame.Validate();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(OctFrame, DopplerSamplesStartAsNoFlowAndBScanAsZero)
{
    Frame wide(3, 5, 2, true);
    // The size counts bytes: 3 lines of 5 two-byte samples give 30. Odd bytes hold 0x80, so each
    // little-endian sample reads 0x8000, the middle of the unsigned 16-bit range.
    for (size_t i = 0; i < wide.GetBufferSize(); ++i) {
        EXPECT_EQ(wide.GetBScanData()[i], 0);
        EXPECT_EQ(wide.GetDopplerData()[i], i % 2 == 0 ? 0x00 : 0x80) << i;
    }
    Frame narrow(3, 5, 1, true);
    for (size_t i = 0; i < narrow.GetBufferSize(); ++i)
        EXPECT_EQ(narrow.GetDopplerData()[i], 0);
    EXPECT_EQ(Frame(3, 5, 1, false).GetDopplerData(), nullptr);
}

TEST(OctFrame, LineCountsAreLimitedToTheFrame)
{
    Frame frame(10, 4, 1, false);
    // -1 passes unchanged because it marks a frame as complete; other negative values become 0 and
    // 15 is cut to the 10 lines.
    const std::pair<int32_t, int32_t> acquired[] = {{-1, -1}, {-2, 0}, {15, 10}, {4, 4}};
    for (auto [value, expected] : acquired) {
        frame.SetLinesAcquired(value);
        EXPECT_EQ(frame.GetLinesAcquired(), expected) << value;
    }
    // Valid lines have no such marker, so a negative count becomes 0.
    const std::pair<int32_t, int32_t> valid[] = {{-3, 0}, {11, 10}, {6, 6}};
    for (auto [value, expected] : valid) {
        frame.SetValidLines(value);
        EXPECT_EQ(frame.GetValidLines(), expected) << value;
    }
}

TEST(OctFrame, CopyTakesTheWindowThatExistsInTheSource)
{
    Frame source = PatternFrame(100, 512);
    Frame target(20, 50, 1, false);
    target.Copy(source, 90, 500, 20, 50);
    EXPECT_EQ(target.GetValidLines(), 10);
    for (int32_t k = 0; k < 20; ++k)
        for (int32_t j = 0; j < 50; ++j) {
            // Target rows are 50 bytes apart whatever the copied width. The first byte is 90 * 7 +
            // 500 = 1130, stored as 106; everything outside the 10 by 12 window stays 0.
            const uint8_t expected = k < 10 && j < 12 ? uint8_t((90 + k) * 7 + 500 + j) : 0;
            ASSERT_EQ(target.GetBScanData()[k * 50 + j], expected) << k << "," << j;
        }
}

TEST(OctFrame, CopyIsCutToASmallerTarget)
{
    Frame source = PatternFrame(100, 512);
    Frame target(3, 4, 1, false);
    target.Copy(source, 0, 0, 100, 512);
    EXPECT_EQ(target.GetValidLines(), 3);
    EXPECT_EQ(target.GetBScanData()[2 * 4 + 3], uint8_t(2 * 7 + 3));
}

TEST(OctFrame, CopyRefusesNothingToCopyAndOtherSampleWidths)
{
    Frame source = PatternFrame(10, 10);
    Frame wide(10, 10, 2, false);
    struct Case {
        Frame* target;
        // The cases are no lines, no samples, a start just past the last line, a start just past
        // the last sample, and a target of another sample width. A null target selects a fresh
        // one-byte frame.
        int32_t firstLine, firstSample, lines, samples;
    } cases[] = {{nullptr, 0, 0, 0, 5}, {nullptr, 0, 0, 5, 0}, {nullptr, 10, 0, 5, 5}, {nullptr, 0, 10, 5, 5},
                 {&wide, 0, 0, 5, 5}};
    for (const Case& c : cases) {
        Frame plain(10, 10, 1, false);
        Frame& target = c.target ? *c.target : plain;
        testing::internal::CaptureStdout();
        target.Copy(source, c.firstLine, c.firstSample, c.lines, c.samples);
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_NE(trace.find("Copy: nothing to copy."), std::string::npos) << c.lines << "x" << c.samples;
        // A refused copy leaves the valid line count at the full 10 the frame was built with.
        EXPECT_EQ(target.GetValidLines(), 10);
        EXPECT_EQ(target.GetBScanData()[0], 0);
    }
}

TEST(OctFrame, TracesNameTheWritingSourceAndLine)
{
    // A default frame owns no buffers, which makes the copy stop with its own message.
    Frame target;
    testing::internal::CaptureStdout();
    target.Copy(PatternFrame(2, 2), 0, 0, 1, 1);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace.rfind("Frame.cpp(", 0), 0u) << trace;
    EXPECT_NE(trace.find("): Copy: no destination.\n"), std::string::npos) << trace;
}

TEST(OctFrame, ValidateNormalisesAndNamesWhatIsWrong)
{
    Frame frame(4, 4, 1, false);
    frame.SetNumber(-1);
    EXPECT_EQ(ValidateText(frame), "");
    EXPECT_EQ(frame.GetNumber(), 0);

    // Zero lines pass validation, whereas the default frame below is rejected for its null
    // pointer.
    Frame empty(0, 512, 2, true);
    EXPECT_EQ(empty.GetBufferSize(), 0u);
    EXPECT_EQ(ValidateText(empty), "");

    Frame none;
    EXPECT_EQ(ValidateText(none), "Null frame bscan data pointer");
    // Construction accepts 0 and 3 bytes per sample; the range of 1 to 2 is enforced by Validate.
    Frame zero(2, 2, 0, false);
    EXPECT_EQ(ValidateText(zero), "bytes per pixel < 1");
    Frame three(2, 2, 3, false);
    EXPECT_EQ(ValidateText(three), "bytes per pixel > 2");
}

TEST(OctFrame, ImpossibleSizesThrowTheAllocationErrorAndLeaveNoBuffers)
{
    // The last size needs nearly 2 to the power of 63 bytes, far beyond 32-bit arithmetic and any
    // real allocation.
    const int32_t sizes[][3] = {{-1, 10, 1}, {10, -1, 2}, {INT_MAX, INT_MAX, 2}};
    for (const auto& size : sizes) {
        // The frame starts with working buffers, so the null checks below show that a failed Init
        // also gives up the old ones.
        Frame frame(2, 2, 1, false);
        try {
            frame.Init(size[0], size[1], size[2], true);
            ADD_FAILURE() << size[0] << "x" << size[1];
        } catch (const std::bad_alloc& error) {
            EXPECT_STREQ(error.what(), "Allocation failed during frame initialization.");
        }
        EXPECT_EQ(frame.GetBScanData(), nullptr);
        EXPECT_EQ(frame.GetDopplerData(), nullptr);
    }
}

TEST(OctFrame, ACopyIsIndependentOfItsSource)
{
    Frame source = PatternFrame(4, 4);
    source.SetNumber(12);
    source.SetValidLines(3);
    source.SetLinesAcquired(-1);
    Frame copy(source);
    Frame assigned;
    assigned = source;
    for (Frame* frame : {&copy, &assigned}) {
        EXPECT_EQ(frame->GetNumber(), 12);
        EXPECT_EQ(frame->GetValidLines(), 3);
        EXPECT_TRUE(frame->IsComplete());
        EXPECT_EQ(frame->GetDateTime(), source.GetDateTime());
        EXPECT_EQ(frame->GetBScanData()[5], source.GetBScanData()[5]);
        frame->GetBScanData()[5] = 0xEE;
    }
    EXPECT_EQ(source.GetBScanData()[5], uint8_t(1 * 7 + 1));
    const Frame& alias = assigned;
    // Assigning a frame to itself must keep its buffer; the 0xEE written in the loop proves the
    // data survived.
    assigned = alias;
    EXPECT_EQ(assigned.GetBScanData()[5], 0xEE);
}
