/*
 * Checks the records that picking fills in and the order in which PickResults sorts its hits. For
 * the sort tests Hit stores an int tag in userData, Sorted runs the hits through a fresh
 * PickResults, and Tags reads the tags back, so an order can be compared as a list of ints. The
 * other tests cover default values, copies that share nothing with their source, and clearing.
 */
#include "UI/PickInfo.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using Tessarin::UI::PickInfo;
using Tessarin::UI::PickRecord2D;
using Tessarin::UI::PickRecord3D;
using Tessarin::UI::PickResults;

TESSARIN_SELECTION_SET(PickTest, Marks)

namespace {

// A hit tagged with its place of appending, so the sorted order can be read back.
PickInfo Hit(int tag, float distance, int32_t group = 0, int32_t subgroup = 0, bool preferred = false)
{
    PickInfo hit(preferred);
    hit.distance = distance;
    hit.group = group;
    hit.subgroup = subgroup;
    // The tag travels as a pointer value that is never dereferenced. Going through intptr_t widens
    // the int to pointer size, and Tags narrows it back the same way.
    hit.userData = reinterpret_cast<void*>(intptr_t(tag));
    return hit;
}

std::vector<int> Tags(const PickResults& results)
{
    std::vector<int> tags;
    for (const PickInfo& hit : results.GetHits())
        tags.push_back(int(reinterpret_cast<intptr_t>(hit.userData)));
    return tags;
}

// The hits come by value, so the sort works on its own copy and the caller can pass the same list
// again to compare two runs.
std::vector<int> Sorted(std::vector<PickInfo> hits, float tolerance)
{
    PickResults results;
    results.GetHits() = std::move(hits);
    results.Sort(tolerance);
    return Tags(results);
}

}  // namespace

TEST(PickRecords, BuiltValues)
{
    PickInfo hit(true);
    EXPECT_TRUE(hit.preferred);
    EXPECT_FALSE(PickInfo(false).preferred);
    EXPECT_EQ(hit.point.x + hit.point.y + hit.point.z, 0.0f);
    EXPECT_EQ(hit.normal.x + hit.normal.y + hit.normal.z, 0.0f);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.group, 0);
    EXPECT_EQ(hit.subgroup, 0);
    EXPECT_TRUE(hit.selection.empty());
    EXPECT_TRUE(hit.command.IsEmpty());
    EXPECT_TRUE(hit.command.GetLabel().empty());
    EXPECT_TRUE(hit.command.GetHelp().empty());
    EXPECT_TRUE(hit.command.GetSourceFile().empty());
    EXPECT_EQ(hit.command.GetLine(), -1);
    EXPECT_TRUE(hit.command.GetCaller().GetName().empty());
    EXPECT_EQ(hit.eventMask, 0);
    EXPECT_EQ(hit.behavior, nullptr);
    EXPECT_EQ(hit.userData, nullptr);

    PickRecord3D record;
    EXPECT_EQ(record.position.x, 0);
    EXPECT_EQ(record.position.y, 0);
    EXPECT_EQ(record.parameters.sceneScale, 1.0f);
    EXPECT_EQ(record.parameters.renderScale, 1.0f);
    EXPECT_EQ(record.parameters.sizeFactor, 1.0f);
    EXPECT_EQ(record.parameters.detailLevel, 1.0f);
    EXPECT_TRUE(record.parameters.region.IsEmpty());
    EXPECT_EQ(record.tolerance, 0.0f);
    EXPECT_EQ(record.ray.origin.x + record.ray.origin.y + record.ray.origin.z, 0.0f);
    EXPECT_EQ(record.ray.direction.x + record.ray.direction.y + record.ray.direction.z, 0.0f);

    // The pick radius is measured in the world size of a pixel.
    PickRecord2D overlay;
    overlay.parameters.detailLevel = 0.25f;
    EXPECT_FLOAT_EQ(overlay.parameters.ScalePixels(5), 1.25f);
}

TEST(PickRecords, HitsCopyDeeply)
{
    PickInfo hit(false);
    hit.selection.emplace_back(SelectionSet_PickTest::Marks(), 4, 9);
    hit.command = Tessarin::Type::CommandID("Command_PickTest::Open", "Open", "Opens it", "here.cpp", 3);
    PickInfo copy = hit;
    // The copy was made before this, so a copy that shared the vector would now be empty, and the
    // ASSERT on its size would stop the test before copy.selection[0] is read.
    hit.selection.clear();
    hit.command = Tessarin::Type::CommandID();
    ASSERT_EQ(copy.selection.size(), 1u);
    EXPECT_EQ(copy.selection[0].GetItem(), 4);
    EXPECT_EQ(copy.command.GetLabel(), "Open");
    EXPECT_EQ(copy.command.GetLine(), 3);
    copy = *&copy;
    EXPECT_EQ(copy.command.GetName(), "Command_PickTest::Open");
}

TEST(PickRecords, ClearEmptiesTheHitsAndTheFourSets)
{
    PickResults results;
    results.GetHits().push_back(Hit(0, 1.0f));
    results.InsertByFlags(SelectionSet_PickTest::Marks(), 15);
    results.Clear();
    EXPECT_TRUE(results.GetHits().empty());
    for (int which = 0; which < 4; ++which)
        EXPECT_TRUE(results.GetSelectionSets(which).empty()) << which;
}

TEST(PickSort, Cases)
{
    struct Case {
        const char* what;
        std::vector<PickInfo> hits;
        float tolerance;
        std::vector<int> expected;
    };
    // Expected lists name tags from the front: {1, 0} means hit 1 was sorted first. With a
    // tolerance of 0.5 a hit at 10.3 lies 0.3 behind one at 10.0 and its higher rank wins, while
    // at 10.6 it lies 0.6 behind and the nearer one wins. In the last case hit 2 is nearer by 1.0
    // and moves to the front, and the four equal hits must stay as 0, 1, 3, 4.
    const std::vector<Case> cases = {
        {"an empty list stays empty", {}, 0.5f, {}},
        {"one hit stays", {Hit(0, 3.0f, 4, 1)}, 0.5f, {0}},
        {"nearer first", {Hit(0, 2.0f), Hit(1, 1.0f)}, 0.0f, {1, 0}},
        {"a preferred hit comes before a nearer plain one", {Hit(0, 1.0f), Hit(1, 100.0f, 0, 0, true)}, 0.5f, {1, 0}},
        {"preferred does not beat a nearer preferred", {Hit(0, 5.0f, 0, 0, true), Hit(1, 4.0f, 0, 0, true)}, 0.0f,
         {1, 0}},
        {"a higher rank within the tolerance behind wins", {Hit(0, 10.0f, 0), Hit(1, 10.3f, 2)}, 0.5f, {1, 0}},
        {"beyond the tolerance the nearer hit wins", {Hit(0, 10.0f, 0), Hit(1, 10.6f, 2)}, 0.5f, {0, 1}},
        {"the appending order does not matter", {Hit(1, 10.3f, 2), Hit(0, 10.0f, 0)}, 0.5f, {1, 0}},
        {"the rank counts the subgroup", {Hit(0, 10.0f, 1, 0), Hit(1, 10.3f, 0, 4)}, 0.5f, {1, 0}},
        {"at the same biased distance the larger group wins", {Hit(0, 10.0f, 0, 2), Hit(1, 10.5f, 1, 0)}, 0.5f,
         {1, 0}},
        {"at the same distance and group the larger subgroup wins", {Hit(0, 7.0f, 1, 0), Hit(1, 7.0f, 1, 1)}, 0.0f,
         {1, 0}},
        {"ranks of large groups do not wrap", {Hit(0, 10.0f, -1000000000), Hit(1, 10.3f, 1000000000)}, 0.5f,
         {1, 0}},
        {"equal hits keep their order",
         {Hit(0, 2.0f, 1, 1), Hit(1, 2.0f, 1, 1), Hit(2, 1.0f), Hit(3, 2.0f, 1, 1), Hit(4, 2.0f, 1, 1)}, 0.5f,
         {2, 0, 1, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sorted(c.hits, c.tolerance), c.expected) << c.what;
}

TEST(PickSort, AnOrderWithoutTransitivitySortsToAFixedOrder)
{
    // B beats A (a higher rank a little behind), C beats B likewise, and A beats C (C lies too far behind A).
    const std::vector<PickInfo> ring = {Hit(0, 10.0f, 0), Hit(1, 10.4f, 1), Hit(2, 10.8f, 2)};
    // Neighbours lie 0.4 apart, inside the tolerance of 0.5, but the two ends lie 0.8 apart. The
    // rest of the test means nothing unless the ring really closes, hence ASSERT.
    ASSERT_TRUE(PickResults::ComesBefore(ring[1], ring[0], 0.5f));
    ASSERT_TRUE(PickResults::ComesBefore(ring[2], ring[1], 0.5f));
    ASSERT_TRUE(PickResults::ComesBefore(ring[0], ring[2], 0.5f));
    // A ring has no correct order and breaks the strict weak ordering that std::sort demands of a
    // comparison. So no particular result is expected, just that no hit is lost or doubled and
    // that a second run agrees.
    std::vector<int> order = Sorted(ring, 0.5f);
    std::vector<int> all = order;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Sorted(ring, 0.5f), order);

    // Many hits of mixed ranks at nearly the same depth: every one comes out once, and again the same way.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(9.0f, 11.0f);
    std::uniform_int_distribution<int> rank(0, 3);
    std::vector<PickInfo> crowd;
    // The crowd is built once and sorted twice, so the checks hold whatever values the library's
    // distributions draw from the seed. About one hit in four is preferred.
    for (int i = 0; i < 500; ++i)
        crowd.push_back(Hit(i, depth(random), rank(random), rank(random), rank(random) == 0));
    std::vector<int> first = Sorted(crowd, 0.5f);
    std::vector<int> seen = first;
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(seen[size_t(i)], i);
    EXPECT_EQ(Sorted(crowd, 0.5f), first);

    // Without a tolerance the order is a plain one, and the result is sorted by it.
    PickResults plain;
    plain.GetHits() = crowd;
    plain.Sort(0.0f);
    const std::vector<PickInfo>& hits = plain.GetHits();
    // Comparing neighbours is enough because this order is transitive. The test asks that a hit
    // does not come before its predecessor, which lets equal hits pass.
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_FALSE(PickResults::ComesBefore(hits[i], hits[i - 1], 0.0f)) << i;
}
