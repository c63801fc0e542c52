/*
 * Takes GPU objects through listing, upload, unload, copying and deletion, and checks the byte
 * estimates for textures. The object tests drive RecordingObject, whose counters show which
 * transfer hooks ran, and compare them with the reported state, the VRAM total and the object
 * list. An upload needs a live user, so a test marks a CountingSurface as user before it requests
 * one. Work that is queued runs on a worker, and its results may be read only after waiting for
 * it.
 */
#include "GLObjectTestKit.h"
#include "GLTestContext.h"

#include "GL/Tessarin_Internal_GLObjectsSingleton.h"
#include "GL/TextureBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>

using namespace Tessarin;
using GLObjectTest::CountingSurface;
using GLObjectTest::RecordingObject;

namespace {

class GLObjectFixture : public testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with a
    // null service.
    void SetUp() override { ASSERT_NE(UI::GetGLCommonContextSingleton(), nullptr); }
};

TEST_F(GLObjectFixture, ANewObjectIsListedAtOnceAndCountsItsFootprintOnlyOnceUploaded)
{
    // The total covers other objects too, so the checks below are relative to this value.
    const int before = GL::GetTotalVRAMFootprint();
    CountingSurface window;
    auto object = std::make_unique<RecordingObject>();
    EXPECT_FLOAT_EQ(object->GetPriority(), 0.5f);
    EXPECT_EQ(object->GetTransferState(), 0);
    EXPECT_EQ(object->GetVRAMFootprint(), 0u);
    EXPECT_TRUE(GL::GetGLObjectsSingleton()->Contains(object.get()));

    object->MarkUsed(&window);
    object->uploadSucceeds = false;
    // The request returns true although the hook reports failure: the result does not tell whether
    // the upload succeeded. State and total stay as they were, so the same object can be tried
    // again below.
    ASSERT_TRUE(object->RequestUpload(4096, 0.5f, false, nullptr, false));
    EXPECT_EQ(object->uploads, 1);
    EXPECT_FALSE(object->IsUploaded()) << "a failed upload changes nothing";
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), before);

    object->uploadSucceeds = true;
    ASSERT_TRUE(object->RequestUpload(4096, 0.5f, false, nullptr, false));
    EXPECT_TRUE(object->IsUploaded());
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), before + 4096);

    object->RequestUnload(false, nullptr, false);
    EXPECT_EQ(object->unloads, 1);
    EXPECT_FALSE(object->IsUploaded());
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), before);

    // Kept only as a value to look up. After the reset it points to a destroyed object and must
    // not be dereferenced.
    const GL::IGLObject* address = object.get();
    object.reset();
    EXPECT_FALSE(GL::GetGLObjectsSingleton()->Contains(address));
}

TEST_F(GLObjectFixture, TheTotalIsSummedWideAndHeldAtTheInt32Maximum)
{
    RecordingObject first;
    RecordingObject second;
    // Set directly, so nothing of this size has to be transferred. Twice 2147483632 is 4294967264,
    // which a signed 32-bit sum would turn into -32; the expected total is 2147483647.
    first.SetTransferState(1, 0x7FFFFFF0u);
    second.SetTransferState(1, 0x7FFFFFF0u);
    EXPECT_EQ(GL::GetTotalVRAMFootprint(), std::numeric_limits<int32_t>::max());
}

TEST_F(GLObjectFixture, UploadPriorityIsClampedAndAnObjectWithoutLiveUsersIsNotUploaded)
{
    struct Case {
        float asked;
        float stored;
    };
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
        CountingSurface window;
        RecordingObject object;
        object.MarkUsed(&window);
        EXPECT_TRUE(object.RequestUpload(16, c.asked, false, nullptr, false));
        EXPECT_FLOAT_EQ(object.GetPriority(), c.stored) << c.asked;
    }

    RecordingObject orphan;
    {
        // Destroyed at the closing brace without the test taking it off the object's list, so the
        // orphan has to find out by itself that its only user is gone.
        CountingSurface gone;
        orphan.MarkUsed(&gone);
        EXPECT_EQ(orphan.GetFirstUser(), &gone);
    }
    EXPECT_FALSE(orphan.RequestUpload(16, 0.9f, false, nullptr, false));
    EXPECT_FALSE(orphan.RequestDownload(false, nullptr, false));
    EXPECT_EQ(orphan.uploads, 0);
    // A refused request leaves the priority alone too: 0.9 was asked for, the initial 0.5 remains.
    EXPECT_FLOAT_EQ(orphan.GetPriority(), 0.5f);
    EXPECT_EQ(orphan.GetFirstUser(), nullptr);
    EXPECT_TRUE(orphan.GetUsers().empty());
}

TEST_F(GLObjectFixture, ACopyStartsAfreshAndAnAssignmentUnloadsTheTarget)
{
    auto context = GLTest::TestContext::OnHiddenWindow();
    // Locals are destroyed in reverse order: the objects declared below go first, while this
    // context is still current for their display lists, then it is ended, and last the context
    // itself is deleted.
    GLTest::BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    CountingSurface window;
    RecordingObject original;
    original.MarkUsed(&window);
    original.BeginDisplayList("box", false);
    original.EndDisplayList();
    ASSERT_TRUE(original.RequestUpload(64, 0.9f, false, nullptr, false));

    RecordingObject copy(original);
    EXPECT_TRUE(copy.GetUsers().empty());
    EXPECT_FALSE(copy.HasDisplayList("box"));
    EXPECT_EQ(copy.GetTransferState(), 0);
    EXPECT_FLOAT_EQ(copy.GetPriority(), 0.5f);
    // RecordingObject passes 8 to its base when constructed by name; the copy's lock has the same
    // number of readers.
    EXPECT_EQ(copy.GetGLObjectLock().GetNumberOfReaders(), 8u);

    RecordingObject target;
    target.MarkUsed(&window);
    ASSERT_TRUE(target.RequestUpload(64, 0.9f, false, nullptr, false));
    // The target is uploaded at this point, so the assignment has to unload it before it falls
    // back to state 0 and priority 0.5.
    target = original;
    EXPECT_EQ(target.unloads, 1);
    EXPECT_EQ(target.GetTransferState(), 0);
    EXPECT_EQ(target.GetVRAMFootprint(), 0u);
    EXPECT_FLOAT_EQ(target.GetPriority(), 0.5f);
    EXPECT_TRUE(original.IsUploaded()) << "nothing is taken from the other object";
}

TEST_F(GLObjectFixture, DisplayListsAreReplacedByKeyAndDeletedByAnUnloadEvenWhenItIsQueued)
{
    auto context = GLTest::TestContext::OnHiddenWindow();
    GLTest::BegunContext begun(*context);
    ASSERT_TRUE(begun.IsBegun());
    RecordingObject object;
    object.BeginDisplayList("outline", false);
    object.EndDisplayList();
    // Read before the list is replaced, since the key gives the new name afterwards. The check on
    // the old name also needs the new list to have a different one.
    const GLuint first = object.GetDisplayListName("outline");
    ASSERT_TRUE(glIsList(first));
    object.BeginDisplayList("outline", true);
    object.EndDisplayList();
    EXPECT_FALSE(glIsList(first)) << "the first list under the key is deleted";
    EXPECT_TRUE(glIsList(object.GetDisplayListName("outline")));
    EXPECT_TRUE(object.HasDisplayList("outline"));
    EXPECT_TRUE(object.CallDisplayList("outline"));
    EXPECT_FALSE(object.CallDisplayList("missing"));

    object.BeginDisplayList("fill", false);
    object.EndDisplayList();
    const GLuint lists[2] = {object.GetDisplayListName("outline"), object.GetDisplayListName("fill")};
    // The first argument queues the unload. The display lists are already gone when the call
    // returns, so they are checked at once, by names fetched beforehand.
    EXPECT_TRUE(object.RequestUnload(true, nullptr, false));
    EXPECT_FALSE(object.HasDisplayList("outline"));
    EXPECT_FALSE(object.HasDisplayList("fill"));
    EXPECT_FALSE(glIsList(lists[0]));
    EXPECT_FALSE(glIsList(lists[1]));
    // The fence is queued behind the unload, so the count is certain only after this wait.
    GLObjectTest::WaitForObjectWorker();
    EXPECT_EQ(object.unloads, 1);
}

TEST_F(GLObjectFixture, ADeletionOnAThreadWithoutAContextRunsInTheSharedContext)
{
    auto context = GLTest::TestContext::OnHiddenWindow();
    RecordingObject object;
    GLuint list = 0;
    {
        GLTest::BegunContext begun(*context);
        ASSERT_TRUE(begun.IsBegun());
        object.BeginDisplayList("marks", false);
        object.EndDisplayList();
        list = object.GetDisplayListName("marks");
    }
    ASSERT_NE(list, 0u);
    UI::Tessarin_Internal_GLCommonContextSingleton* service = UI::GetGLCommonContextSingleton();
    const int64_t begins = service->begins;
    // A new thread has no current GL context, so the deletion has to begin the shared one, exactly
    // once. The join lets it finish before the counter is read.
    std::thread([&] { object.DeleteDisplayList("marks"); }).join();
    EXPECT_EQ(service->begins, begins + 1);
    EXPECT_FALSE(object.HasDisplayList("marks"));
    GLTest::BegunContext begun(*context);
    EXPECT_FALSE(glIsList(list)) << "deleted in the shared name space";
}

TEST(GLTextureBytes, EstimatesFromFormatAndTypeAndSaturatesInsteadOfWrapping)
{
    struct Case {
        int type;
        int format;
        uint32_t texels;
        int bytes;
    };
    // The expected values follow texels x bits per texel / bits of the type: 10 x 32 / 8 = 40 for
    // RGB12 with bytes, 16777216 x 8 / 16 = 8388608 for luminance with shorts. In the row with
    // 2^30 texels, 64 / 16 makes 2^32 bytes, which would wrap to 0 in 32 bits, so the int32
    // maximum is expected.
    const Case cases[] = {
        {GL_UNSIGNED_BYTE, GL_LUMINANCE8, 256u * 256u * 256u, 16777216},
        {GL_UNSIGNED_SHORT, GL_LUMINANCE8, 256u * 256u * 256u, 8388608},
        {GL_UNSIGNED_BYTE, GL_RGBA8, 10, 40},
        {GL_UNSIGNED_BYTE, GL_RGB12, 10, 40},
        {GL_FLOAT, GL_RGBA16, 8, 16},
        {GL_UNSIGNED_SHORT, GL_RGBA16, 1024u * 1024u * 1024u, std::numeric_limits<int32_t>::max()},
        {GL_UNSIGNED_BYTE, GL_RGBA16, 0xFFFFFFFFu, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GL::EstimateTextureBytes(c.type, c.format, c.texels), c.bytes) << c.format << " " << c.type;

    // RGB12 counts as 32 bits, not as 3 x 12 = 36, while RGB4 and RGBA12 are the plain products 12
    // and 48.
    EXPECT_EQ(GL::GetBitsPerTexel(GL_RGB12), 32);
    EXPECT_EQ(GL::GetBitsPerTexel(GL_LUMINANCE4_ALPHA4), 8);
    EXPECT_EQ(GL::GetBitsPerTexel(GL_RGB4), 12);
    EXPECT_EQ(GL::GetBitsPerTexel(GL_RGBA12), 48);
    // A packed type holds a whole texel in one value, so the size of that value counts: 5 + 6 + 5
    // = 16 bits.
    EXPECT_EQ(GL::GetBitsPerComponent(GL_UNSIGNED_SHORT_5_6_5_REV), 16);
    EXPECT_EQ(GL::GetBitsPerComponent(GL_UNSIGNED_INT_2_10_10_10_REV), 32);
    EXPECT_EQ(GL::GetBitsPerComponent(GL_BYTE), 8);
}

}  // namespace
