#include "OffscreenGL.h"

#include "Corlune/ITransparentRenderingPass.h"
#include "Corlune/RenderingCompanion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Tessarin;

namespace {

// What one call of the pass saw: the item, the modelview translation and whether lighting was on.
struct Seen {
    int index;
    float shift;
    bool lighting;
    bool operator==(const Seen&) const = default;
};

class RecordingPass : public Corlune::ITransparentRenderingPass {
public:
    void RenderTransparent(UI::IGLWindow*, int index, GL::ViewingState* viewing) override
    {
        GLdouble modelview[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_EQ(viewing->GetModelviewArray()[14], modelview[14]);
        seen.push_back({index, float(modelview[14]), glIsEnabled(GL_LIGHTING) == GL_TRUE});
        // A pass may leave anything behind; the next token loads its own state.
        glLoadIdentity();
        glEnable(GL_LIGHTING);
    }
    std::vector<Seen> seen;
};

class TransparentPass : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Context().MakeCurrent());
        glViewport(0, 0, 16, 16);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static GLTest::OffscreenContext& Context()
    {
        static GLTest::OffscreenContext* context = new GLTest::OffscreenContext(16, 16);
        return *context;
    }

    // A token at the given distance from the eye (which sits at z = 10), made under a modelview shifted by
    // shift along z and with lighting on or off.
    Corlune::TransparentToken Token(Corlune::ITransparentRenderingPass* pass, int index, float distance, float shift,
                                    bool lighting)
    {
        glPushMatrix();
        glTranslatef(0, 0, shift);
        lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        Corlune::TransparentToken token;
        token.pass = pass;
        token.index = index;
        token.viewing.Update();
        token.state.Capture(GL::StateSnapshot::All);
        // The eye in the token's model coordinates is at z = 10 - shift.
        token.anchor = Tools::Point3D<float>(0, 0, 10 - shift - distance);
        glPopMatrix();
        glDisable(GL_LIGHTING);
        return token;
    }
};

}  // namespace

TEST_F(TransparentPass, TokensAreDrawnFarthestFirstEachInItsOwnState)
{
    RecordingPass pass;
    Corlune::TransparentTokens tokens;
    tokens.AddToken(Token(&pass, 5, 5, 0.5f, true));
    tokens.AddToken(Token(&pass, 1, 1, -0.25f, false));
    tokens.AddToken(Token(nullptr, 7, 9, 0, true));
    tokens.AddToken(Token(&pass, 3, 3, 0.75f, true));
    EXPECT_FLOAT_EQ(Corlune::TransparentTokens::ComputeDepth(tokens.GetTokens()[0]), 5);

    glTranslatef(0.125f, 0, 0);
    GLdouble before[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);
    tokens.RenderTokens(nullptr);
    EXPECT_EQ(pass.seen, (std::vector<Seen>{{5, 0.5f, true}, {3, 0.75f, true}, {1, -0.25f, false}}));
    GLdouble after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(after[k], before[k]) << k;
    tokens.FreeMemory();
    EXPECT_TRUE(tokens.GetTokens().empty());
}

TEST_F(TransparentPass, OnlyTheOutermostEndOfAFrameDrawsAndDropsTheTokens)
{
    RecordingPass pass;
    Corlune::RenderingCompanion companion;
    companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
    companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
    companion.AddToken(Token(&pass, 2, 2, 0, false));
    companion.EndRendering(nullptr);
    EXPECT_TRUE(pass.seen.empty());
    EXPECT_EQ(companion.GetTokens().size(), 1u);
    EXPECT_EQ(companion.GetFrameStack().size(), 3u);
    companion.EndRendering(nullptr);
    EXPECT_EQ(pass.seen, (std::vector<Seen>{{2, 0, false}}));
    EXPECT_TRUE(companion.GetTokens().empty());

    companion.AddToken(Token(&pass, 4, 4, 0, false));
    companion.FreeMemory();
    EXPECT_TRUE(companion.GetTokens().empty());
}

namespace {

// A companion that tells, instead of drawing them, which of its labels the transparent pass reached.
class LabelRecorder : public Corlune::RenderingCompanion {
public:
    void RenderTransparent(UI::IGLWindow*, int index, GL::ViewingState*) override
    {
        const Corlune::TextToken* label = FindLabel(index);
        seen.push_back(label != nullptr ? label->text : "?");
    }
    std::vector<std::string> seen;
};

// A mesh-like pass that writes into the same list.
class NamedPass : public Corlune::ITransparentRenderingPass {
public:
    explicit NamedPass(std::vector<std::string>& list) : m_list(list) {}
    void RenderTransparent(UI::IGLWindow*, int index, GL::ViewingState*) override
    {
        m_list.push_back("mesh " + std::to_string(index));
    }

private:
    std::vector<std::string>& m_list;
};

// A label at the given distance from the eye (at z = 10 under the fixture's view).
Corlune::TextToken LabelAt(const std::string& text, float distance)
{
    Corlune::TextToken label;
    label.text = text;
    label.anchor = Tools::Point3D<float>(0, 0, 10 - distance);
    return label;
}

}  // namespace

TEST_F(TransparentPass, OwnTokensLastDrawsTheLabelsAfterEveryOtherToken)
{
    for (bool ownLast : {false, true}) {
        SCOPED_TRACE(ownLast ? "own tokens last" : "by depth");
        LabelRecorder companion;
        NamedPass mesh(companion.seen);
        companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, ownLast);
        companion.AddToken(Token(&mesh, 5, 5, 0, false));
        companion.AddTransparentItem(LabelAt("label", 3));
        companion.AddToken(Token(nullptr, 9, 9, 0, false));
        companion.AddToken(Token(&mesh, 1, 1, 0, false));
        GLdouble before[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, before);
        companion.EndRendering(nullptr);
        const std::vector<std::string> expected =
            ownLast ? std::vector<std::string>{"mesh 5", "mesh 1", "label"}
                    : std::vector<std::string>{"mesh 5", "label", "mesh 1"};
        EXPECT_EQ(companion.seen, expected);
        GLdouble after[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, after);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(after[k], before[k]) << k;
    }
}

TEST_F(TransparentPass, ALabelHandedOverBeforeANestedScopeIsDrawnWithItsOwnText)
{
    LabelRecorder companion;
    companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
    companion.AddTransparentItem(LabelAt("outer", 4));
    companion.BeginRendering(nullptr, nullptr, 1, 1, {}, 1, 1, false);
    companion.AddTransparentItem(LabelAt("inner", 2));
    companion.EndRendering(nullptr);
    const Corlune::TransparentToken& first = companion.GetTokens()[0];
    EXPECT_EQ(first.pass, static_cast<Corlune::ITransparentRenderingPass*>(&companion));
    EXPECT_EQ(first.anchor.z, 6.0f);
    EXPECT_EQ(first.state.GetFlags(), GL::StateSnapshot::All);
    companion.EndRendering(nullptr);
    EXPECT_EQ(companion.seen, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(companion.FindLabel(2), nullptr);
    EXPECT_EQ(companion.FindLabel(-1), nullptr);
    companion.FreeMemory();
    EXPECT_EQ(companion.FindLabel(0), nullptr) << "labels live until the next frame";
}

namespace {

using Vec = Tools::Vector3D<float>;

// The current modelview applied to a direction.
Vec EyeDirection(const Vec& local)
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return Vec(float(m[0] * local.x + m[4] * local.y + m[8] * local.z),
               float(m[1] * local.x + m[5] * local.y + m[9] * local.z),
               float(m[2] * local.x + m[6] * local.y + m[10] * local.z));
}

bool IsFinite()
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return std::all_of(m, m + 16, [](GLdouble v) { return std::isfinite(v); });
}

}  // namespace

// The text's x axis must run along the reading direction and read rightwards on screen, its y axis (text lines go
// down) downwards on screen; the view looks down -z with y up, as the fixture sets it.
TEST_F(TransparentPass, TextAlongADirectionFacesTheViewerAndReadsLeftToRight)
{
    struct Case {
        int mode;
        Vec direction;
        // The screen direction the text should run along (up to its sign), 0 for the view's horizontal.
        Vec along;
    };
    const Case cases[] = {{3, Vec(1, 1, 0), Vec(1, 1, 0)},   {7, Vec(0, 1, 0), Vec(0, 1, 0)},
                          {3, Vec(-1, 0.5f, 0), Vec(-1, 0.5f, 0)}, {3, Vec(1, 0, 0), Vec(1, 0, 0)},
                          {3, Vec(-2, 0, 0), Vec(1, 0, 0)},   {4, Vec(), Vec(1, 0, 0)},
                          {5, Vec(), Vec(0, 1, 0)},           {3, Vec(0, -2, 0), Vec(0, 1, 0)},
                          {3, Vec(0.5f, -1, 0), Vec(0.5f, -1, 0)},           {6, Vec(), Vec(1, -1, 0)},
                          // Running into the view as well: the text reads along what is seen of the direction.
                          {3, Vec(0.04f, 0.45f, 0.89f), Vec(0.04f, 0.45f, 0)}, {3, Vec(0, 1, 1), Vec(0, 1, 0)},
                          {3, Vec(1, 0.5f, -2), Vec(1, 0.5f, 0)},  {7, Vec(-1, -1, 3), Vec(-1, -1, 0)},
                          // Straight along the line of sight: along the view's horizontal.
                          {3, Vec(0, 0, 1), Vec(1, 0, 0)},         {3, Vec(0, 0, -2), Vec(1, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " direction " << c.direction.x << ", "
                                        << c.direction.y << ", " << c.direction.z);
        glLoadIdentity();
        GL::ViewingState view;
        view.Update();
        Corlune::RenderingCompanion::OrientTextPlane(view, c.mode, c.direction);
        ASSERT_TRUE(IsFinite());
        const Vec x = EyeDirection(Vec(1, 0, 0));
        const Vec y = EyeDirection(Vec(0, 1, 0));
        Vec along = c.along;
        along.Normalize();
        EXPECT_NEAR(std::abs(x.Dot(along)), 1.0f, 1e-4f) << "along the direction";
        EXPECT_NEAR(x.z, 0.0f, 1e-4f) << "in the view plane";
        EXPECT_NEAR(y.z, 0.0f, 1e-4f) << "facing the viewer";
        if (std::abs(along.y) < 0.99f) {
            EXPECT_GT(x.x, 0.0f) << "reads rightwards";
        }
        EXPECT_LT(Tools::Cross(x, y).z, 0.0f) << "not mirrored: x right and y down";
    }
}

TEST_F(TransparentPass, ModesWithoutATurnLeaveTheMatrixAlone)
{
    struct Case {
        int mode;
        Vec direction;
    };
    const Case cases[] = {{8, Vec(1, 1, 0)}, {-1, Vec(1, 1, 0)}, {3, Vec()}, {7, Vec()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        GLdouble before[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, before);
        GL::ViewingState view;
        view.Update();
        EXPECT_FALSE(Corlune::RenderingCompanion::OrientTextPlane(view, c.mode, c.direction));
        GLdouble after[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, after);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(after[k], before[k]) << k;
    }
}

// In a view with y down (the 2-D views and overlays) the text plane of mode 0 is turned only to stay readable.
TEST_F(TransparentPass, TextInTheViewPlaneIsTurnedOnlyWhenItWouldReadMirrored)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 16, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // Unturned, upside down, and from behind along y and along x.
    const Vec turns[] = {Vec(), Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0)};
    for (const Vec& axis : turns) {
        SCOPED_TRACE(testing::Message() << "about " << axis.x << ", " << axis.y << ", " << axis.z);
        glLoadIdentity();
        if (axis.LengthSquared() > 0)
            glRotatef(180, axis.x, axis.y, axis.z);
        GL::ViewingState view;
        view.Update();
        EXPECT_FALSE(Corlune::RenderingCompanion::OrientTextPlane(view, 0, Vec()));
        EXPECT_NEAR(EyeDirection(Vec(1, 0, 0)).x, 1.0f, 1e-5f) << "reads rightwards";
        EXPECT_NEAR(EyeDirection(Vec(0, 1, 0)).y, 1.0f, 1e-5f) << "lines go down";
    }
}

TEST_F(TransparentPass, TextTurnedToBeReadFromTheOtherSideMirrorsItsHorizontalAlignment)
{
    // The view's horizontal runs to the left in this view: mode 4 reads along it from the other side.
    GL::ViewingState view;
    view.Update();
    EXPECT_TRUE(Corlune::RenderingCompanion::OrientTextPlane(view, 4, Vec()));
    using Corlune::FontFormat;
    struct Case {
        int32_t in, out;
    };
    const Case cases[] = {{FontFormat::kLeft | FontFormat::kTop, FontFormat::kRight | FontFormat::kTop},
                          {FontFormat::kRight | FontFormat::kBottom, FontFormat::kLeft | FontFormat::kBottom},
                          {FontFormat::kCentre | FontFormat::kMiddle, FontFormat::kCentre | FontFormat::kMiddle},
                          {FontFormat::kTop, FontFormat::kTop}};
    for (const Case& c : cases)
        EXPECT_EQ(Corlune::RenderingCompanion::MirrorHorizontalAlignment(c.in), c.out) << c.in;
}
