#pragma once

#include "GL/Shader.h"
#include "GL/ShaderProgram.h"

#include <atomic>
#include <string>

namespace Tessarin::Corlune {

// The GLSL program of one pass of a renderer: its vertex and fragment texts, their shaders and the program, built
// lazily per GL window. A text that changes marks only its own shader for recompiling.
class RendererProgram {
public:
    // name heads every trace of a build ("Insight2D::BuildProgram"); noGLSLTraced is the flag of one program
    // kind for the whole run, shared by every renderer of that kind, set once its missing-GLSL text was traced.
    RendererProgram(const char* name, std::atomic<bool>& noGLSLTraced);

    // Copies the texts only: the shaders and the program stay this object's.
    RendererProgram& operator=(const RendererProgram& other);

    void SetSources(const std::string& vertex, const std::string& fragment);
    const std::string& GetVertexSource() const { return m_vertexSource; }
    const std::string& GetFragmentSource() const { return m_fragmentSource; }

    // Brings the window's program up to date: nothing without GLSL 1.00 in the calling thread's context, nothing
    // while both shaders are compiled and the program exists; otherwise compiles what is not compiled, then
    // creates, attaches and links the program, each step running even after a failed one, with every failure
    // (a link that did not succeed included) traced with GL's log.
    void Build(UI::IGL* window);

    GL::VertexShader& GetVertexShader() { return m_vertex; }
    GL::FragmentShader& GetFragmentShader() { return m_fragment; }
    GL::ShaderProgram& GetProgram() { return m_program; }
    // Deletes the window's shaders and program (its context current).
    void Destroy(UI::IGL* window);

private:
    void TraceFailure(const char* step, const std::string& log) const;

    const char* m_name;
    std::atomic<bool>& m_noGLSLTraced;
    GL::VertexShader m_vertex;
    GL::FragmentShader m_fragment;
    GL::ShaderProgram m_program;
    std::string m_vertexSource;
    std::string m_fragmentSource;
};

}  // namespace Tessarin::Corlune
