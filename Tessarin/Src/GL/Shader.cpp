/*
 * Keeps one compiled GL shader per window, with m_records mapping a window to the shader's GL name
 * and its compile result. Create replaces the window's shader and fills the record, which the
 * other methods then consult under the lock or through the ShaderRecords helpers.
 */
#include "GL/Shader.h"

#include "ShaderRecords.h"

namespace Tessarin::GL {

Shader::Shader(int kind) : m_kind(kind) {}

Shader::~Shader() = default;

bool Shader::Create(IGL* window, const std::string& source, std::string& log)
{
    log.clear();
    if (!HasOpenGL20()) {
        log = ShaderRecords::kNoGLSL;
        return false;
    }
    if (window == nullptr) {
        log = ShaderRecords::kNoWindow;
        return false;
    }
    // Any earlier shader of this window goes first; overwriting its record below would lose the
    // name needed to delete it.
    Destroy(window);
    const GLuint name = glCreateShader(m_kind == kFragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    if (name == 0) {
        log = "An error occured when calling glCreateShader().";
        return false;
    }
    const GLchar* text = source.c_str();
    // The null length array tells GL that the text ends at its first zero character.
    glShaderSource(name, 1, &text, nullptr);
    glCompileShader(name);
    GLint status = 0;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    const bool compiled = status != 0;
    {
        Tools::MutexLock lock(&m_records, "Shader::Create");
        // Recorded even when compilation failed, because GetShaderLog finds the shader through
        // this record.
        m_records[window] = GLInfo{name, compiled};
    }
    if (!compiled)
        GetShaderLog(window, log);
    return compiled;
}

bool Shader::IsCompiled(IGL* window)
{
    Tools::MutexLock lock(&m_records, "Shader::IsCompiled");
    const auto found = m_records.find(window);
    return found != m_records.end() && found->second.compiled;
}

bool Shader::Destroy(IGL* window)
{
    return ShaderRecords::Destroy(m_records, window, "Shader::Destroy", [](GLuint name) { glDeleteShader(name); });
}

// Clears the flag for each window but keeps the GL shaders, so IsCompiled reports false until
// Create succeeds again.
void Shader::SetDirty()
{
    Tools::MutexLock lock(&m_records, "Shader::SetDirty");
    for (auto& record : m_records)
        record.second.compiled = false;
}

bool Shader::GetShaderLog(IGL* window, std::string& log)
{
    // GetParameter supplies the log's length and the second callback fetches the text.
    return ShaderRecords::ReadText(
        m_records, window, "Shader::GetShaderLog", log,
        [&](GLint* length) { return GetParameter(window, GL_INFO_LOG_LENGTH, length); },
        [](GLuint name, GLsizei length, GLsizei* written, GLchar* text) {
            glGetShaderInfoLog(name, length, written, text);
        });
}

bool Shader::GetParameter(IGL* window, GLenum parameter, GLint* value)
{
    return ShaderRecords::Query(m_records, window, "Shader::GetParameter", value,
                                [parameter](GLuint name, GLint* answer) { glGetShaderiv(name, parameter, answer); });
}

bool Shader::GetProgram(IGL* window, std::string& source)
{
    return ShaderRecords::ReadText(
        m_records, window, "Shader::GetProgram", source,
        [&](GLint* length) { return GetParameter(window, GL_SHADER_SOURCE_LENGTH, length); },
        [](GLuint name, GLsizei length, GLsizei* written, GLchar* text) {
            glGetShaderSource(name, length, written, text);
        });
}

uint32_t Shader::GetID(IGL* window)
{
    return ShaderRecords::NameOf(m_records, window, "Shader::GetID");
}

}  // namespace Tessarin::GL
