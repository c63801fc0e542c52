// Reading a capture back: ReadImage of a 3840x2160 pbuffer (the main view's 3x capture of a 1280x720 client) into
// an RGBA image, top row first and opaque. Peer: one bare glReadPixels(GL_RGBA, GL_UNSIGNED_BYTE) of the same
// pixels from the same pbuffer into one buffer, the least any program does to get a frame out of GL.

#include <GL/glew.h>

#include "GL/BridgeToWin32/BaseGLContextImp.h"
#include "GL/BridgeToWin32/GLPBufferImp.h"
#include "Tools/Image2DRgba.h"
#include "GLUI/IGL/IGLPBuffer.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace Tessarin;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

class CapturePBuffer : public UI::GLPBuffer {
public:
    void ResetContext(bool) override {}
    void OnRender() override
    {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

CapturePBuffer& Capture()
{
    static CapturePBuffer* pbuffer = [] {
        auto* made = new CapturePBuffer;
        Tools::Vector2D<int> size(kWidth, kHeight);
        if (!made->Create(size))
            std::abort();
        return made;
    }();
    return *pbuffer;
}

void BM_ReadImage(benchmark::State& state)
{
    CapturePBuffer& pbuffer = Capture();
    Tools::Image2DRgba image;
    for (auto _ : state) {
        pbuffer.ReadImage(image);
        benchmark::DoNotOptimize(image.GetData());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

void BM_PeerReadPixels(benchmark::State& state)
{
    CapturePBuffer& pbuffer = Capture();
    auto* implementation = dynamic_cast<UI::GLPBufferImp*>(pbuffer.GetBridge());
    UI::BaseGLContextImp* context = implementation != nullptr ? implementation->GetContextImp() : nullptr;
    if (context == nullptr || !context->BeginContext()) {
        state.SkipWithError("no pbuffer context");
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    context->EndContext();
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

BENCHMARK(BM_ReadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("LUMIVANE_HEADLESS", "1", 1);
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"ReadImage of a 3840x2160 pbuffer", "BM_ReadImage", "BM_PeerReadPixels",
                                          "bare glReadPixels", "at most 3x"}});
}
