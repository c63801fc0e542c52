/*
 * Answers version questions from the capability record of the calling thread's current context.
 */
#include "GL/ContextCapabilities.h"

#include "GL/ThreadToContextMapping.h"

namespace Tessarin::GL {

namespace {

// The flag is a template argument, so each query below names just its member. Without a current
// record the answer is false, which means unknown as well as unsupported.
template <bool Platform::GLCapabilities::*Flag>
bool CurrentRecordHas()
{
    const UI::GLEWContext* record = UI::ThreadToContextMapping::Peek();
    return record != nullptr && record->*Flag;
}

}  // namespace

bool HasOpenGL11()
{
    return CurrentRecordHas<&Platform::GLCapabilities::version_1_1>();
}

bool HasOpenGL12()
{
    return CurrentRecordHas<&Platform::GLCapabilities::version_1_2>();
}

bool HasOpenGL13()
{
    return CurrentRecordHas<&Platform::GLCapabilities::version_1_3>();
}

bool HasOpenGL20()
{
    return CurrentRecordHas<&Platform::GLCapabilities::version_2_0>();
}

bool HasShadingLanguage100()
{
    return CurrentRecordHas<&Platform::GLCapabilities::shadingLanguage100>();
}

}  // namespace Tessarin::GL
