/*
 * Keeps the largest texture sizes for 1D, 2D and 3D textures in one shared object. It starts with
 * built-in defaults, and ReadDriverTextureSizes replaces them with the driver's answers, for which
 * a GL context must be current. The size getters use the same defaults when the shared object
 * cannot be had.
 */
#include <GL/glew.h>

#include "GL/Tessarin_Internal_TextureSizeSingleton.h"

#include "GL/CheckOpenGLError.h"
#include "Tools/SingletonAccess.h"

namespace Tessarin::GL {

namespace {

constexpr int32_t kDefault1D = 1024;
constexpr int32_t kDefault2D = 1024;
constexpr int32_t kDefault3D = 256;

Tools::SingletonCleanup<Tessarin_Internal_TextureSizeSingleton> g_textureSizesCleanup;

}  // namespace

Tessarin_Internal_TextureSizeSingleton::~Tessarin_Internal_TextureSizeSingleton()
{
    Forget(this);
}

void Tessarin_Internal_TextureSizeSingleton::OnCreate()
{
    SetMaxSizes(kDefault1D, kDefault2D, kDefault3D);
}

void Tessarin_Internal_TextureSizeSingleton::SetMaxSizes(int32_t max1D, int32_t max2D, int32_t max3D)
{
    m_max1D = max1D;
    m_max2D = max2D;
    m_max3D = max3D;
}

Tessarin_Internal_TextureSizeSingleton* GetTextureSizeSingleton()
{
    return Tessarin_Internal_TextureSizeSingleton::Obtain();
}

int GetMaxTextureSize1D()
{
    Tessarin_Internal_TextureSizeSingleton* sizes = GetTextureSizeSingleton();
    return sizes != nullptr ? sizes->GetMax1D() : kDefault1D;
}

int GetMaxTextureSize2D()
{
    Tessarin_Internal_TextureSizeSingleton* sizes = GetTextureSizeSingleton();
    return sizes != nullptr ? sizes->GetMax2D() : kDefault2D;
}

int GetMaxTextureSize3D()
{
    Tessarin_Internal_TextureSizeSingleton* sizes = GetTextureSizeSingleton();
    return sizes != nullptr ? sizes->GetMax3D() : kDefault3D;
}

void ReadDriverTextureSizes(bool hasOpenGL12)
{
    Tessarin_Internal_TextureSizeSingleton* sizes = GetTextureSizeSingleton();
    if (sizes == nullptr)
        return;
    // A query that writes nothing keeps the value it started from.
    GLint planar = sizes->GetMax1D();
    // This one limit covers both 1D and 2D textures, which is why planar is stored twice below.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &planar);
    CheckOpenGLError();
    // OpenGL before 1.2 has no 3D textures, so the volume limit becomes 0 there instead of keeping
    // the default of 256.
    GLint volume = 0;
    if (hasOpenGL12) {
        volume = sizes->GetMax3D();
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &volume);
    }
    CheckOpenGLError();
    sizes->SetMaxSizes(planar, planar, volume);
}

}  // namespace Tessarin::GL
