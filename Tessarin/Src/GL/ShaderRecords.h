#pragma once

// The per-window records of shaders and programs; not part of the module's public face.

#include <GL/glew.h>

#include "GL/ContextCapabilities.h"
#include "Tools/MutexLock.h"
#include "Tools/ProtectWithMutex.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace Tessarin::GL::ShaderRecords {

// The texts a build or a program creation gives back in the caller's log.
inline constexpr const char* kNoGLSL = "The current video hardware implementation does not support GLSL shaders.";
inline constexpr const char* kNoWindow = "You must pass a non-NULL UI::IGL pointer to Shader::Compile().";

template <typename Info>
using Records = Tools::ProtectWithMutex<std::map<UI::IGL*, Info>>;

// A copy of the window's record, taken under the lock, when the calling thread's context has OpenGL 2.0, the
// window is not null and the record has a name: the checks every GL operation makes before it calls GL.
template <typename Info>
std::optional<Info> Usable(Records<Info>& records, UI::IGL* window, const char* label)
{
    if (!HasOpenGL20() || window == nullptr)
        return std::nullopt;
    Tools::MutexLock lock(&records, label);
    const auto found = records.find(window);
    if (found == records.end() || found->second.name == 0)
        return std::nullopt;
    return found->second;
}

// Removes the window's record, deleting its GL object with remove (under the lock) when the checks allow a GL
// call; true when the call was made.
template <typename Info, typename Delete>
bool Destroy(Records<Info>& records, UI::IGL* window, const char* label, Delete remove)
{
    Tools::MutexLock lock(&records, label);
    const auto found = records.find(window);
    if (found == records.end())
        return false;
    const uint32_t name = found->second.name;
    records.erase(found);
    if (!HasOpenGL20() || window == nullptr || name == 0)
        return false;
    remove(name);
    return true;
}

// The window's GL name, 0 when it has none; no OpenGL 2.0 test.
template <typename Info>
uint32_t NameOf(Records<Info>& records, UI::IGL* window, const char* label)
{
    Tools::MutexLock lock(&records, label);
    const auto found = records.find(window);
    return found != records.end() ? found->second.name : 0;
}

// get(name, value) for the window's object (glGetShaderiv, glGetProgramiv) when the checks allow a GL call.
template <typename Info, typename Get>
bool Query(Records<Info>& records, UI::IGL* window, const char* label, GLint* value, Get get)
{
    const std::optional<Info> record = Usable(records, window, label);
    if (!record || value == nullptr)
        return false;
    get(record->name, value);
    return true;
}

// Empties text; reads the length GL answers for the window's object (getLength), then the text with
// read(name, length, written, buffer); false when the length could not be asked.
template <typename Info, typename GetLength, typename Read>
bool ReadText(Records<Info>& records, UI::IGL* window, const char* label, std::string& text, GetLength getLength,
              Read read)
{
    text.clear();
    const std::optional<Info> record = Usable(records, window, label);
    GLint length = 0;
    if (!getLength(&length))
        return false;
    if (!record || length <= 0)
        return true;
    std::string buffer(size_t(length), '\0');
    GLsizei written = 0;
    read(record->name, GLsizei(length), &written, buffer.data());
    text.append(buffer.data(), size_t(std::clamp<GLsizei>(written, 0, length)));
    return true;
}

}  // namespace Tessarin::GL::ShaderRecords
