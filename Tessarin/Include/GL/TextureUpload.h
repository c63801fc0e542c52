#pragma once

#include <GL/glew.h>

#include "GL/CheckOpenGLError.h"
#include "GL/IGLObject.h"
#include "Tools/MipMap.h"
#include "Tools/ReaderLock.h"
#include "Tools/ReaderWriter.h"
#include "Tools/Trace.h"
#include "Tools/WriterLock.h"

#include <atomic>
#include <optional>

namespace Tessarin::GL {

// The steps that the one-, two- and three-dimensional textures share on their way to the adapter.

// A texture's levels with a lock of their own (4 readers); a copy or assignment copies the levels, never the lock.
template <typename Map>
class LockedMipMap : public Map, public Tools::ReaderWriter {
public:
    LockedMipMap() : Tools::ReaderWriter(4) {}
    LockedMipMap(const LockedMipMap& other) : Map(other), Tools::ReaderWriter(4) {}
    LockedMipMap& operator=(const LockedMipMap& other)
    {
        Map::operator=(other);
        return *this;
    }
};

// The locks of two textures' levels held together, taken in the order of their addresses, so that two threads
// that lock the same pair from opposite ends never wait on each other; the other's lock (read) is released
// first. The same lock twice is taken once.
class LevelLockPair {
public:
    LevelLockPair(Tools::IReaderWriter* mine, const char* myLabel, bool writeMine, Tools::IReaderWriter* theirs,
                  const char* theirLabel)
    {
        if (mine == theirs) {
            LockMine(mine, myLabel, writeMine);
            return;
        }
        if (mine < theirs)
            LockMine(mine, myLabel, writeMine);
        m_theirs.emplace(theirs, theirLabel);
        if (theirs < mine)
            LockMine(mine, myLabel, writeMine);
    }
    ~LevelLockPair()
    {
        m_theirs.reset();
        m_mineWritten.reset();
        m_mineRead.reset();
    }
    LevelLockPair(const LevelLockPair&) = delete;
    LevelLockPair& operator=(const LevelLockPair&) = delete;

private:
    void LockMine(Tools::IReaderWriter* mine, const char* label, bool write)
    {
        if (write)
            m_mineWritten.emplace(mine, label);
        else
            m_mineRead.emplace(mine, label);
    }

    std::optional<Tools::WriterLock> m_mineWritten;
    std::optional<Tools::ReaderLock> m_mineRead;
    std::optional<Tools::ReaderLock> m_theirs;
};

// The levels an upload sends: every level of a texture that uses mip maps and holds the whole chain, else level
// 0 alone (none when there are none).
int CountLevelsToUpload(int levels, bool usesMipMaps, bool complete);

// The adapter bytes of a texture's host levels: every level when it uses mip maps, else level 0 alone.
int EstimateLevelBytes(const Tools::MipMap& levels, bool usesMipMaps, GLenum type, GLenum internalFormat);

// The parameters set on the bound texture before its levels go: with OpenGL 1.2 every axis of the target clamps
// to the edge; linear magnification; trilinear minification for a mip-mapped chain, else linear; and the
// modulating texture environment, which is GL's default, so an upload in a window's own context changes nothing
// there.
void SetTextureParameters(GLenum target, bool mipmapped);

// Binding for drawing: selects texture unit 'unit' when OpenGL 1.3 is there, enables the target on it and binds
// the name unless it is 0 (an upload still on its way). Unbinding binds 0 and disables the target on the unit
// that is active.
void BindTextureName(GLenum target, GLuint name, int unit);
void UnbindTextureName(GLenum target);
// The same for a texture that may be bound on any unit beside others: the unit is remembered for the texture on
// the calling thread, and the unbinding disables the target on that unit and selects unit 0 again.
void BindTextureOnUnit(const void* texture, GLenum target, GLuint name, int unit);
void UnbindTextureOnUnit(const void* texture, GLenum target);

// The unload hook's work: deletes the name when there is one, which becomes 0.
void DeleteTextureName(GLenum target, GLuint& name);

// The bytes per pixel GL reads from client memory for a pixel format and type; 0 for a combination it does not
// know. A texture refuses data whose elements are not that size, or GL would read outside the rows.
int GetClientPixelBytes(GLenum format, GLenum type);

// The central difference of the gradients of the attribute lookups, in sample units per world unit: half the
// difference of the two neighbours over the spacing extent / (n - 1) of n samples; 0 for a single sample or an
// extent of zero.
inline float CentralDifference(float extent, int n, float before, float after)
{
    if (n <= 1 || extent == 0.0f)
        return 0.0f;
    return 0.5f / (extent / float(n - 1)) * (after - before);
}

// Remembers that the upload of the present data failed, so that drawing does not ask for it frame after frame;
// new data or a new format clears it.
class UploadRefusal {
public:
    void Set() { m_refused = true; }
    void Clear() { m_refused = false; }
    bool IsSet() const { return m_refused; }

private:
    std::atomic<bool> m_refused{false};
};

// The upload hook of a texture, run with a context current under the object's writer lock: nothing (false)
// without data (HasData); else makes a name when there is none, binds it to target with byte-aligned rows, runs the
// texture's BeginUpload, DoUpload and EndUpload with an error check after each, gives the name the object's
// priority and unbinds. When DoUpload failed the name is deleted, the refusal set, the caller's flag set and the
// answer is false, so the texture is not counted as uploaded.
template <typename Texture>
bool RunTextureUpload(GLenum target, GLuint& name, UploadRefusal& refusal, Texture& texture, bool* flag)
{
    if (flag != nullptr)
        *flag = false;
    if (!texture.HasData())
        return false;
    GLuint made = name;
    if (made == 0)
        glGenTextures(1, &made);
    BindTextureName(target, made, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.BeginUpload();
    CheckOpenGLError();
    bool failed = false;
    texture.DoUpload(&failed);
    CheckOpenGLError();
    texture.EndUpload();
    CheckOpenGLError();
    const GLclampf priority = texture.GetPriority();
    glPrioritizeTextures(1, &made, &priority);
    UnbindTextureName(target);
    if (failed) {
        glDeleteTextures(1, &made);
        name = 0;
        refusal.Set();
        if (flag != nullptr)
            *flag = true;
        return false;
    }
    name = made;
    return true;
}

// The upload request of a texture: true at once when it is uploaded; false without the OpenGL version it needs
// (tracing missingVersion) or while its refusal is set; else the request for the bytes that bytes() estimates,
// whose answer it returns.
template <typename Bytes>
bool RequestTextureUpload(IGLObject& object, bool hasVersion, const char* missingVersion,
                          const UploadRefusal& refusal, float priority, bool asynchronous, Bytes bytes)
{
    if (object.IsUploaded())
        return true;
    if (!hasVersion) {
        Tools::Trace("%s", missingVersion);
        return false;
    }
    if (refusal.IsSet())
        return false;
    return object.RequestUpload(bytes(), priority, asynchronous, nullptr, true);
}

}  // namespace Tessarin::GL
