#pragma once

#include "Corlune/TextToken.h"
#include "GL/StateSnapshot.h"
#include "GL/ViewingState.h"
#include "Tools/ProtectWithMutex.h"

#include <vector>

namespace Tessarin::Corlune {

// The per-window collector of what a frame hands over to be drawn later. So far it keeps the text labels of the
// frame, each with the viewing state and GL state of the moment it was handed over.
class RenderingCompanion {
public:
    struct TransparentItem {
        TextToken label;
        GL::ViewingState viewing;
        GL::StateSnapshot state;
    };

    RenderingCompanion() = default;
    RenderingCompanion(const RenderingCompanion&) = delete;
    RenderingCompanion& operator=(const RenderingCompanion&) = delete;
    virtual ~RenderingCompanion() = default;

    // Needs the GL context the label is drawn for current: the matrices and state are read from it.
    void AddTransparentItem(const TextToken& label);
    std::vector<TransparentItem> GetTransparentItems();
    // Drops the items of the last frame.
    void FreeMemory();

private:
    Tools::ProtectWithMutex<std::vector<TransparentItem>> m_items;
};

}  // namespace Tessarin::Corlune
