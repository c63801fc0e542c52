#pragma once

#include <GL/glew.h>

#include "Tools/ProtectWithMutex.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tessarin::UI {
class IGL;
}  // namespace Tessarin::UI

namespace Tessarin::GL {

using UI::IGL;

// One GLSL shader, built separately in every GL window that draws with it: each operation takes the window
// whose context the caller has made current, and does nothing (false, 0) without OpenGL 2.0 in that context,
// without a window or without the window's shader. The source text is handed in on each build and not kept.
// Destroying the object deletes no GL shader: the owner destroys it in each window first.
class Shader {
public:
    // A window's shader: its GL name (0 none) and whether it compiled.
    struct GLInfo {
        uint32_t name = 0;
        bool compiled = false;
    };
    static constexpr int kVertex = 0;
    static constexpr int kFragment = 1;

    explicit Shader(int kind);
    virtual ~Shader();

    // Compiles the source for the window, replacing its earlier shader; a source that does not compile keeps its
    // shader (not compiled) and GL's log goes into log.
    virtual bool Create(IGL* window, const std::string& source, std::string& log);
    virtual bool IsCompiled(IGL* window);
    virtual bool Destroy(IGL* window);
    // Every window's shader counts as not compiled, so that the next build compiles again; the names stay.
    virtual void SetDirty();
    virtual bool GetShaderLog(IGL* window, std::string& log);
    virtual bool GetParameter(IGL* window, GLenum parameter, GLint* value);
    // The source GL holds for the window's shader.
    virtual bool GetProgram(IGL* window, std::string& source);
    virtual uint32_t GetID(IGL* window);

    int GetKind() const { return m_kind; }

private:
    int m_kind;
    Tools::ProtectWithMutex<std::map<IGL*, GLInfo>> m_records;
};

class VertexShader : public Shader {
public:
    VertexShader() : Shader(kVertex) {}
    ~VertexShader() override = default;
};

class FragmentShader : public Shader {
public:
    FragmentShader() : Shader(kFragment) {}
    ~FragmentShader() override = default;
};

}  // namespace Tessarin::GL
