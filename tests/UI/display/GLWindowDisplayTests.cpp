/*
 * Checks that what a GL child window renders reaches the X server at its own place and nowhere
 * else, by reading the parent window back and comparing pixels. Rendering and reading are not in
 * step, so the picture is taken again until the child's area is wholly red. The GLEW header comes
 * first because it must precede other GL headers.
 */
#include <GL/glew.h>

#include "GLUI/IGL/IGL2D.h"
#include "WindowFixture.h"
#include "X11Support.h"
#include "XwdImage.h"

using namespace PlatformDisplayTest;

namespace {

// A GL2D child that clears itself to red.
class RedGL2D : public Tessarin::UI::GL2D {
public:
    // Destroys the window while the object is still a RedGL2D; in the base destructor OnRender
    // would no longer reach this override.
    ~RedGL2D() override { Destroy(); }
    void OnRender() override
    {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

}  // namespace

using X11GLWindows = XServerFixture;

TEST_F(X11GLWindows, AGL2DChildClearedToRedIsRedOnTheServerAtItsPlaceOnly)
{
    UITest::ColourWindow top;
    ASSERT_TRUE(UITest::MakeTopLevel(top, "Lumivane GL window", RECT{40, 60, 280, 220}));
    top.m_colourImp->colour = RGB(240, 240, 240);
    RedGL2D child;
    ASSERT_TRUE(child.CreateWindowImp(nullptr, &top, 0));
    child.SetPosition(Tessarin::Tools::Box2D<int>(30, 20, 100, 60));
    child.Show(true);
    Window shown = WaitForWindow("Lumivane GL window");
    ASSERT_NE(shown, 0u);
    XwdImage onScreen;
    // Stays -1 until a picture of the right size has been read, which separates a failed read from
    // wrong pixels.
    int differing = -1;
    PumpUntil([&] {
        if (!XwdImage::Take(shown, onScreen) || onScreen.width != 240 || onScreen.height != 160)
            return false;
        differing = 0;
        // The box is place and size, so the child covers x 30 to 129 and y 20 to 79.
        for (int y = 20; y < 80; ++y)
            for (int x = 30; x < 130; ++x)
                differing += onScreen.At(x, y) != RGB(255, 0, 0);
        return differing == 0;
    });
    ASSERT_GE(differing, 0) << "xwd could not read the window";
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(onScreen.At(10, 10), RGB(240, 240, 240));
    // Just outside the edges: 29 is the last column left of the child, 130 the first to its right,
    // and row 80 below the first beneath it.
    EXPECT_EQ(onScreen.At(29, 50), RGB(240, 240, 240));
    EXPECT_EQ(onScreen.At(130, 50), RGB(240, 240, 240));
    EXPECT_EQ(onScreen.At(80, 80), RGB(240, 240, 240));
}
