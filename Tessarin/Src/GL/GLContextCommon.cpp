#include "GL/GLContextCommon.h"

namespace Tessarin::UI {

bool GLContextCommon::BeginContextOf(GLContextCommon* context)
{
    return context != nullptr && context->BeginContext();
}

bool GLContextCommon::EndContextOf(GLContextCommon* context)
{
    return context != nullptr && context->EndContext();
}

}  // namespace Tessarin::UI
