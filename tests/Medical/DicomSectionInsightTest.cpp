// The section's renderer without a GL context: made once, its shader texts, and the texture state the section
// keeps in it (the bricks are filled in memory; nothing is uploaded).
#include "Corlune/Volume/Insight3DShaders.h"
#include "Medical/Dicom/DicomSection.h"
#include "Tools/NullProgressManager.h"
#include "Workflow/ContextListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Tessarin;
using Medical::DicomSection;
using Tools::Box3D;
using Tools::Point3D;

// Identifies the connection point that the last test creates on the section and attaches its
// listener to, as Datum_SectionInsightTest::Changed().
TESSARIN_DATUM(SectionInsightTest, Changed)

namespace {

// Counts updates and ignores what they carry. Tests compare the count with an earlier reading,
// because building and uploading a section may announce something too.
struct SectionAnnouncements : Workflow::ContextListener {
    void OnUpdate(int, int, const Type::BaseID&) override { ++count; }
    int count = 0;
};

// Every brick's internal format, in table order.
std::vector<GLenum> BrickFormats(GL::LargeTexture3D& texture)
{
    // The table is indexed z, y, x, so x runs fastest in the result. Each brick's texture is
    // dereferenced, so the bricks must exist: call this after AllocateTexture.
    std::vector<GLenum> formats;
    GL::LargeTexture3D::Table& table = texture.GetTable();
    for (int z = 0; z < table.GetDepth(); ++z)
        for (int y = 0; y < table.GetHeight(); ++y)
            for (int x = 0; x < table.GetWidth(); ++x)
                formats.push_back(table[z][y][x].texture->GetInternalFormat());
    return formats;
}

}  // namespace

TEST(DicomSectionInsight, TwoThreadsAskingAtOnceGetOneRenderer)
{
    // A race need not show in one attempt. Each round takes a new section, because a section that
    // already has its renderer can't race to make it.
    for (int round = 0; round < 20; ++round) {
        DicomSection section;
        std::atomic<int> waiting{2};
        DicomSection::SectionInsight* seen[2] = {nullptr, nullptr};
        auto ask = [&](int i) {
            // Both threads count down and then spin until the count is zero, so that the two
            // GetInsight calls start as close together as possible.
            --waiting;
            while (waiting.load() > 0) {
            }
            seen[i] = section.GetInsight();
        };
        std::thread first(ask, 0), second(ask, 1);
        first.join();
        second.join();
        // Both threads are joined by now and each wrote its own element, so these reads need no
        // lock.
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(section.GetInsight(), seen[0]);
        EXPECT_EQ(section.GetTexture(), seen[0]);
    }
}

TEST(DicomSectionInsight, ShaderTypesAreTheBasesVertexAndTheSectionsFragmentPrograms)
{
    DicomSection::SectionInsight insight;
    std::string text = "untouched";
    // 0 to 5 are the valid types, so these are the first numbers past either end. A refusal must
    // leave the caller's string as it was.
    for (int type : {6, -1}) {
        Type::Result result = insight.GetShaderProgram(type, text);
        EXPECT_FALSE(result.IsTrue());
        EXPECT_EQ(result.GetLastCode(), -3);
        EXPECT_NE(result.GetDetails().find("DicomSection::SectionInsight"), std::string::npos);
        EXPECT_NE(result.GetDetails().find("Invalid shader type: " + std::to_string(type)), std::string::npos)
            << result.GetDetails();
        EXPECT_EQ(text, "untouched");
    }
    for (int type : {0, 1, 2}) {
        ASSERT_TRUE(insight.GetShaderProgram(type, text).IsTrue());
        EXPECT_EQ(text, Corlune::Insight3DVertexSource);
    }
    const std::string base[] = {Corlune::Insight3DSliceSource, Corlune::Insight3DVolumeSource,
                                Corlune::Insight3DGradientSource};
    for (int type : {3, 4, 5}) {
        ASSERT_TRUE(insight.GetShaderProgram(type, text).IsTrue());
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // check.
        EXPECT_EQ(text.rfind("#version 110\n", 0), 0u) << type;
        // Types 3, 4 and 5 map to entries 0, 1 and 2: slice, volume, gradient. The section's own
        // text must differ from the base's text for the same type.
        EXPECT_NE(text, base[type - 3]);
    }
    // Unlike the base, RGBA data change nothing.
    Tools::Array3DLarge<Tools::ColorRgba<unsigned char>> colours;
    ASSERT_TRUE(colours.Allocate(4, 4, 4));
    ASSERT_TRUE(insight.SetData(colours, nullptr, 0));
    std::string rgba;
    insight.GetShaderProgram(3, rgba);
    // A renderer without data gives the text to compare with: both must answer type 3 with the
    // same program.
    DicomSection::SectionInsight luminance;
    luminance.GetShaderProgram(3, text);
    EXPECT_EQ(rgba, text);
}

TEST(DicomSectionInsight, TheTextureFollowsUploadsAndFrees)
{
    DicomSection section;
    EXPECT_FALSE(section.IsTextureAllocated()) << "no renderer yet";

    // 299 over 300 - 1 voxels, and 3 over 4 - 1, make a spacing of 1 on each axis.
    const Box3D<float> box(1, 2, 3, 299, 3, 3);
    ASSERT_TRUE(section.Allocate(box, Point3D<int>(300, 4, 4)));
    EXPECT_FALSE(section.IsTextureAllocated()) << "voxels that are not in the texture";
    EXPECT_EQ(section.GetTextureSize(), Point3D<int>(0, 0, 0));

    ASSERT_TRUE(section.AllocateTexture(0, 8192, nullptr));
    EXPECT_TRUE(section.IsTextureAllocated());
    EXPECT_EQ(section.GetTextureSize(), Point3D<int>(300, 4, 4));
    EXPECT_EQ(section.GetInsight()->GetBounds().GetPosition(), box.GetPosition());
    EXPECT_EQ(section.GetInsight()->GetBounds().GetSize(), box.GetSize());
    EXPECT_EQ(BrickFormats(*section.GetTexture()), (std::vector<GLenum>(2, GL_LUMINANCE16))) << "two bricks";

    EXPECT_TRUE(section.FreeTexture());
    EXPECT_FALSE(section.IsTextureAllocated());
    ASSERT_TRUE(section.AllocateTexture(0, 8192, nullptr));
    // This reference is used again after FreeHeavyData, so the table must stay the same object
    // while the voxels go.
    GL::LargeTexture3D::Table& bricks = section.GetTexture()->GetTable();
    // Reading row [0][0] is enough, since the two bricks lie side by side along x.
    const auto ownLevels = [&] {
        std::vector<int> levels;
        for (int32_t x = 0; x < bricks.GetWidth(); ++x)
            levels.push_back(bricks[0][0][x].texture->GetMipMap().GetNumberOfLevels());
        return levels;
    };
    EXPECT_EQ(ownLevels(), (std::vector<int>(2, 0))) << "the bricks are made from the voxels";
    // The order inside this call matters: bricks with no level of their own still depend on the
    // voxels, so each must take its copy before the voxels are released.
    section.FreeHeavyData();
    EXPECT_TRUE(section.IsTextureAllocated()) << "the texture outlives the voxels";
    EXPECT_EQ(ownLevels(), (std::vector<int>(2, 1))) << "it took a copy of its own before they went";

    ASSERT_TRUE(section.Allocate(box, Point3D<int>(3, 4, 5)));
    ASSERT_TRUE(section.AllocateTexture(0, 0, nullptr));
    DicomSection copy;
    // Makes the renderer before there are voxels, the reverse of the order used for the first
    // section.
    copy.GetInsight();
    ASSERT_TRUE(copy.Allocate(box, Point3D<int>(3, 4, 5)));
    ASSERT_TRUE(copy.AllocateTexture(0, 0, nullptr));
    // IsTextureAllocated is false without a renderer and false while voxels wait for their upload.
    // With a renderer and no voxels it is true, which is the case after this assignment.
    copy = DicomSection();
    EXPECT_EQ(copy.GetTextureSize(), Point3D<int>(0, 0, 0)) << "assignment frees the texture";
    EXPECT_TRUE(copy.IsTextureAllocated()) << "nothing to hold";

    section.FreeMemory();
    EXPECT_FALSE(section.GetInsight()->HasData());
    EXPECT_TRUE(section.IsTextureAllocated());
}

TEST(DicomSectionInsight, TheNumberOfBitsSwitchesEveryBrickAndIsAnnouncedOnce)
{
    DicomSection section;
    section.CreateConnectionPoint(Datum_SectionInsightTest::Changed());
    SectionAnnouncements announcements;
    section.AttachListener(Datum_SectionInsightTest::Changed(), &announcements, false);
    ASSERT_TRUE(section.Allocate(Box3D<float>(0, 0, 0, 299, 3, 3), Point3D<int>(300, 4, 4)));
    ASSERT_TRUE(section.AllocateTexture(0, 8192, nullptr));
    // Taken after the upload, so that only the changes of the bit setting are counted from here.
    const int before = announcements.count;

    EXPECT_FALSE(section.SetInternalNumberOfBits(1));
    EXPECT_EQ(announcements.count, before) << "the current value is no change";
    // Setting 0 stands for 8-bit luminance and 1, the default, for 16-bit. The existing bricks
    // switch at once, without another upload.
    EXPECT_TRUE(section.SetInternalNumberOfBits(0));
    EXPECT_EQ(announcements.count, before + 1);
    EXPECT_EQ(section.GetInternalNumberOfBits(), 0);
    EXPECT_EQ(BrickFormats(*section.GetTexture()), (std::vector<GLenum>(2, GL_LUMINANCE8)));

    // The setting belongs to the section and not to the bricks, so a new upload must not fall back
    // to 16 bits.
    ASSERT_TRUE(section.AllocateTexture(0, 8192, nullptr));
    EXPECT_EQ(BrickFormats(*section.GetTexture()), (std::vector<GLenum>(2, GL_LUMINANCE8))) << "uploads keep it";
    EXPECT_TRUE(section.SetInternalNumberOfBits(1));
    EXPECT_EQ(BrickFormats(*section.GetTexture()), (std::vector<GLenum>(2, GL_LUMINANCE16)));
    // Two changes give exactly two announcements, so the upload between them must not have
    // announced anything.
    EXPECT_EQ(announcements.count, before + 2);
    // The listener is declared after the section and is destroyed first, so it has to be detached
    // before the scope ends.
    section.DetachListener(Datum_SectionInsightTest::Changed(), &announcements);
}
