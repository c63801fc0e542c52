/*
 * Manages one GL program per window, from creation and linking to uniforms and queries. m_records
 * maps a window to the program's name and a cache of its uniform locations. The usual path is
 * Create, Attach, Link, Enable and then the uniform setters, which write to whichever program is
 * in use. The ByName setters get a location from GetLoc and hand it to the setters by location.
 * Those call GL directly, so the window's context must be current.
 */
#include "GL/ShaderProgram.h"

#include "GL/Shader.h"
#include "ShaderRecords.h"
#include "Tools/Trace.h"

namespace Tessarin::GL {

namespace {

// The checks of the setters by location: OpenGL 2.0 and a window, no record.
bool CanSetUniform(IGL* window)
{
    return HasOpenGL20() && window != nullptr;
}

}  // namespace

ShaderProgram::ShaderProgram() = default;

ShaderProgram::~ShaderProgram() = default;

bool ShaderProgram::Create(IGL* window, std::string& log)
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
    // The old program goes first, since replacing its record would lose the name needed to delete
    // it.
    Destroy(window);
    const GLuint name = glCreateProgram();
    Tools::MutexLock lock(&m_records, "ShaderProgram::Create");
    // The location cache starts empty because locations belong to one linked program. A failed
    // creation is recorded too, with name 0, which GetLoc turns away.
    m_records[window] = GLInfo{{}, name};
    return name != 0;
}

bool ShaderProgram::Destroy(IGL* window)
{
    // GL puts off deleting a program that is in use until it no longer is.
    return ShaderRecords::Destroy(m_records, window, "ShaderProgram::Destroy",
                                  [](GLuint name) { glDeleteProgram(name); });
}

uint32_t ShaderProgram::GetID(IGL* window)
{
    return ShaderRecords::NameOf(m_records, window, "ShaderProgram::GetID");
}

bool ShaderProgram::Attach(IGL* window, Shader* shader)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::Attach");
    if (!record || shader == nullptr)
        return false;
    // The shader's name is looked up for the same window, so the shader must have been created for
    // that window too. The result tells that the call was made, not that GL accepted it.
    glAttachShader(record->name, shader->GetID(window));
    return true;
}

bool ShaderProgram::Detach(IGL* window, Shader* shader)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::Detach");
    if (!record || shader == nullptr)
        return false;
    // A shader already deleted while attached is freed by GL once it is detached.
    glDetachShader(record->name, shader->GetID(window));
    return true;
}

// True means that linking was requested; whether it succeeded is read through GetParameter with
// GL_LINK_STATUS, and the reasons through GetProgramLog.
bool ShaderProgram::Link(IGL* window)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::Link");
    if (!record)
        return false;
    {
        Tools::MutexLock lock(&m_records, "ShaderProgram::Link");
        const auto found = m_records.find(window);
        if (found != m_records.end())
            found->second.locations.clear();
    }
    glLinkProgram(record->name);
    return true;
}

// GL checks the program against the state current at this moment, such as the bound textures.
// IsValidProgram reads the outcome, so call this first.
bool ShaderProgram::Validate(IGL* window)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::Validate");
    if (!record)
        return false;
    glValidateProgram(record->name);
    return true;
}

bool ShaderProgram::IsValidProgram(IGL* window)
{
    GLint status = 0;
    // A failed query counts as not valid.
    return GetParameter(window, GL_VALIDATE_STATUS, &status) && status != 0;
}

bool ShaderProgram::GetParameter(IGL* window, GLenum parameter, GLint* value)
{
    return ShaderRecords::Query(m_records, window, "ShaderProgram::GetParameter", value,
                                [parameter](GLuint name, GLint* answer) { glGetProgramiv(name, parameter, answer); });
}

bool ShaderProgram::GetProgramLog(IGL* window, std::string& log)
{
    return ShaderRecords::ReadText(
        m_records, window, "ShaderProgram::GetProgramLog", log,
        [&](GLint* length) { return GetParameter(window, GL_INFO_LOG_LENGTH, length); },
        [](GLuint name, GLsizei length, GLsizei* written, GLchar* text) {
            glGetProgramInfoLog(name, length, written, text);
        });
}

bool ShaderProgram::Enable(IGL* window)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::Enable");
    if (!record)
        return false;
    glUseProgram(record->name);
    return true;
}

// Needs no record: name 0 takes whatever program is current out of use, even one of another
// ShaderProgram.
bool ShaderProgram::Disable(IGL* window)
{
    if (!CanSetUniform(window))
        return false;
    glUseProgram(0);
    return true;
}

// The kind is a character giving the matrix size: '3' reads 9 floats from values, '4' reads 16.
// Any other kind, including the number 3, is ignored. GL expects column-major order unless
// transpose is set.
void ShaderProgram::SetUniformMatrix(IGL* window, GLint location, const float* values, bool transpose, char kind)
{
    if (!CanSetUniform(window))
        return;
    const GLboolean t = transpose ? GL_TRUE : GL_FALSE;
    switch (kind) {
    case '2':
        glUniformMatrix2fv(location, 1, t, values);
        break;
    case '3':
        glUniformMatrix3fv(location, 1, t, values);
        break;
    case '4':
        glUniformMatrix4fv(location, 1, t, values);
        break;
    default:
        break;
    }
}

// As in the other setters by location, the window is tested for null but not looked up. The value
// goes to the program in use, so Enable must come first, and GL silently ignores location -1.
void ShaderProgram::SetUniform4i(IGL* window, GLint location, int v0, int v1, int v2, int v3)
{
    if (CanSetUniform(window))
        glUniform4i(location, v0, v1, v2, v3);
}

void ShaderProgram::SetUniform3i(IGL* window, GLint location, int v0, int v1, int v2)
{
    if (CanSetUniform(window))
        glUniform3i(location, v0, v1, v2);
}

void ShaderProgram::SetUniform2i(IGL* window, GLint location, int v0, int v1)
{
    if (CanSetUniform(window))
        glUniform2i(location, v0, v1);
}

// Sampler uniforms are set through this one, the value being the index of the texture unit.
void ShaderProgram::SetUniform1i(IGL* window, GLint location, int v0)
{
    if (CanSetUniform(window))
        glUniform1i(location, v0);
}

void ShaderProgram::SetUniform4f(IGL* window, GLint location, float v0, float v1, float v2, float v3)
{
    if (CanSetUniform(window))
        glUniform4f(location, v0, v1, v2, v3);
}

void ShaderProgram::SetUniform3f(IGL* window, GLint location, float v0, float v1, float v2)
{
    if (CanSetUniform(window))
        glUniform3f(location, v0, v1, v2);
}

void ShaderProgram::SetUniform2f(IGL* window, GLint location, float v0, float v1)
{
    if (CanSetUniform(window))
        glUniform2f(location, v0, v1);
}

void ShaderProgram::SetUniform1f(IGL* window, GLint location, float v0)
{
    if (CanSetUniform(window))
        glUniform1f(location, v0);
}

// The location comes from this object's program but the value goes to the program in use, so the
// two must be the same. For a name GetLoc cannot resolve it yields -1, and the call has no effect;
// this holds for all the ByName setters.
void ShaderProgram::SetUniformMatrixByName(IGL* window, const char* name, const float* values, bool transpose,
                                           char kind)
{
    SetUniformMatrix(window, GetLoc(window, name), values, transpose, kind);
}

void ShaderProgram::SetUniform4iByName(IGL* window, const char* name, int v0, int v1, int v2, int v3)
{
    SetUniform4i(window, GetLoc(window, name), v0, v1, v2, v3);
}

void ShaderProgram::SetUniform3iByName(IGL* window, const char* name, int v0, int v1, int v2)
{
    SetUniform3i(window, GetLoc(window, name), v0, v1, v2);
}

void ShaderProgram::SetUniform2iByName(IGL* window, const char* name, int v0, int v1)
{
    SetUniform2i(window, GetLoc(window, name), v0, v1);
}

void ShaderProgram::SetUniform1iByName(IGL* window, const char* name, int v0)
{
    SetUniform1i(window, GetLoc(window, name), v0);
}

void ShaderProgram::SetUniform4fByName(IGL* window, const char* name, float v0, float v1, float v2, float v3)
{
    SetUniform4f(window, GetLoc(window, name), v0, v1, v2, v3);
}

void ShaderProgram::SetUniform3fByName(IGL* window, const char* name, float v0, float v1, float v2)
{
    SetUniform3f(window, GetLoc(window, name), v0, v1, v2);
}

void ShaderProgram::SetUniform2fByName(IGL* window, const char* name, float v0, float v1)
{
    SetUniform2f(window, GetLoc(window, name), v0, v1);
}

void ShaderProgram::SetUniform1fByName(IGL* window, const char* name, float v0)
{
    SetUniform1f(window, GetLoc(window, name), v0);
}

// Asks GL on each call, past the cache of GetLoc. Gives 0 without a usable record or a name, and
// GL's -1 for a name the linked program does not have.
GLint ShaderProgram::GetUniformLocation(IGL* window, const char* name)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::GetUniformLocation");
    if (!record || name == nullptr)
        return 0;
    return glGetUniformLocation(record->name, name);
}

// The binding takes effect at the next Link; an already linked program keeps its locations until
// then.
bool ShaderProgram::SetAttributeLocation(IGL* window, const char* name, GLuint index)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::SetAttributeLocation");
    if (!record || name == nullptr)
        return false;
    glBindAttribLocation(record->name, index, name);
    return true;
}

// Answers for the last successful link. Gives 0 without a usable record or a name, and -1 for an
// attribute that is not active.
GLint ShaderProgram::GetAttributeLocation(IGL* window, const char* name)
{
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::GetAttributeLocation");
    if (!record || name == nullptr)
        return 0;
    return glGetAttribLocation(record->name, name);
}

// Serves attributes and uniforms alike. On failure name is left empty, and type and size are not
// written.
bool ShaderProgram::GetActiveInfo(IGL* window, GLuint index, bool attribute, std::string& name, GLenum* type,
                                  GLint* size)
{
    name.clear();
    const char* label = attribute ? "ShaderProgram::GetAttributeInfo" : "ShaderProgram::GetUniformInfo";
    const auto record = ShaderRecords::Usable(m_records, window, label);
    GLint length = 0;
    if (!record ||
        !GetParameter(window, attribute ? GL_ACTIVE_ATTRIBUTE_MAX_LENGTH : GL_ACTIVE_UNIFORM_MAX_LENGTH, &length) ||
        length <= 0)
        return false;
    // GL's maximum length covers the longest active name plus its closing zero. If that name is
    // "color", length is 6 and the buffer holds 6 characters.
    std::string buffer(size_t(length), '\0');
    GLsizei written = 0;
    GLint count = 0;
    GLenum kind = 0;
    if (attribute)
        glGetActiveAttrib(record->name, index, length, &written, &count, &kind, buffer.data());
    else
        glGetActiveUniform(record->name, index, length, &written, &count, &kind, buffer.data());
    // GL writes nothing for an index beyond the last active variable, so written is still 0.
    if (written <= 0)
        return false;
    // The count leaves out the closing zero: for "color" written is 5, and just those five
    // characters are copied.
    name.assign(buffer.data(), size_t(std::min<GLsizei>(written, length)));
    // Callers may pass null for the type or size they do not need.
    if (type != nullptr)
        *type = kind;
    if (size != nullptr)
        *size = count;
    return true;
}

bool ShaderProgram::GetAttributeInfo(IGL* window, GLuint index, std::string& name, GLenum* type, GLint* size)
{
    return GetActiveInfo(window, index, true, name, type, size);
}

bool ShaderProgram::GetUniformInfo(IGL* window, GLuint index, std::string& name, GLenum* type, GLint* size)
{
    return GetActiveInfo(window, index, false, name, type, size);
}

bool ShaderProgram::GetAttachedShaders(IGL* window, std::vector<uint32_t>& shaders)
{
    shaders.clear();
    const auto record = ShaderRecords::Usable(m_records, window, "ShaderProgram::GetAttachedShaders");
    GLint count = 0;
    if (!record || !GetParameter(window, GL_ATTACHED_SHADERS, &count))
        return false;
    // A program with no shaders attached is a success with an empty list, not an error.
    if (count <= 0)
        return true;
    std::vector<GLuint> names(size_t(count), 0);
    GLsizei written = 0;
    glGetAttachedShaders(record->name, count, &written, names.data());
    // Keeps just the names GL filled in: with a count of 3 and 2 written, the trailing zero is
    // dropped. The clamp keeps the range inside the vector.
    shaders.assign(names.begin(), names.begin() + std::clamp<GLsizei>(written, 0, count));
    return true;
}

// The lock is held from the record lookup to the cache insertion, so the reference to the cache
// stays valid and Link cannot clear it in between. If "tint" is found at 3, the next call returns
// 3 without asking GL, until Link or Create discards the cache.
GLint ShaderProgram::GetLoc(IGL* window, const char* name)
{
    Tools::MutexLock lock(&m_records, "ShaderProgram::GetLoc");
    const auto found = m_records.find(window);
    if (found == m_records.end())
        return -1;
    if (!HasOpenGL20() || window == nullptr || found->second.name == 0 || name == nullptr)
        return -1;
    std::map<std::string, int32_t>& cache = found->second.locations;
    const auto cached = cache.find(name);
    if (cached != cache.end())
        return cached->second;
    const GLint location = glGetUniformLocation(found->second.name, name);
    // Failures are not cached, so a missing name asks GL and is traced again on each call. GL also
    // gives -1 for a declared uniform that the linker removed as unused.
    if (location == -1) {
        Tools::Trace("GL::ShaderProgram: Not a valid uniform variable name: %s\r\n", name);
        return -1;
    }
    cache.emplace(name, location);
    return location;
}

}  // namespace Tessarin::GL
