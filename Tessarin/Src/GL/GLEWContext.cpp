/*
 * Copies the current context's capabilities into a record, then lets an optional hook adjust it.
 */
#include "GL/GLEWContext.h"

#include <mutex>

namespace Tessarin::UI {

namespace {

std::mutex g_adjustmentMutex;
GLEWContextAdjustment g_adjustment;

}  // namespace

bool InitializeGLEWContext(GLEWContext& record)
{
    const Platform::GLCapabilities* current = Platform::GetCurrentGLCapabilities();
    if (current == nullptr)
        return false;
    static_cast<Platform::GLCapabilities&>(record) = *current;
    std::lock_guard<std::mutex> lock(g_adjustmentMutex);
    // The hook runs under the lock, so it must not call SetGLEWContextAdjustment itself:
    // std::mutex is not recursive.
    if (g_adjustment)
        g_adjustment(record);
    return true;
}

void SetGLEWContextAdjustment(GLEWContextAdjustment adjustment)
{
    std::lock_guard<std::mutex> lock(g_adjustmentMutex);
    g_adjustment = std::move(adjustment);
}

}  // namespace Tessarin::UI
