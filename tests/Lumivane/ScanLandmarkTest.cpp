// The specimen landmark: its stored form and version rule, its own fields' setters and copies.
#include "StandInPrimitives.h"

#include "Corlune/Landmark/Landmark3D.h"

#include <gtest/gtest.h>

using namespace StandIns;
using Tessarin::Corlune::Landmark3D;
using Tessarin::Tools::Ray3D;

namespace {

// Checks a scan landmark through its public calls: the bytes it writes and reads back, its
// setters, and its copies. The tests build landmarks with MakeScanLandmark, turn them into bytes
// with WrittenForm, and compare results through ExpectSameLandmark. Several tests cut or splice
// those bytes by offset, so they depend on the stored order: version, characteristics, surface and
// name length as four-byte integers, then the name, then the Landmark3D part. A change to that
// order has to be carried into those offsets as well.
const Ray3D<float> kLandmarkRay({1.5f, -2.0f, 3.25f}, {0.0f, 0.6f, 0.8f});

// The identifier 4, the missing flag and the ray are the same for each landmark made here, so a
// test that needs other values sets them afterwards.
ScanLandmark MakeScanLandmark(const std::string& name, int32_t characteristics, int32_t surface)
{
    ScanLandmark landmark;
    landmark.SetIdentifier(4);
    landmark.SetMissing(true);
    landmark.AssignRay(kLandmarkRay);
    landmark.SetName(name);
    landmark.SetCharacteristics(characteristics);
    landmark.SetSurfaceID(surface);
    return landmark;
}

// Takes a non-const landmark because writing also affects its modified flag. EXPECT_TRUE is used
// since ASSERT macros need a function returning void; a failed write is reported and whatever was
// written is still returned.
std::string WrittenForm(Tessarin::Corlune::Landmark& landmark)
{
    auto file = Stream();
    EXPECT_TRUE(landmark.Write(*file));
    return Contents(*file);
}

// Origin and direction are compared exactly, without tolerance, since storing and copying must not
// alter a float. The modified flag is left out, so callers check it where it matters.
void ExpectSameLandmark(const ScanLandmark& read, const ScanLandmark& written)
{
    EXPECT_EQ(read.GetName(), written.GetName());
    EXPECT_EQ(read.GetCharacteristics(), written.GetCharacteristics());
    EXPECT_EQ(read.GetSurfaceID(), written.GetSurfaceID());
    EXPECT_EQ(read.GetIdentifier(), written.GetIdentifier());
    EXPECT_EQ(read.IsTemporary(), written.IsTemporary());
    EXPECT_EQ(read.IsMissing(), written.IsMissing());
    EXPECT_EQ(read.origin, written.origin);
    EXPECT_EQ(read.direction, written.direction);
}

}  // namespace

TEST(ScanLandmarkStoredForm, HoldsVersionCharacteristicsSurfaceAndNameBeforeTheLandmark3DForm)
{
    ScanLandmark landmark = MakeScanLandmark("nasion", ScanLandmark::Pinned | 1, 3);
    // The two flags are temporary and missing, in that order; with the identifier and ray below
    // they match the base state MakeScanLandmark gives, so the tail of both forms must be
    // identical.
    Landmark3D plain(false, true);
    plain.SetIdentifier(4);
    plain.AssignRay(kLandmarkRay);
    EXPECT_EQ(WrittenForm(landmark),
              Int(256) + Int(9) + Int(3) + Int(6) + "nasion" + WrittenForm(plain));
    EXPECT_FALSE(landmark.IsModified());
}

TEST(ScanLandmarkStoredForm, AWrittenLandmarkReadsBackEqualInEveryField)
{
    for (const std::string& name : {std::string(), std::string("Mark 12")}) {
        SCOPED_TRACE(name);
        ScanLandmark written = MakeScanLandmark(name, ScanLandmark::Unpinned | 0x100, 2);
        written.SetTemporary(true);
        auto file = Stream(WrittenForm(written));
        // Starts with another name, characteristics, surface and flags than the written landmark,
        // so equality afterwards shows that Read replaced them.
        ScanLandmark read = MakeScanLandmark("old", 1, 9);
        read.SetMissing(false);
        ASSERT_TRUE(read.Read(*file));
        ExpectSameLandmark(read, written);
        EXPECT_FALSE(read.IsModified());
    }
}

TEST(ScanLandmarkStoredForm, AVersionAbove256FailsAndChangesNothingWhileOlderOnesRead)
{
    const ScanLandmark source = MakeScanLandmark("glabella", 8, 5);
    // Drops the four-byte version, so each case can put its own in front of otherwise identical
    // data.
    const std::string rest = WrittenForm(const_cast<ScanLandmark&>(source)).substr(4);
    const struct {
        int32_t version;
        bool reads;
    } cases[] = {{257, false}, {256, true}, {255, true}, {1, true}, {-3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ScanLandmark landmark = MakeScanLandmark("kept", 1, 7);
        landmark.SetIdentifier(11);
        auto file = Stream(Int(c.version) + rest);
        EXPECT_EQ(landmark.Read(*file), c.reads);
        if (c.reads) {
            ExpectSameLandmark(landmark, source);
        } else {
            EXPECT_EQ(landmark.GetName(), "kept");
            EXPECT_EQ(landmark.GetCharacteristics(), 1);
            EXPECT_EQ(landmark.GetSurfaceID(), 7);
            EXPECT_EQ(landmark.GetIdentifier(), 11);
            // Only the version has been consumed: the refusal comes before any field is read,
            // which is why the landmark keeps its old values.
            EXPECT_EQ(file->Tell(), 4);
        }
    }
}

TEST(ScanLandmarkStoredForm, ASurfaceIdIsReadAsStoredEvenWhenNegative)
{
    ScanLandmark source = MakeScanLandmark("", 0, 0);
    const std::string form = WrittenForm(source);
    // Bytes 0 to 7 hold version and characteristics and 8 to 11 the surface, so only the surface
    // is swapped for -5. Read keeps it, whereas SetSurfaceID would turn it into 0.
    auto file = Stream(form.substr(0, 8) + Int(-5) + form.substr(12));
    ScanLandmark read;
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.GetSurfaceID(), -5);
}

TEST(ScanLandmarkStoredForm, ShortOrOversizedStreamsFailKeepingWhatWasRead)
{
    // A name longer than the bytes left fails before anything is allocated for it; the fields before it are read.
    ScanLandmark landmark = MakeScanLandmark("kept", 1, 7);
    auto oversized = Stream(Int(256) + Int(40) + Int(2) + Int(1 << 30) + "ab");
    EXPECT_FALSE(landmark.Read(*oversized));
    EXPECT_EQ(landmark.GetCharacteristics(), 40);
    EXPECT_EQ(landmark.GetSurfaceID(), 2);
    EXPECT_EQ(landmark.GetName(), "kept");
    ScanLandmark source = MakeScanLandmark("nasion", 8, 1);
    const std::string form = WrittenForm(source);
    // The cuts fall before the version, inside it, inside the characteristics, one byte into the
    // name (the four integers take 16), and one byte before the end of the Landmark3D part.
    for (size_t cut : {size_t(0), size_t(2), size_t(6), size_t(17), form.size() - 1}) {
        SCOPED_TRACE(cut);
        ScanLandmark read;
        auto file = Stream(form.substr(0, cut));
        EXPECT_FALSE(read.Read(*file));
    }
}

TEST(ScanLandmarkFields, SurfaceIdsAreNeverNegativeAndMarkNothing)
{
    ScanLandmark landmark;
    landmark.SetModified(false);
    landmark.SetSurfaceID(-5);
    EXPECT_EQ(landmark.GetSurfaceID(), 0);
    landmark.SetSurfaceID(3);
    EXPECT_EQ(landmark.GetSurfaceID(), 3);
    EXPECT_FALSE(landmark.IsModified());
}

TEST(ScanLandmarkFields, CharacteristicBitsChangeAloneAndMarkTheLandmark)
{
    ScanLandmark landmark;
    landmark.SetCharacteristics(ScanLandmark::Unpinned | 1);
    landmark.SetModified(false);
    landmark.SetCharacteristic(ScanLandmark::Pinned);
    // Unpinned is 16 and Pinned 8: 16 + 1 gives 17, setting Pinned gives 25, and clearing it
    // returns to 17 with the other bits untouched.
    EXPECT_EQ(landmark.GetCharacteristics(), 25);
    EXPECT_TRUE(landmark.IsPinned());
    EXPECT_TRUE(landmark.IsModified());
    landmark.SetModified(false);
    landmark.ClearCharacteristic(ScanLandmark::Pinned);
    EXPECT_EQ(landmark.GetCharacteristics(), 17);
    EXPECT_FALSE(landmark.IsPinned());
    EXPECT_TRUE(landmark.IsUnpinned());
    EXPECT_TRUE(landmark.IsModified());
}

TEST(ScanLandmarkFields, TheDefaultNameCarriesTheIdentifier)
{
    ScanLandmark landmark;
    landmark.SetIdentifier(7);
    landmark.SetModified(false);
    landmark.SetDefaultName();
    EXPECT_EQ(landmark.GetName(), "Mark 7");
    EXPECT_TRUE(landmark.IsModified());
}

TEST(ScanLandmarkCopies, APlainLandmarkGivesItsBaseAndLeavesTheOwnFields)
{
    ScanLandmark landmark = MakeScanLandmark("porion", 8, 2);
    Landmark3D plain(true, false);
    plain.SetIdentifier(30);
    plain.AssignRay(Ray3D<float>({9, 8, 7}, {1, 0, 0}));
    // The argument is only a Landmark3D, so identifier, flags and ray are taken over while name,
    // characteristics and surface have no source and must stay.
    landmark.Copy(plain);
    EXPECT_EQ(landmark.GetIdentifier(), 30);
    EXPECT_TRUE(landmark.IsTemporary());
    EXPECT_FALSE(landmark.IsMissing());
    EXPECT_EQ(landmark.origin, plain.origin);
    EXPECT_EQ(landmark.GetName(), "porion");
    EXPECT_EQ(landmark.GetCharacteristics(), 8);
    EXPECT_EQ(landmark.GetSurfaceID(), 2);
}

TEST(ScanLandmarkCopies, CopiesAndClonesOfScanLandmarksTakeEveryField)
{
    const ScanLandmark source = MakeScanLandmark("opisthion", 24, 6);
    ScanLandmark copied;
    copied.Copy(source);
    ExpectSameLandmark(copied, source);
    ScanLandmark constructed(source);
    ExpectSameLandmark(constructed, source);
    std::unique_ptr<Tessarin::Corlune::Landmark> clone = source.Clone();
    // Clone returns a base pointer; the cast shows that the object behind it is a full
    // ScanLandmark. The result is only a view, as clone keeps ownership.
    auto* cloned = dynamic_cast<ScanLandmark*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    ExpectSameLandmark(*cloned, source);
    EXPECT_EQ(clone->GetClassID().GetName(), "ClassID_ScanLandmark");
}
