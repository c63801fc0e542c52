/*
 * Compiles and links a vertex and fragment shader pair for the GL window it is handed. SetSources
 * stores text and marks a stage dirty, without touching GL; Build later creates what the window
 * lacks, and Destroy releases it. Failures are traced rather than returned, so a caller learns of
 * them from the trace alone.
 */
#include "Corlune/Volume/RendererProgram.h"

#include "GL/ContextCapabilities.h"
#include "Tools/Trace.h"

namespace Tessarin::Corlune {

RendererProgram::RendererProgram(const char* name, std::atomic<bool>& noGLSLTraced)
    : m_name(name), m_noGLSLTraced(noGLSLTraced)
{
}

RendererProgram& RendererProgram::operator=(const RendererProgram& other)
{
    // Copies the sources only: the name, the trace flag and the GL objects stay this program's
    // own.
    if (this != &other)
        SetSources(other.m_vertexSource, other.m_fragmentSource);
    return *this;
}

void RendererProgram::SetSources(const std::string& vertex, const std::string& fragment)
{
    if (vertex != m_vertexSource) {
        m_vertexSource = vertex;
        m_vertex.SetDirty();
    }
    if (fragment != m_fragmentSource) {
        m_fragmentSource = fragment;
        m_fragment.SetDirty();
    }
}

void RendererProgram::Build(UI::IGL* window)
{
    if (!GL::HasShadingLanguage100()) {
        // exchange returns the old value, so of all programs sharing the flag only the first one
        // traces, even when several threads build at once.
        if (!m_noGLSLTraced.exchange(true))
            Tools::Trace("%s (GLEW_ARB_shading_language_100)---------------------:\r\nGLSL shading language minimum "
                         "version of 100 not supported\r\n\r\n",
                         m_name);
        return;
    }
    const bool vertexCompiled = m_vertex.IsCompiled(window);
    const bool fragmentCompiled = m_fragment.IsCompiled(window);
    // A stage that had to be compiled again also forces a new link, even if the program object
    // exists.
    if (vertexCompiled && fragmentCompiled && m_program.GetID(window) != 0)
        return;
    std::string log;
    if (!vertexCompiled && !m_vertex.Create(window, m_vertexSource, log))
        TraceFailure("vertex shader", log);
    if (!fragmentCompiled && !m_fragment.Create(window, m_fragmentSource, log))
        TraceFailure("fragment shader", log);
    if (!m_program.Create(window, log))
        TraceFailure("shader program", log);
    m_program.Attach(window, &m_vertex);
    m_program.Attach(window, &m_fragment);
    m_program.Link(window);
    // The link status, not the validation status: validation judges the current GL state (two samplers of
    // different kinds on one unit fail it), which a build does not set.
    GLint linked = 0;
    if (!m_program.GetParameter(window, GL_LINK_STATUS, &linked) || linked == 0) {
        m_program.GetProgramLog(window, log);
        TraceFailure("shader program link error", log);
    }
}

void RendererProgram::Destroy(UI::IGL* window)
{
    // The program goes first, because GL puts off deleting a shader while it is still attached to
    // a program.
    m_program.Destroy(window);
    m_vertex.Destroy(window);
    m_fragment.Destroy(window);
}

void RendererProgram::TraceFailure(const char* step, const std::string& log) const
{
    Tools::Trace("%s (%s)---------------------:\r\n%s\r\n\r\n", m_name, step, log.c_str());
}

}  // namespace Tessarin::Corlune
