/*
 * Asks for the pending OpenGL error and, if there is one, traces its name between two lines of
 * stars. The query is a replaceable function, so the check can run without a driver.
 */
#include <GL/glew.h>

#include "GL/CheckOpenGLError.h"

#include "Tools/Trace.h"

#include <atomic>
#include <string>

namespace Tessarin::GL {

namespace {

unsigned int QueryDriver()
{
    return glGetError();
}

std::atomic<GLErrorQuery> g_errorQuery{QueryDriver};

}  // namespace

GLErrorQuery SetGLErrorQuery(GLErrorQuery query)
{
    // Null puts the driver's query back, so the stored pointer is never null and can be called
    // untested. The previous query is returned for restoring later.
    return g_errorQuery.exchange(query != nullptr ? query : QueryDriver);
}

const char* GetOpenGLErrorName(unsigned int code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "<Unknown>";
    }
}

bool CheckOpenGLError()
{
    // Takes one error per call; glGetError clears the flag it reports.
    GLenum code = g_errorQuery.load()();
    if (code == GL_NO_ERROR)
        return true;
    static const std::string stars = std::string(75, '*') + "\n";
    Tools::Trace("%s", stars.c_str());
    Tools::Trace("* GL::CheckOpenGLError(): OpenGL's glGetError() returned an error '%s'\n", GetOpenGLErrorName(code));
    Tools::Trace("%s", stars.c_str());
    return false;
}

}  // namespace Tessarin::GL
