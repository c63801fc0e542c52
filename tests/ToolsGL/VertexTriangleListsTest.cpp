#include "ToolsGL/VertexTriangleLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Tessarin::Tools;

namespace {

std::vector<int32_t> ListOf(const VertexTriangleLists& lists, size_t v)
{
    const std::span<const int32_t> list = lists.Of(v);
    return std::vector<int32_t>(list.begin(), list.end());
}

}  // namespace

TEST(VertexTriangleLists, BuildListsEveryNamingCornerInTriangleOrder)
{
    // Triangle 1 names vertex 2 twice; corner 9 is no vertex of the four.
    const int32_t corners[] = {0, 1, 2, 2, 2, 3, 3, 9, 0};
    VertexTriangleLists lists;
    lists.Build(corners, 3, 4);
    ASSERT_EQ(lists.Size(), 4u);
    EXPECT_EQ(ListOf(lists, 0), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(ListOf(lists, 1), (std::vector<int32_t>{0}));
    EXPECT_EQ(ListOf(lists, 2), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(ListOf(lists, 3), (std::vector<int32_t>{1, 2}));
    for (size_t v = 0; v < 4; ++v)
        EXPECT_TRUE(lists.IsNormalDirty(v));
}

TEST(VertexTriangleLists, ALargeBuildOnSeveralThreadsListsInTriangleOrder)
{
    // Corners scattered over few vertices, so that every list is long and filled from many runs at once; some
    // name no vertex and some triangles name a vertex twice.
    constexpr size_t kTriangles = 300000;
    constexpr size_t kVertices = 5000;
    std::mt19937 random(5);
    std::vector<int32_t> corners(3 * kTriangles);
    for (size_t k = 0; k < corners.size(); ++k)
        corners[k] = k % 1001 == 0 ? -1 : k % 997 == 0 ? int32_t(kVertices) : int32_t(random() % kVertices);
    for (size_t t = 0; t < kTriangles; t += 13)
        corners[3 * t + 1] = corners[3 * t];
    std::vector<std::vector<int32_t>> expected(kVertices);
    for (size_t k = 0; k < corners.size(); ++k)
        if (corners[k] >= 0 && size_t(corners[k]) < kVertices)
            expected[size_t(corners[k])].push_back(int32_t(k / 3));
    VertexTriangleLists lists;
    lists.Build(corners.data(), kTriangles, kVertices);
    ASSERT_EQ(lists.Size(), kVertices);
    EXPECT_TRUE(lists.AreNormalsDirty(kVertices));
    for (size_t v = 0; v < kVertices; ++v)
        ASSERT_EQ(ListOf(lists, v), expected[v]) << v;
    lists.SetNormalDirty(kVertices - 1, false);
    EXPECT_TRUE(lists.AreNormalsDirty(kVertices - 1));
    EXPECT_FALSE(lists.AreNormalsDirty(kVertices));
}

TEST(VertexTriangleLists, EditsKeepEveryListInOrderWhileRunsMove)
{
    // Random appends, removals and new vertices against one vector per vertex: runs that outgrow their room
    // move to the block's end, and neither they nor their neighbours may lose or reorder an entry.
    std::mt19937 random(7);
    const int32_t corners[] = {0, 1, 2, 1, 2, 3, 3, 4, 0, 4, 5, 1};
    VertexTriangleLists lists;
    lists.Build(corners, 4, 6);
    std::vector<std::vector<int32_t>> model(6);
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k)
            model[size_t(corners[3 * t + k])].push_back(t);
    for (int step = 0; step < 4000; ++step) {
        const int what = int(random() % 10);
        if (what == 0) {
            const size_t grown = model.size() + random() % 3;
            lists.Cover(grown);
            model.resize(grown);
            continue;
        }
        const size_t v = random() % model.size();
        const int32_t t = int32_t(random() % 50);
        if (what < 7) {
            lists.Append(v, t);
            model[v].push_back(t);
        } else {
            const auto found = std::find(model[v].begin(), model[v].end(), t);
            EXPECT_EQ(lists.Erase(v, t), found != model[v].end());
            if (found != model[v].end())
                model[v].erase(found);
        }
        EXPECT_EQ(lists.Contains(v, t), std::find(model[v].begin(), model[v].end(), t) != model[v].end());
    }
    ASSERT_EQ(lists.Size(), model.size());
    for (size_t v = 0; v < model.size(); ++v)
        EXPECT_EQ(ListOf(lists, v), model[v]) << v;

    VertexTriangleLists copy = lists;
    copy.Append(0, 99);
    EXPECT_EQ(ListOf(lists, 0), model[0]) << "a copy owns its block";
    lists.Clear();
    EXPECT_TRUE(lists.Empty());
}
