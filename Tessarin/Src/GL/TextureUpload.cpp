/*
 * Gathers the GL calls and size calculations that the texture classes share. BindTextureOnUnit and
 * UnbindTextureOnUnit work as a pair through a list kept per thread, so a texture must be unbound
 * on the thread that bound it. The functions that call GL need a current context, and calls from
 * later GL versions are made after a version check.
 */
#include "GL/TextureUpload.h"

#include "GL/ContextCapabilities.h"
#include "GL/TextureBytes.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace Tessarin::GL {

namespace {

// The units the calling thread's textures are bound on, latest last.
thread_local std::vector<std::pair<const void*, int>> t_texturesBoundOnUnits;

}  // namespace

int CountLevelsToUpload(int levels, bool usesMipMaps, bool complete)
{
    // Without a usable chain just the base level is uploaded: 5 levels become 1, while 0 stays 0.
    if (!usesMipMaps || !complete)
        return levels < 1 ? levels : 1;
    return levels;
}

int EstimateLevelBytes(const Tools::MipMap& levels, bool usesMipMaps, GLenum type, GLenum internalFormat)
{
    const int64_t bytes = levels.GetMemorySize(usesMipMaps ? -1 : 0);
    // Clamped before narrowing, since a size of 2^32 bytes would otherwise wrap to 0.
    const auto count = uint32_t(std::clamp<int64_t>(bytes, 0, std::numeric_limits<uint32_t>::max()));
    return EstimateTextureBytes(int(type), int(internalFormat), count);
}

void SetTextureParameters(GLenum target, bool mipmapped)
{
    // GL_CLAMP_TO_EDGE exists from OpenGL 1.2 on; older contexts keep their default wrapping.
    if (HasOpenGL12()) {
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        if (target != GL_TEXTURE_1D)
            glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (target == GL_TEXTURE_3D)
            glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mip-maps, so a texture with a single level has to be
    // given GL_LINEAR.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // The environment mode belongs to the active texture unit, not to the texture object.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void BindTextureName(GLenum target, GLuint name, int unit)
{
    // The unit first: enabling applies to the unit that is active.
    if (HasOpenGL13())
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glEnable(target);
    // With name 0 the target is enabled and the unit keeps whatever texture it had.
    if (name != 0)
        glBindTexture(target, name);
}

void UnbindTextureName(GLenum target)
{
    glBindTexture(target, 0);
    glDisable(target);
}

void BindTextureOnUnit(const void* texture, GLenum target, GLuint name, int unit)
{
    t_texturesBoundOnUnits.emplace_back(texture, unit);
    BindTextureName(target, name, unit);
}

void UnbindTextureOnUnit(const void* texture, GLenum target)
{
    int unit = 0;
    // Searched from the latest entry back, so a texture bound on unit 0 and then on unit 2 is
    // released from unit 2 first. A texture that is not listed is taken to be on unit 0.
    const auto bound = std::find_if(t_texturesBoundOnUnits.rbegin(), t_texturesBoundOnUnits.rend(),
                                    [texture](const auto& entry) { return entry.first == texture; });
    if (bound != t_texturesBoundOnUnits.rend()) {
        unit = bound->second;
        // The base of a reverse iterator points one element further on, so std::next is needed to
        // erase the entry that was found.
        t_texturesBoundOnUnits.erase(std::next(bound).base());
    }
    const bool units = HasOpenGL13();
    if (units)
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    UnbindTextureName(target);
    // Unit 0 is left active, whichever unit was active before.
    if (units)
        glActiveTexture(GL_TEXTURE0);
}

void DeleteTextureName(GLenum target, GLuint& name)
{
    if (name == 0)
        return;
    glEnable(target);
    glDeleteTextures(1, &name);
    glDisable(target);
    // Cleared through the reference, so the owner's name is 0 and a repeated call returns at once.
    name = 0;
}

// A packed type holds a whole pixel in one value, so its size ignores the format. Otherwise the
// component size is multiplied by the number of components: GL_BGR with GL_UNSIGNED_SHORT gives 3
// * 2 = 6. An unknown type or format gives 0.
int GetClientPixelBytes(GLenum format, GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_BYTE_3_3_2:
    case GL_UNSIGNED_BYTE_2_3_3_REV:
        return 1;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return 2;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        return 4;
    default:
        break;
    }
    int component = 0;
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        component = 1;
        break;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
        component = 2;
        break;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        component = 4;
        break;
    default:
        return 0;
    }
    switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_INTENSITY:
    case GL_DEPTH_COMPONENT:
        return component;
    case GL_LUMINANCE_ALPHA:
        return 2 * component;
    case GL_RGB:
    case GL_BGR:
        return 3 * component;
    case GL_RGBA:
    case GL_BGRA:
        return 4 * component;
    default:
        return 0;
    }
}

}  // namespace Tessarin::GL
