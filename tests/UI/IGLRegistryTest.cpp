/*
 * Checks that IsValidIGLPointer recognises an address while a surface lives there, and checks some
 * defaults of a surface. Construction, by copy too, lists the surface's address, and destruction
 * takes it out again. The tests also ask about null, an int and destroyed surfaces, so the lookup
 * has to work from the address alone, without reading through the pointer. Surfaces may be made
 * and destroyed on several threads while others look them up.
 */
#include "TestSurface.h"

#include "GL/BridgeToWin32/PixelFormatSettings.h"
#include "GLUI/IGL/IGL.h"
#include "GLUI/IGL/Tessarin_Internal_GLTracking.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Tessarin::Tools::Box3D;
using Tessarin::UI::IsValidIGLPointer;
using UITest::TestSurface;

namespace {

// Records what the registry answered for the surface while the derived part was being built and torn down.
class WatchedSurface : public TestSurface {
public:
    WatchedSurface(bool& validInConstructor, bool& validInDestructor) : m_validInDestructor(validInDestructor)
    {
        // The base constructors have finished when this body runs, so a true answer shows that one
        // of them made the entry.
        validInConstructor = IsValidIGLPointer(this);
    }
    ~WatchedSurface() override { m_validInDestructor = IsValidIGLPointer(this); }

private:
    // Refers to a local of the test, because the object is gone by the time the answer is read.
    // That local must outlive the surface.
    bool& m_validInDestructor;
};

}  // namespace

TEST(IGLRegistry, KnowsOnlyLiveSurfaces)
{
    EXPECT_FALSE(IsValidIGLPointer(nullptr));
    int notASurface = 0;
    EXPECT_FALSE(IsValidIGLPointer(&notASurface));

    bool inConstructor = false;
    bool inDestructor = false;
    auto surface = std::make_unique<WatchedSurface>(inConstructor, inDestructor);
    // Taken before the reset, after which get() would give null and the last check would prove
    // nothing.
    const void* address = surface.get();
    EXPECT_TRUE(inConstructor) << "listed from the end of the base constructor on";
    EXPECT_TRUE(IsValidIGLPointer(address));
    EXPECT_FALSE(IsValidIGLPointer(&notASurface));

    surface.reset();
    EXPECT_TRUE(inDestructor) << "derived destructors run while the surface is still listed";
    EXPECT_FALSE(IsValidIGLPointer(address));
}

TEST(IGLRegistry, ACopyHasItsOwnEntryAndOutlivesTheOriginal)
{
    auto first = std::make_unique<TestSurface>();
    const void* firstAddress = first.get();
    // The copy has to list its own address; the original's entry goes with the original.
    TestSurface copy(*first);
    EXPECT_TRUE(IsValidIGLPointer(&copy));
    EXPECT_TRUE(IsValidIGLPointer(firstAddress));

    first.reset();
    EXPECT_FALSE(IsValidIGLPointer(firstAddress));
    EXPECT_TRUE(IsValidIGLPointer(&copy));

    // Assigning one surface to another leaves both entries alone.
    TestSurface other;
    other = copy;
    EXPECT_TRUE(IsValidIGLPointer(&other));
    EXPECT_TRUE(IsValidIGLPointer(&copy));
}

TEST(IGLRegistry, LookupsRunWhileOtherThreadsMakeAndDestroySurfaces)
{
    // Filled before the threads start and left unchanged while they run, so the readers can walk
    // it without a lock.
    std::vector<std::unique_ptr<TestSurface>> lasting;
    for (int i = 0; i < 8; ++i)
        lasting.push_back(std::make_unique<TestSurface>());

    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            int stranger = 0;
            while (!stop.load()) {
                for (const auto& surface : lasting) {
                    if (!IsValidIGLPointer(surface.get()))
                        ++misses;
                }
                if (IsValidIGLPointer(&stranger))
                    ++misses;
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&] {
            // Each round adds and removes two entries, so two writers make 2 * 2000 * 2 = 8000 of
            // each while the readers look up.
            for (int i = 0; i < 2000; ++i) {
                auto made = std::make_unique<TestSurface>();
                if (!IsValidIGLPointer(made.get()))
                    ++misses;
                TestSurface copy(*made);
                made.reset();
                if (!IsValidIGLPointer(&copy))
                    ++misses;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // The writers are joined first, so the readers look up during all their work. The readers loop
    // until this flag is set; joining them before would wait forever.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(misses.load(), 0);
}

TEST(IGLDefaults, SceneScalePickRadiusAndPixelFormat)
{
    TestSurface surface(Box3D<float>().Set(5.0f, -3.0f, 7.0f, 100.0f, 200.0f, 300.0f));
    EXPECT_FLOAT_EQ(surface.GetSceneScale(), 0.2f);
    EXPECT_EQ(surface.GetPickRadius(), 5);

    Tessarin::UI::PixelFormatSettings settings;
    settings.depthBits = 16;
    settings.kind = Tessarin::UI::PixelFormatSettings::PBuffer;
    // The values set beforehand come back unchanged: the surface adds no wishes of its own to the
    // pixel format.
    surface.AdjustPixelFormat(settings);
    EXPECT_EQ(settings.depthBits, 16);
    EXPECT_EQ(settings.kind, Tessarin::UI::PixelFormatSettings::PBuffer);
}
