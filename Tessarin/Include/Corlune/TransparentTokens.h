#pragma once

#include "Corlune/TransparentToken.h"

#include <vector>

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Corlune {

// The queue of a frame's transparent tokens, drawn farthest first.
class TransparentTokens {
public:
    TransparentTokens() = default;
    TransparentTokens(const TransparentTokens&) = default;
    TransparentTokens& operator=(const TransparentTokens&) = default;
    virtual ~TransparentTokens() = default;

    virtual void AddToken(const TransparentToken& token);
    // Needs the window's context current. Each token is drawn with its own matrices and GL state; afterwards the
    // matrices are those of before the call.
    virtual void RenderTokens(UI::IGLWindow* window);
    virtual void FreeMemory();

    const std::vector<TransparentToken>& GetTokens() const { return m_tokens; }

    // The distance from the anchor to the origin of the token's view frame (the viewport centre on the near plane).
    static float ComputeDepth(const TransparentToken& token);

protected:
    // Sets every token's depth and sorts them nearest first.
    void SortTokens();
    // Loads the token's matrices and GL state and calls its pass; a token without a pass is skipped.
    static void RenderToken(UI::IGLWindow* window, TransparentToken& token);

    std::vector<TransparentToken> m_tokens;
};

}  // namespace Tessarin::Corlune
