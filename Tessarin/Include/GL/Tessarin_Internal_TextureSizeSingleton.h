#pragma once

#include "Tools/SingletonAccess.h"

#include <atomic>
#include <cstdint>

namespace Tessarin::GL {

TESSARIN_CLASS_ID(Tessarin_Internal_TextureSizeSingleton)

// The largest texture edges the driver takes, in texels. Until the first context is begun they are the safe
// guesses 1024, 1024 and 256; that begin replaces them with the driver's limits once.
class Tessarin_Internal_TextureSizeSingleton
    : public Tools::Singleton<Tessarin_Internal_TextureSizeSingleton, ClassID_Tessarin_Internal_TextureSizeSingleton,
                              -400> {
public:
    Tessarin_Internal_TextureSizeSingleton() = default;
    ~Tessarin_Internal_TextureSizeSingleton() override;

    void OnCreate() override;

    int32_t GetMax1D() const { return m_max1D.load(); }
    int32_t GetMax2D() const { return m_max2D.load(); }
    int32_t GetMax3D() const { return m_max3D.load(); }
    void SetMaxSizes(int32_t max1D, int32_t max2D, int32_t max3D);

private:
    std::atomic<int32_t> m_max1D{0};
    std::atomic<int32_t> m_max2D{0};
    std::atomic<int32_t> m_max3D{0};
};

Tessarin_Internal_TextureSizeSingleton* GetTextureSizeSingleton();

int GetMaxTextureSize1D();
int GetMaxTextureSize2D();
int GetMaxTextureSize3D();

// Reads the driver's limits into the singleton, with the context whose GLEW record is given current; the 3-D
// limit is 0 when the record has no OpenGL 1.2. Called by the first outermost begin of the process.
void ReadDriverTextureSizes(bool hasOpenGL12);

}  // namespace Tessarin::GL
