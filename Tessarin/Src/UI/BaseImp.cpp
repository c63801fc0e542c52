#include "UI/BaseImp.h"

namespace Tessarin::UI {

namespace {

thread_local int t_optimizeResizeDepth = 0;

}  // namespace

void BaseImp::PushOptimizeResizeForThread()
{
    ++t_optimizeResizeDepth;
}

void BaseImp::PopOptimizeResizeForThread()
{
    // A pop without its push changes nothing.
    if (t_optimizeResizeDepth > 0)
        --t_optimizeResizeDepth;
}

int BaseImp::GetOptimizeResizeDepthForThread()
{
    return t_optimizeResizeDepth;
}

}  // namespace Tessarin::UI
