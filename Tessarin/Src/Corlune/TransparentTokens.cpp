/*
 * Collects transparent pieces of a scene and draws them from the farthest to the nearest, so that
 * blending lays nearer ones over those behind. Each RenderTokens call works the depths out anew,
 * sorts, and draws the tokens that have a pass, each with its own viewing and state. The tokens
 * stay in the list until FreeMemory.
 */
#include "Corlune/TransparentTokens.h"

#include "Corlune/ITransparentRenderingPass.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Corlune {

void TransparentTokens::AddToken(const TransparentToken& token)
{
    m_tokens.push_back(token);
}

void TransparentTokens::FreeMemory()
{
    m_tokens.clear();
}

float TransparentTokens::ComputeDepth(const TransparentToken& token)
{
    const Tools::Point3D<float>& eye = token.viewing.GetViewFrame().origin;
    const float dx = token.anchor.x - eye.x;
    const float dy = token.anchor.y - eye.y;
    const float dz = token.anchor.z - eye.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void TransparentTokens::SortTokens()
{
    for (TransparentToken& token : m_tokens)
        token.depth = ComputeDepth(token);
    std::sort(m_tokens.begin(), m_tokens.end(),
              [](const TransparentToken& a, const TransparentToken& b) { return a.depth < b.depth; });
}

void TransparentTokens::RenderToken(UI::IGLWindow* window, TransparentToken& token)
{
    if (token.pass == nullptr)
        return;
    token.viewing.Apply();
    token.state.Apply();
    token.pass->RenderTransparent(window, token.index, &token.viewing);
}

void TransparentTokens::RenderTokens(UI::IGLWindow* window)
{
    SortTokens();
    GL::ViewingMatrices before;
    before.Update();
    // The sort is ascending, so walking backwards starts with the farthest: depths 2, 9 and 5 are
    // drawn as 9, 5, 2.
    for (auto token = m_tokens.rbegin(); token != m_tokens.rend(); ++token)
        RenderToken(window, *token);
    before.Apply();
}

}  // namespace Tessarin::Corlune
