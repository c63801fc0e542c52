// The reset commands of the slice views, run on the main workflow laid out in its own window.
#include "MainWorkflowHost.h"

#include "Platform/Testing.h"
#include "UI/Dialog.h"
#include "GLUI/IGL/IGLWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

// A namespace of its own: the program's sources are compiled together.
namespace SliceResetTest {

using Matrix = std::array<double, 16>;

class ResetHost : public LumivaneTest::MainWorkflowHost {
public:
    bool BuildLayout(Tessarin::UI::IWindow* window) override { return main.UpdateLayout(window); }
};

class SliceViewReset : public LumivaneTest::MainWorkflowSettings {
protected:
    void SetUp() override
    {
        LumivaneTest::MainWorkflowSettings::SetUp();
        host = std::make_unique<ResetHost>();
        ASSERT_TRUE(m_window.ShowModeless(host.get(), "Main screen", nullptr, Tessarin::UI::IWindow::Point(1280, 800),
                                          Tessarin::UI::IWindow::Point(0, 0)));
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        m_window.Destroy();
        host.reset();
        Platform::Testing::RunUntilIdle();
        LumivaneTest::MainWorkflowSettings::TearDown();
    }
    // The 3-D view, then the XY, XZ and ZY views.
    Tessarin::UI::IGLWindow& View(int index)
    {
        return *dynamic_cast<Tessarin::UI::IGLWindow*>(host->main.GetViews()[size_t(index)]);
    }
    Matrix ModelView(int index)
    {
        Matrix m{};
        EXPECT_TRUE(View(index).BeginWindowContext());
        glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
        View(index).EndWindowContext();
        return m;
    }
    // What a user's pan and zoom do: a scale and a shift in eye space on top of the view's own camera.
    void PanAndZoom(int index)
    {
        ASSERT_TRUE(View(index).BeginWindowContext());
        GLint mode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_MODELVIEW);
        Matrix current{};
        glGetDoublev(GL_MODELVIEW_MATRIX, current.data());
        glLoadIdentity();
        glTranslated(0.25, 0.0, 0.0);
        glScaled(3.0, 3.0, 3.0);
        glMultMatrixd(current.data());
        glMatrixMode(GLenum(mode));
        View(index).EndWindowContext();
    }
    static bool Same(const Matrix& a, const Matrix& b)
    {
        for (size_t i = 0; i < 16; ++i)
            if (std::abs(a[i] - b[i]) > 1e-9)
                return false;
        return true;
    }

    std::unique_ptr<ResetHost> host;
    Tessarin::UI::Dialog m_window;
};

TEST_F(SliceViewReset, EachResetDropsThePanAndZoomOfItsOwnSliceViewOnly)
{
    const Tessarin::Type::CommandID commands[3] = {Command_MainWorkflow::ResetXYView(),
                                                   Command_MainWorkflow::ResetXZView(),
                                                   Command_MainWorkflow::ResetZYView()};
    // The coronal reset first, as a user would ask for it; then the other two.
    for (int plane : {1, 0, 2}) {
        SCOPED_TRACE(plane);
        std::array<Matrix, 4> own, panned;
        for (int view = 0; view < 4; ++view) {
            own[size_t(view)] = ModelView(view);
            PanAndZoom(view);
            panned[size_t(view)] = ModelView(view);
            ASSERT_FALSE(Same(own[size_t(view)], panned[size_t(view)])) << view;
        }
        EXPECT_TRUE(host->main.ResetSliceView(commands[plane]));
        for (int view = 0; view < 4; ++view)
            EXPECT_TRUE(Same(ModelView(view), view == plane + 1 ? own[size_t(view)] : panned[size_t(view)])) << view;
        // The next round starts from a camera of its own in every view.
        for (int view = 0; view < 4; ++view)
            View(view).ResetContext(false);
    }

    const Matrix before = ModelView(2);
    PanAndZoom(2);
    const Matrix panned = ModelView(2);
    EXPECT_FALSE(host->main.ResetSliceView(Command_MainWorkflow::Reset3DView()));
    EXPECT_FALSE(host->main.ResetSliceView(Command_MainWorkflow::ButtonXZ()));
    EXPECT_TRUE(Same(ModelView(2), panned)) << "other commands leave the views alone";
    EXPECT_FALSE(Same(before, panned));
}

}  // namespace SliceResetTest
