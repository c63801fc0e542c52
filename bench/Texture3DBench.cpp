// Getting a volume onto the adapter: SetData of a 512x512x300 signed 16-bit volume into a 3-D texture
// (GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, level 0 alone, padded to 512 slices) and its synchronous upload, slice by
// slice, in a pbuffer's context. Peer, the floor: one bare glTexImage3D of the same 512x512x300 shorts with the same
// formats and pixel transfer in the same context, into a new texture each time as ours is. The upload of the full
// mip chain, and SetData and the upload each alone, are printed as well.

#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/BridgeToWin32/GLPBufferImp.h"
#include "GL/Texture3D.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace Tessarin;

constexpr int kWidth = 512;
constexpr int kHeight = 512;
constexpr int kDepth = 300;

class UploadPBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
    void OnRender() override {}
};

// The pbuffer whose context the uploads run in, and the texture's user.
UploadPBuffer& Surface()
{
    static UploadPBuffer* pbuffer = [] {
        auto* made = new UploadPBuffer;
        Tools::Vector2D<int> size(4, 4);
        if (!made->Create(size))
            std::abort();
        return made;
    }();
    return *pbuffer;
}

// Begins the pbuffer's context for a run; null, with the run skipped, when it cannot.
UI::BaseGLContextImp* BeginSurfaceContext(benchmark::State& state)
{
    auto* implementation = dynamic_cast<UI::GLPBufferImp*>(Surface().GetBridge());
    UI::BaseGLContextImp* context = implementation != nullptr ? implementation->GetContextImp() : nullptr;
    if (context == nullptr || !context->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return nullptr;
    }
    return context;
}

// A CT-like ramp over the whole signed range.
const Tools::Array3DLarge<short>& Volume()
{
    static Tools::Array3DLarge<short>* volume = [] {
        auto* made = new Tools::Array3DLarge<short>;
        if (!made->Allocate(kWidth, kHeight, kDepth))
            std::abort();
        for (int z = 0; z < kDepth; ++z)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    made->GetSlice(z)[y][x] = short((x * 37 + y * 11 + z * 101) % 65536 - 32768);
        return made;
    }();
    return *volume;
}

void SetDataAndUpload(benchmark::State& state, int levels)
{
    UploadPBuffer& pbuffer = Surface();
    const Tools::Array3DLarge<short>& volume = Volume();
    UI::BaseGLContextImp* context = BeginSurfaceContext(state);
    if (context == nullptr)
        return;
    GL::Texture3D texture(8);
    texture.MarkUsed(&pbuffer);
    const Tools::Box3D<int> whole(0, 0, 0, kWidth, kHeight, kDepth);
    for (auto _ : state) {
        if (!texture.SetData(volume, whole, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, levels == 1 ? 0 : 1, levels,
                             nullptr) ||
            !texture.Upload(0.5f, false) || !texture.IsUploaded()) {
            state.SkipWithError("the volume was not uploaded");
            break;
        }
        glFinish();
    }
    texture.FreeMemory();
    context->EndContext();
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * kDepth * 2);
}

void BM_SetDataAndUploadLevel0(benchmark::State& state)
{
    SetDataAndUpload(state, 1);
}

void BM_SetDataAndUploadMipChain(benchmark::State& state)
{
    SetDataAndUpload(state, -1);
}

// The two halves apart: the copy into the padded level alone, and the upload of data already set.
void BM_SetDataLevel0(benchmark::State& state)
{
    GL::Texture3D texture(8);
    const Tools::Box3D<int> whole(0, 0, 0, kWidth, kHeight, kDepth);
    for (auto _ : state)
        if (!texture.SetData(Volume(), whole, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, 1, nullptr)) {
            state.SkipWithError("SetData failed");
            break;
        }
}

void BM_UploadLevel0(benchmark::State& state)
{
    UploadPBuffer& pbuffer = Surface();
    UI::BaseGLContextImp* context = BeginSurfaceContext(state);
    if (context == nullptr)
        return;
    GL::Texture3D texture(8);
    texture.MarkUsed(&pbuffer);
    if (!texture.SetData(Volume(), Tools::Box3D<int>(0, 0, 0, kWidth, kHeight, kDepth), GL_LUMINANCE16, GL_LUMINANCE,
                         GL_SHORT, 0, 1, nullptr))
        state.SkipWithError("SetData failed");
    for (auto _ : state) {
        texture.Unload(false);
        if (!texture.Upload(0.5f, false) || !texture.IsUploaded()) {
            state.SkipWithError("the volume was not uploaded");
            break;
        }
        glFinish();
    }
    texture.FreeMemory();
    context->EndContext();
}

void BM_PeerTexImage3D(benchmark::State& state)
{
    const Tools::Array3DLarge<short>& volume = Volume();
    UI::BaseGLContextImp* context = BeginSurfaceContext(state);
    if (context == nullptr)
        return;
    // The same shorts in one block, as a program that holds its volume whole would hand them over.
    std::vector<short> block(size_t(kWidth) * kHeight * kDepth);
    for (int z = 0; z < kDepth; ++z)
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(volume.GetSlice(z)[y], kWidth, block.data() + (size_t(z) * kHeight + size_t(y)) * kWidth);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum transfer[6] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS};
    for (GLenum parameter : transfer)
        glPixelTransferf(parameter, 0.5f);
    // A new texture each time, as each new volume is: its storage is made anew, as ours is.
    for (auto _ : state) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_3D, name);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_LUMINANCE16, kWidth, kHeight, kDepth, 0, GL_LUMINANCE, GL_SHORT,
                     block.data());
        glFinish();
        glBindTexture(GL_TEXTURE_3D, 0);
        glDeleteTextures(1, &name);
    }
    for (int c = 0; c < 3; ++c) {
        glPixelTransferf(transfer[c], 1.0f);
        glPixelTransferf(transfer[c + 3], 0.0f);
    }
    context->EndContext();
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * kDepth * 2);
}

BENCHMARK(BM_SetDataAndUploadLevel0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SetDataAndUploadMipChain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetDataLevel0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UploadLevel0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PeerTexImage3D)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    const char* kPeer = "BM_PeerTexImage3D/iterations:5";
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"SetData and upload of a 512x512x300 short volume, level 0", "BM_SetDataAndUploadLevel0/iterations:5",
          kPeer, "one bare glTexImage3D", "at most 2x"},
         {"SetData and upload of the same volume, full mip chain", "BM_SetDataAndUploadMipChain/iterations:3", kPeer,
          "one bare glTexImage3D"},
         {"SetData alone (the copy into the padded level 0)", "BM_SetDataLevel0/iterations:5", kPeer,
          "one bare glTexImage3D"},
         {"Upload alone of level 0 (512 slices)", "BM_UploadLevel0/iterations:5", kPeer, "one bare glTexImage3D"}});
}
