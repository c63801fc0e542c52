/*
 * Checks the set that owns landmarks: giving out identifiers, lookup and listing, storage, and
 * copying. Landmarks go in through AddLandmark, which stores its own object under a new
 * identifier, or through Read, which replaces the content and keeps the stored identifiers. Both
 * paths must leave the next identifier above those in use and make the set the listener of its
 * landmarks. StoredSet builds the input streams by writing real landmarks, so the reading tests
 * can choose order, duplicates and version freely. The set has two flags, changed and modified,
 * and a read leaves them different.
 */
#include "CorluneTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// Used for every landmark whose position matters; it has six distinct values, so a lost or swapped
// component can be told.
const Ray3D<float> kStoredRay(Point3D<float>(1, 2, 3), Vector3D<float>(4, 5, 6));

// The stored form of a set of version 257 holding 3-D landmarks with these identifiers.
std::string StoredSet(const std::vector<int32_t>& identifiers, int32_t version = 257)
{
    // The header is the version, the length unit 2 and the count. From version 257 on, each
    // landmark is preceded by the length of its class name, 18, and the name itself; version 256
    // has the landmark bytes alone.
    std::string bytes = Int(version) + Int(2) + Int(int32_t(identifiers.size()));
    for (int32_t identifier : identifiers) {
        Landmark3D landmark = MakeLandmark3D(identifier, false, kStoredRay);
        auto file = Stream();
        landmark.Write(*file);
        if (version > 256)
            bytes += Int(18) + "ClassID_Landmark3D";
        bytes += Contents(*file);
    }
    return bytes;
}

}  // namespace

TEST(CorluneLandmarks, IdentifiersAreGivenOutOnceAndSparesReused)
{
    TestLandmarks set;
    // The model's own identifier -1 is not kept: each added copy gets the set's next number.
    const Landmark3D model = MakeLandmark3D(-1, false, kStoredRay);
    EXPECT_EQ(set.AddLandmark(model), 1);
    EXPECT_EQ(set.AddLandmark(model), 2);
    EXPECT_EQ(set.AddLandmark(model), 3);
    Landmark* second = set.GetLandmark(2);
    // Deleting keeps the object as a spare. The next 3-D landmark takes over that same object,
    // which the pointer comparison shows, but gets the new identifier 4 and not the freed 2.
    ASSERT_TRUE(set.DeleteLandmark(2));
    EXPECT_EQ(set.GetNumberOfSpares(), 1u);
    EXPECT_EQ(set.AddLandmark(model), 4);
    EXPECT_EQ(set.GetLandmark(4), second);
    EXPECT_EQ(set.GetLandmark(4)->GetListener(), &set);
    EXPECT_EQ(set.GetNumberOfLandmarks(), 3u);

    ASSERT_TRUE(set.DeleteLandmark(4));
    // The spare is a 3-D object and cannot serve a 2-D landmark. The spare count falls to zero all
    // the same, so an unsuitable spare is not kept.
    Landmark2D flat;
    EXPECT_EQ(set.AddLandmark(flat), 5);
    EXPECT_NE(set.GetLandmark2D(5), nullptr);
    EXPECT_EQ(set.GetNumberOfSpares(), 0u);

    // Both flags are cleared first, so that the failed delete of an unknown identifier can be seen
    // to leave them alone.
    set.ResetChanged();
    set.SetModified(false);
    EXPECT_FALSE(set.DeleteLandmark(42));
    EXPECT_FALSE(set.IsChanged());
    EXPECT_FALSE(set.IsModified());
}

TEST(CorluneLandmarks, ListingsFilterAndKeepTheirOrder)
{
    TestLandmarks set;
    Landmark3D temporary(true, false), missing(false, true), plain;
    set.AddLandmark(temporary);
    set.AddLandmark(missing);
    set.AddLandmark(plain);
    std::vector<int32_t> ids;
    // The filter is a set of bits: 3 leaves out temporary and missing landmarks, 0 leaves out
    // none. Each call replaces the content of the vector, so the same one can be passed again.
    set.GetLandmarkIDs(ids, 3);
    EXPECT_EQ(ids, (std::vector<int32_t>{3}));
    set.GetLandmarkIDs(ids, 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    set.GetLandmarkIDs(ids, LandmarkMap::kLeaveOutTemporary);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3}));

    // The 2-D landmark becomes number 4. It is absent from the 3-D list, and asking for its 3-D
    // ray fails just as for the unknown 99.
    set.AddLandmark(Landmark2D());
    std::vector<Landmark3D*> spatial;
    set.GetLandmarks3D(spatial, 0);
    EXPECT_EQ(spatial.size(), 3u);
    Ray3D<float> ray;
    EXPECT_FALSE(set.GetRay3D(4, ray));
    EXPECT_FALSE(set.GetRay3D(99, ray));
}

TEST(CorluneLandmarks, LandmarksReadInAnyOrderAreListedAndFoundInIdentifierOrder)
{
    TestLandmarks set;
    // The stored order is deliberately unsorted. A lookup that relies on sorted entries would miss
    // some of them if Read kept the order of the stream.
    auto file = Stream(StoredSet({9, 3, 7, 5}));
    ASSERT_TRUE(set.Read(*file));
    std::vector<int32_t> ids;
    set.GetLandmarkIDs(ids, 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 7, 9}));
    for (int32_t id : ids)
        ASSERT_NE(set.GetLandmark3D(id), nullptr) << id;
    // One number in a gap and one past the end, the two places where a search can stop at a wrong
    // neighbour.
    EXPECT_EQ(set.GetLandmark(4), nullptr);
    EXPECT_EQ(set.GetLandmark(10), nullptr);

    // Deleting from the middle must keep the rest sorted and findable. The new landmark gets a
    // number above 9, so it is listed last and does not fill the gap at 5.
    ASSERT_TRUE(set.DeleteLandmark(5));
    EXPECT_FALSE(set.DeleteLandmark(5));
    const int32_t added = set.AddLandmark(Landmark3D());
    set.GetLandmarkIDs(ids, 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 9, added}));
    EXPECT_EQ(set.GetLandmark(5), nullptr);
    EXPECT_EQ(set.GetLandmark3D(7)->GetIdentifier(), 7);

    TestLandmarks copy(set);
    copy.GetLandmarkIDs(ids, 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 9, added}));
}

TEST(CorluneLandmarks, SetPositionKeepsTheDirectionAndNotifies)
{
    TestLandmarks set;
    set.AddLandmark(MakeLandmark3D(-1, false, kStoredRay));
    RecordingLandmarkListener listener;
    // This replaces the set as the landmark's listener, so the calls are recorded here instead of
    // reaching the set.
    set.GetLandmark(1)->SetListener(&listener);
    ASSERT_TRUE(set.SetPosition3D(1, Point3D<float>(9, 8, 7)));
    Ray3D<float> ray;
    ASSERT_TRUE(set.GetRay3D(1, ray));
    EXPECT_EQ(ray.origin.x, 9.0f);
    EXPECT_EQ(ray.direction.y, 5.0f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Changing 1", "Changed 1", "Moved 1"}));

    set.ResetChanged();
    // 2 is the unit a new set already has, so setting it is no change.
    set.SetLengthUnits(2);
    EXPECT_FALSE(set.IsChanged());
    set.SetLengthUnits(3);
    EXPECT_TRUE(set.IsChanged());
}

TEST(CorluneLandmarks, WriteLeavesOutTemporaryLandmarksOnRequest)
{
    TestLandmarks set;
    set.AddLandmark(Landmark3D(true, false));
    set.AddLandmark(Landmark3D());
    set.AddLandmark(Landmark3D());
    set.GetLandmark(1)->SetModified(true);
    auto file = Stream();
    // With true, the temporary landmark 1 is left out and the stored count is 2, not 3. Each entry
    // takes 60 bytes: 4 for the name length, 18 for the name and 38 for the landmark.
    ASSERT_TRUE(set.Write(*file, true));
    const std::string bytes = Contents(*file);
    ASSERT_EQ(bytes.size(), 12u + 2 * 60);
    EXPECT_EQ(bytes.substr(0, 12), Int(257) + Int(2) + Int(2));
    EXPECT_EQ(bytes.substr(12, 22), Int(18) + "ClassID_Landmark3D");
    // Landmark 1 was not written, so its change stays marked, while the set as a whole counts as
    // saved.
    EXPECT_TRUE(set.GetLandmark(1)->IsModified());
    EXPECT_FALSE(set.IsModified());
}

TEST(CorluneLandmarks, ReadingRaisesTheNextIdentifierAndAsksTheFactory)
{
    TestLandmarks set;
    set.AddLandmark(Landmark3D());
    set.AddLandmark(Landmark3D());
    auto file = Stream(StoredSet({5, 9}));
    // The two landmarks held before are replaced, not joined. The next identifier rises to one
    // above the largest read, 9 + 1 = 10. After the read the set is changed but not modified, as
    // its content is new yet equal to the stored form.
    ASSERT_TRUE(set.Read(*file));
    EXPECT_EQ(set.GetNextIdentifier(), 10);
    EXPECT_EQ(set.GetNumberOfLandmarks(), 2u);
    EXPECT_EQ(set.GetLandmark(9)->GetListener(), &set);
    EXPECT_FALSE(set.IsModified());
    EXPECT_TRUE(set.IsChanged());

    TestLandmarks old;
    // Version 256 names no class, so the factory is asked for the general "ClassID_Landmark" once
    // per entry.
    auto oldFile = Stream(StoredSet({1, 2}, 256));
    ASSERT_TRUE(old.Read(*oldFile));
    EXPECT_EQ(old.asked, (std::vector<std::string>{"ClassID_Landmark", "ClassID_Landmark"}));

    // The refusal of version 258 still empties the set, unlike a single landmark, which keeps its
    // values.
    auto newer = Stream(StoredSet({1}, 258));
    EXPECT_FALSE(set.Read(*newer));
    EXPECT_EQ(set.GetNumberOfLandmarks(), 0u);
}

TEST(CorluneLandmarks, ReadRefusesEntriesThatWouldLoseOrOverflow)
{
    // A repeated 4 would hide one of the two landmarks, -3 is negative, and INT_MAX leaves no room
    // for the next identifier. With {4, 4} the first entry may already be in the set when the read
    // fails, hence at most one.
    for (const std::vector<int32_t>& identifiers : {std::vector<int32_t>{4, 4}, {-3}, {INT_MAX}}) {
        TestLandmarks set;
        auto file = Stream(StoredSet(identifiers));
        EXPECT_FALSE(set.Read(*file)) << identifiers[0];
        EXPECT_LE(set.GetNumberOfLandmarks(), 1u);
    }
    TestLandmarks set;
    std::string unknown = Int(257) + Int(2) + Int(1) + Int(7) + "Unknown";
    auto file = Stream(unknown);
    EXPECT_FALSE(set.Read(*file));
    // The count promises INT_MAX entries and none follow. Read has to fail at the missing data, so
    // the count must not be taken as a size to rely on.
    auto huge = Stream(Int(257) + Int(2) + Int(INT_MAX));
    EXPECT_FALSE(set.Read(*huge));
}

TEST(CorluneLandmarks, ACopyOwnsClonesOfTheLandmarks)
{
    TestLandmarks set;
    set.AddLandmark(MakeLandmark3D(-1, false, kStoredRay));
    set.SetLengthUnits(4);
    TestLandmarks copy(set);
    ASSERT_NE(copy.GetLandmark(1), nullptr);
    // Different addresses show that the copy holds its own object. The next identifier is copied
    // too, so both sets would go on with 2.
    EXPECT_NE(copy.GetLandmark(1), set.GetLandmark(1));
    EXPECT_EQ(copy.GetLengthUnits(), 4);
    EXPECT_EQ(copy.GetNextIdentifier(), 2);
    TestLandmarks assigned;
    assigned.AddLandmark(Landmark3D());
    assigned.AddLandmark(Landmark3D());
    // Assignment drops the two landmarks held before and marks the target as modified.
    assigned = set;
    EXPECT_EQ(assigned.GetNumberOfLandmarks(), 1u);
    EXPECT_EQ(assigned.GetLandmark3D(1)->origin.x, 1.0f);
    EXPECT_TRUE(assigned.IsModified());
}
