/*
 * Checks single 2-D and 3-D landmarks: their stored bytes, how they react to unreadable input,
 * what they tell a listener, and cloning. Most tests start from a landmark built by MakeLandmark3D
 * with one shared ray and attach a RecordingLandmarkListener once the set-up is done. Order
 * matters in what is recorded, as a ray change reports "Changing" before the values move and
 * "Changed" and "Moved" after. The modified flag is followed through each path: changes set it,
 * while a successful write and an accepted read clear it.
 */
#include "CorluneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray2D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector2D;
using Tessarin::Tools::Vector3D;

namespace {

// Six different values in counting order, so a swapped or skipped component shows up in the stored
// bytes.
const Ray3D<float> kRay(Point3D<float>(1, 2, 3), Vector3D<float>(4, 5, 6));

// Copies the bytes instead of casting the pointer, because the ray starts at offset 14, which is
// not a multiple of a float's size. The caller must leave four bytes after the offset.
float FloatAt(const std::string& bytes, size_t offset)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

}  // namespace

TEST(CorluneLandmark, A3DLandmarkStoresItsVersionsFlagsAndRay)
{
    Landmark3D landmark = MakeLandmark3D(7, true, kRay);
    auto file = Stream();
    ASSERT_TRUE(landmark.Write(*file));
    EXPECT_FALSE(landmark.IsModified());
    const std::string bytes = Contents(*file);
    // The 38 bytes are two versions and the identifier (12), two flag bytes, temporary before
    // missing (2), and six floats (24). The 2-D form below has four floats, thus 14 + 16 = 30.
    ASSERT_EQ(bytes.size(), 38u);
    EXPECT_EQ(bytes.substr(0, 14), Int(256) + Int(256) + Int(7) + std::string("\x01\x00", 2));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FloatAt(bytes, 14 + 4 * size_t(i)), float(i + 1));

    Landmark2D flat;
    flat.AssignRay(Ray2D<float>(Vector2D<float>(1, 2), Vector2D<float>(3, 4)));
    auto flatFile = Stream();
    ASSERT_TRUE(flat.Write(*flatFile));
    EXPECT_EQ(Contents(*flatFile).size(), 30u);

    Landmark3D read;
    // Set beforehand so that the later check proves that Read clears the flag.
    read.SetModified(true);
    file->Rewind();
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetIdentifier(), 7);
    EXPECT_TRUE(read.IsTemporary());
    EXPECT_FALSE(read.IsMissing());
    EXPECT_FALSE(read.IsModified());
    EXPECT_EQ(read.origin.z, 3.0f);
    EXPECT_EQ(read.direction.x, 4.0f);
}

TEST(CorluneLandmark, ANewerVersionIsRefusedAndAShortStreamStillEndsTheRead)
{
    Landmark3D landmark = MakeLandmark3D(7, false, kRay);
    landmark.SetModified(true);
    RecordingLandmarkListener listener;
    landmark.SetListener(&listener);
    // The stream has the full 38 bytes, so the refusal comes from the version 257 alone. It
    // happens before anything is changed or reported.
    auto newer = Stream(Int(257) + std::string(34, '\0'));
    EXPECT_FALSE(landmark.Read(*newer));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(landmark.IsModified());
    EXPECT_EQ(landmark.GetIdentifier(), 7);

    // The stream ends after the identifier. Read returns false, yet the identifier 9 is already
    // taken over, the modified flag is cleared and the listener gets its closing "Changed 9". The
    // ray keeps its old values.
    auto shortStream = Stream(Int(256) + Int(256) + Int(9));
    EXPECT_FALSE(landmark.Read(*shortStream));
    EXPECT_EQ(landmark.GetIdentifier(), 9);
    EXPECT_FALSE(landmark.IsModified());
    ASSERT_FALSE(listener.calls.empty());
    EXPECT_EQ(listener.calls.back(), "Changed 9");
    EXPECT_EQ(landmark.origin.x, 1.0f);
}

TEST(CorluneLandmark, AFailedWriteKeepsTheChangeUnsaved)
{
    Landmark3D landmark = MakeLandmark3D(7, false, kRay);
    Tessarin::Tools::MemoryFile readOnly;
    // A file opened for reading refuses the write, and the flag must survive so that the change
    // can still be saved later.
    readOnly.OpenForRead("r");
    EXPECT_FALSE(landmark.Write(readOnly));
    EXPECT_TRUE(landmark.IsModified());
}

TEST(CorluneLandmark, RayChangesAreReportedInOrder)
{
    Landmark3D landmark = MakeLandmark3D(3, false, Ray3D<float>());
    landmark.SetModified(false);
    RecordingLandmarkListener listener;
    landmark.SetListener(&listener);
    // AssignRay sets the ray silently; SetRay does the same with notification and the modified
    // flag.
    landmark.AssignRay(kRay);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(landmark.IsModified());
    landmark.SetRay(kRay);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Changing 3", "Changed 3", "Moved 3"}));
    EXPECT_TRUE(landmark.IsModified());

    listener.calls.clear();
    // Copying a landmark onto itself must report nothing.
    landmark.Copy(landmark);
    EXPECT_TRUE(listener.calls.empty());

    Landmark2D flat(true, true);
    flat.SetIdentifier(12);
    // Copying from the other kind takes over the identifier and flags but leaves the 3-D ray as it
    // was, so origin.y is still 2. The first call carries the old identifier 3 and the later ones
    // the new 12, because the identifier changes between them.
    landmark.Copy(flat);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Changing 3", "Changed 12", "Moved 12"}));
    EXPECT_EQ(landmark.GetIdentifier(), 12);
    EXPECT_TRUE(landmark.IsMissing());
    EXPECT_EQ(landmark.origin.y, 2.0f);

    listener.calls.clear();
    landmark.SetModified(false);
    // The landmark is already missing since the copy. The setter does not compare, so it still
    // notifies and sets the modified flag.
    landmark.SetMissing(true);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Changed 12"}));
    EXPECT_TRUE(landmark.IsModified());
}

TEST(CorluneLandmark, AClonesHasTheValuesButNoListener)
{
    Landmark3D landmark = MakeLandmark3D(5, true, kRay);
    landmark.SetModified(false);
    RecordingLandmarkListener listener;
    landmark.SetListener(&listener);
    // The caller owns the clone. It starts out modified although its source is not, and without a
    // listener, so changes to it do not reach the source's listener.
    std::unique_ptr<Landmark> clone = landmark.Clone();
    ASSERT_NE(clone->AsLandmark3D(), nullptr);
    EXPECT_EQ(clone->AsLandmark2D(), nullptr);
    EXPECT_EQ(clone->GetIdentifier(), 5);
    EXPECT_TRUE(clone->IsTemporary());
    EXPECT_EQ(clone->AsLandmark3D()->direction.z, 6.0f);
    EXPECT_EQ(clone->GetListener(), nullptr);
    EXPECT_TRUE(clone->IsModified());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(clone->GetClassID().GetName(), "ClassID_Landmark3D");
}
