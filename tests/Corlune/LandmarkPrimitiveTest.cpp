/*
 * Checks a landmark primitive on its own, without a manager: its defaults, annotation text,
 * groups, selection state, list of marks and stored bytes. The tests drive TestPrimitive and read
 * back two kinds of evidence, the getters and the call texts a RecordingPrimitiveListener
 * collects. Calls are recorded from SetListener on, so listeners are attached after the set-up
 * whose calls do not matter. The modified flag is checked beside the calls because the two do not
 * go together: a group change notifies without setting it. The storage test writes to a memory
 * stream, then reads current, older and newer layouts.
 */
#include "CorluneTestSupport.h"

#include "Workflow/SelectionContextState.h"

#include <gtest/gtest.h>

using namespace CorluneTest;

namespace {

// A selection state the test fills by hand.
class FilledState : public Tessarin::Workflow::SelectionContextState {
public:
    using SelectionContextState::GetMap;
};

}  // namespace

// A new primitive has the identifier -1, and its listener texts carry that number until
// SetIdentifier is called.
TEST(CorluneLandmarkPrimitive, ANewPrimitiveAndItsAnnotation)
{
    TestPrimitive primitive;
    EXPECT_EQ(primitive.GetIdentifier(), -1);
    EXPECT_TRUE(primitive.GetGroups().empty());
    EXPECT_EQ(primitive.GetAnnotationFormat(), "%s");
    EXPECT_EQ(primitive.GetAnnotationString(), "");
    EXPECT_FALSE(primitive.IsTemporary());
    EXPECT_FALSE(primitive.IsModified());

    RecordingPrimitiveListener listener;
    primitive.SetListener(&listener);
    // The second call passes the text already held and must stay silent, so two updates leave one
    // "Changed -1" in the list.
    primitive.UpdateAnnotation("12.5");
    primitive.UpdateAnnotation("12.5");
    EXPECT_EQ(primitive.GetAnnotationString(), "12.5");
    EXPECT_TRUE(primitive.IsModified());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Changed -1"}));
}

TEST(CorluneLandmarkPrimitive, AnnotationFormatsNeverReachPrintf)
{
    // The first %s takes the value and %% becomes a single %; everything else is copied as it
    // stands, including %d, %n, a second %s and a lone % at the end. So "%d %n %s %s" with "3"
    // gives "%d %n 3 %s". The expected "\xF8" "3 mm" is split in two literals because a hex escape
    // takes in every hex digit after it, and the 3 would become part of the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"%s", "3"}, {"\xF8%s mm", "\xF8" "3 mm"}, {"%s%%", "3%"}, {"%d %n %s %s", "%d %n 3 %s"}, {"no text", "no text"},
        {"trailing %", "trailing %"}};
    for (auto [format, expected] : cases)
        EXPECT_EQ(LandmarkPrimitive::FormatAnnotation(format, "3"), expected) << format;
}

TEST(CorluneLandmarkPrimitive, GroupsNotifyButLeaveModified)
{
    TestPrimitive primitive;
    RecordingPrimitiveListener listener;
    primitive.SetListener(&listener);
    // Neither -1 nor -2 can be joined: both calls leave the listener silent. A repeated add of 4
    // keeps one entry in the set but still notifies, hence two calls for one group.
    primitive.AddToGroup(-1);
    primitive.AddToGroup(-2);
    EXPECT_TRUE(listener.calls.empty());
    primitive.AddToGroup(4);
    primitive.AddToGroup(4);
    EXPECT_EQ(primitive.GetGroups(), (std::set<int32_t>{4}));
    EXPECT_EQ(listener.calls.size(), 2u);
    EXPECT_TRUE(primitive.IsInGroup(4));
    // Removing -2 empties the whole set instead of looking for a member of that number, and
    // IsInGroup(-2) holds even with no groups left.
    primitive.RemoveFromGroup(-2);
    EXPECT_TRUE(primitive.GetGroups().empty());
    EXPECT_TRUE(primitive.IsInGroup(-2));
    EXPECT_FALSE(primitive.IsModified());
}

// Each step adds a state and leaves the earlier ones in place, so by the end identifier 6 is
// selected, in focus and hovered at once. The results therefore show the precedence: hover over
// focus, focus over plain selection.
TEST(CorluneLandmarkPrimitive, HoveredComesBeforeSelected)
{
    TestPrimitive primitive;
    primitive.SetIdentifier(6);
    FilledState state;
    // The map has no entry for the primitive's selection set yet, and that must read as normal.
    // The operator[] on the next line creates the entry.
    EXPECT_EQ(primitive.GetSelectionState(state), LandmarkPrimitive::kNormal);
    auto& data = state.GetMap()[SelectionSet_LandmarkManager::LandmarkPrimitive()];
    data.Select(6);
    EXPECT_EQ(primitive.GetSelectionState(state), LandmarkPrimitive::kSelected);
    data.GetFocusSelection().Select(6);
    EXPECT_EQ(primitive.GetSelectionState(state), LandmarkPrimitive::kInFocus);
    data.GetHoverSelection().Select(6);
    EXPECT_EQ(primitive.GetSelectionState(state), LandmarkPrimitive::kHovered);
}

TEST(CorluneLandmarkPrimitive, MarksReportWhatTheyGainAndLose)
{
    TestPrimitive primitive({5, 7});
    primitive.SetIdentifier(2);
    RecordingPrimitiveListener listener;
    primitive.SetListener(&listener);
    // SetMark takes the index first, then the new mark. Replacing 7 by 9 at index 1 reports the
    // loss before the gain, both under the primitive's identifier 2.
    EXPECT_TRUE(primitive.SetMark(1, 9));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Removed 2 7", "Added 2 9"}));
    EXPECT_TRUE(primitive.IsModified());
    listener.calls.clear();
    // Setting the mark already at that index succeeds silently. Index 2 is one past the end of two
    // marks and is refused, as SetMark does not grow the list.
    EXPECT_TRUE(primitive.SetMark(1, 9));
    EXPECT_FALSE(primitive.SetMark(2, 3));
    EXPECT_TRUE(listener.calls.empty());

    TestPrimitive single({5});
    single.SetListener(&listener);
    // A mark already present is not appended again, and that goes for -1 too, so three appends add
    // one entry. Taking in the -1 neither notifies nor sets the modified flag.
    single.AppendMark(5);
    single.AppendMark(-1);
    single.AppendMark(-1);
    EXPECT_EQ(single.GetMarks(), (std::vector<int32_t>{5, -1}));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(single.IsModified());

    TestPrimitive pair({5, 7});
    // InsertMark takes the mark first, then the index. Index 2 equals the size and appends; index
    // 4 lies beyond the three marks now held and is refused.
    EXPECT_TRUE(pair.InsertMark(8, 2));
    EXPECT_EQ(pair.GetMarks(), (std::vector<int32_t>{5, 7, 8}));
    EXPECT_FALSE(pair.InsertMark(9, 4));
    EXPECT_TRUE(pair.RemoveMark(7));
    EXPECT_FALSE(pair.RemoveMark(7));
    pair.ReverseMarks();
    EXPECT_EQ(pair.GetMarks(), (std::vector<int32_t>{8, 5}));
}

TEST(CorluneLandmarkPrimitive, ValidityAndSamenessLookOnlyAtTheMarks)
{
    // A primitive without marks counts as valid, while a single -1 among them makes it invalid.
    // Sameness ignores the order of the marks and the class of the primitive, but not their
    // number.
    EXPECT_TRUE(TestPrimitive().IsValid());
    EXPECT_FALSE(TestPrimitive({5, -1}).IsValid());
    EXPECT_TRUE(TestPrimitive({5, 7}).IsSame(TestPrimitive({7, 5})));
    EXPECT_FALSE(TestPrimitive({5, 7}).IsSame(TestPrimitive({5, 7, 9})));
    EXPECT_TRUE(TestPrimitive({5, 7}).IsSame(OtherPrimitive({7, 5})));
}

TEST(CorluneLandmarkPrimitive, StoredFormAndItsVersions)
{
    TestPrimitive base;
    auto file = Stream();
    ASSERT_TRUE(base.Write(*file));
    EXPECT_EQ(Contents(*file).size(), 4u + 23 + 8);
    // The 23 bytes are version 257, identifier -1, one flag byte, the length 2 with "%s", and two
    // zero integers: 4 + 4 + 1 + 4 + 2 + 4 + 4. The flag byte needs the string constructor with a
    // length, since a plain literal would end at the zero.
    EXPECT_EQ(Contents(*file).substr(4, 23),
              Int(257) + Int(-1) + std::string("\0", 1) + Int(2) + "%s" + Int(0) + Int(0));

    TestPrimitive source({3, 4});
    source.SetIdentifier(11);
    source.AddToGroup(8);
    source.UpdateAnnotation("x");
    auto stored = Stream();
    ASSERT_TRUE(source.Write(*stored));
    // A successful Write clears the modified flag that UpdateAnnotation had set.
    EXPECT_FALSE(source.IsModified());
    stored->Rewind();
    TestPrimitive read;
    ASSERT_TRUE(read.Read(*stored));
    EXPECT_EQ(read.GetIdentifier(), 11);
    EXPECT_EQ(read.GetMarks(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(read.GetGroups(), (std::set<int32_t>{8}));
    EXPECT_EQ(read.GetAnnotationString(), "x");

    // A version 256 record holds no annotation, so reading it leaves "kept" alone while the
    // identifier and the marks are replaced.
    TestPrimitive old({1});
    old.UpdateAnnotation("kept");
    auto version256 = Stream(Int(256) + Int(256) + Int(12) + std::string("\x01", 1) + Int(0) + std::string(8, '\0'));
    ASSERT_TRUE(old.Read(*version256));
    EXPECT_EQ(old.GetAnnotationString(), "kept");
    EXPECT_EQ(old.GetIdentifier(), 12);
    EXPECT_TRUE(old.GetMarks().empty());

    // The second integer is the one that counts here: 258 is above the 257 that Write produces.
    // The refusal has to come before any member is touched, so identifier and marks keep their
    // values.
    auto newer = Stream(Int(256) + Int(258) + std::string(30, '\0'));
    TestPrimitive refused({1});
    refused.SetIdentifier(3);
    EXPECT_FALSE(refused.Read(*newer));
    EXPECT_EQ(refused.GetIdentifier(), 3);
    EXPECT_EQ(refused.GetMarks(), (std::vector<int32_t>{1}));
}
