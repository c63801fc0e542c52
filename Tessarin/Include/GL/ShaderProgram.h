#pragma once

#include <GL/glew.h>

#include "Tools/ProtectWithMutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessarin::UI {
class IGL;
}  // namespace Tessarin::UI

namespace Tessarin::GL {

using UI::IGL;
class Shader;

// One GLSL program, linked separately in every GL window that draws with it, with a cache of uniform locations
// per window that lives from one Link to the next. Each operation takes the window whose context the caller has
// made current and does nothing (false, 0, -1 for GetLoc) without OpenGL 2.0 in that context, without a window
// or without the window's program. Destroying the object deletes no GL program: the owner destroys it in each
// window first.
class ShaderProgram {
public:
    struct GLInfo {
        std::map<std::string, int32_t> locations;
        uint32_t name = 0;
    };

    ShaderProgram();
    virtual ~ShaderProgram();

    // Replaces the window's program with a new, empty one; true when GL gave it a name.
    virtual bool Create(IGL* window, std::string& log);
    virtual bool Destroy(IGL* window);
    virtual uint32_t GetID(IGL* window);
    virtual bool Attach(IGL* window, Shader* shader);
    virtual bool Detach(IGL* window, Shader* shader);
    // Empties the window's location cache and links; the status is not read here.
    virtual bool Link(IGL* window);
    virtual bool Validate(IGL* window);
    // GL_VALIDATE_STATUS, which the renderers read right after Link.
    virtual bool IsValidProgram(IGL* window);
    virtual bool GetParameter(IGL* window, GLenum parameter, GLint* value);
    virtual bool GetProgramLog(IGL* window, std::string& log);
    virtual bool Enable(IGL* window);
    virtual bool Disable(IGL* window);
    // The setters by location need OpenGL 2.0 and a window only; kind '2', '3' or '4' picks the matrix size.
    virtual void SetUniformMatrix(IGL* window, GLint location, const float* values, bool transpose, char kind);
    virtual void SetUniform4i(IGL* window, GLint location, int v0, int v1, int v2, int v3);
    virtual void SetUniform3i(IGL* window, GLint location, int v0, int v1, int v2);
    virtual void SetUniform2i(IGL* window, GLint location, int v0, int v1);
    virtual void SetUniform1i(IGL* window, GLint location, int v0);
    virtual void SetUniform4f(IGL* window, GLint location, float v0, float v1, float v2, float v3);
    virtual void SetUniform3f(IGL* window, GLint location, float v0, float v1, float v2);
    virtual void SetUniform2f(IGL* window, GLint location, float v0, float v1);
    virtual void SetUniform1f(IGL* window, GLint location, float v0);
    // The setters by name find the location through GetLoc.
    virtual void SetUniformMatrixByName(IGL* window, const char* name, const float* values, bool transpose,
                                        char kind);
    virtual void SetUniform4iByName(IGL* window, const char* name, int v0, int v1, int v2, int v3);
    virtual void SetUniform3iByName(IGL* window, const char* name, int v0, int v1, int v2);
    virtual void SetUniform2iByName(IGL* window, const char* name, int v0, int v1);
    virtual void SetUniform1iByName(IGL* window, const char* name, int v0);
    virtual void SetUniform4fByName(IGL* window, const char* name, float v0, float v1, float v2, float v3);
    virtual void SetUniform3fByName(IGL* window, const char* name, float v0, float v1, float v2);
    virtual void SetUniform2fByName(IGL* window, const char* name, float v0, float v1);
    virtual void SetUniform1fByName(IGL* window, const char* name, float v0);
    // GL's answer, without the cache; 0 when a check fails.
    virtual GLint GetUniformLocation(IGL* window, const char* name);
    virtual bool SetAttributeLocation(IGL* window, const char* name, GLuint index);
    virtual GLint GetAttributeLocation(IGL* window, const char* name);
    virtual bool GetAttributeInfo(IGL* window, GLuint index, std::string& name, GLenum* type, GLint* size);
    virtual bool GetUniformInfo(IGL* window, GLuint index, std::string& name, GLenum* type, GLint* size);
    // The GL names of the attached shaders, in GL's order.
    virtual bool GetAttachedShaders(IGL* window, std::vector<uint32_t>& shaders);

    // The cached lookup: a name GL knows is asked once until the next Link; a name it does not know is traced
    // and asked again every time.
    GLint GetLoc(IGL* window, const char* name);

private:
    // GetAttributeInfo (attribute true) and GetUniformInfo.
    bool GetActiveInfo(IGL* window, GLuint index, bool attribute, std::string& name, GLenum* type, GLint* size);

    Tools::ProtectWithMutex<std::map<IGL*, GLInfo>> m_records;
};

}  // namespace Tessarin::GL
