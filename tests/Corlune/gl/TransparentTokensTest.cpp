#include "OffscreenGL.h"

#include "Corlune/ITransparentRenderingPass.h"
#include "Corlune/RenderingCompanion.h"

#include <gtest/gtest.h>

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
    companion.BeginRendering({});
    companion.BeginRendering({});
    companion.AddToken(Token(&pass, 2, 2, 0, false));
    companion.EndRendering(nullptr);
    EXPECT_TRUE(pass.seen.empty());
    EXPECT_EQ(companion.GetTokens().size(), 1u);
    companion.EndRendering(nullptr);
    EXPECT_EQ(pass.seen, (std::vector<Seen>{{2, 0, false}}));
    EXPECT_TRUE(companion.GetTokens().empty());

    companion.AddToken(Token(&pass, 4, 4, 0, false));
    companion.FreeMemory();
    EXPECT_TRUE(companion.GetTokens().empty());
}
