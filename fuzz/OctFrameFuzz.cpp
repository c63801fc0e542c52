// Arbitrary bytes as an OCT frame file: reading the header and then the whole file must end in the reader's
// runtime error or the frame allocation error, never in a crash, a hang or an allocation beyond the ring's size.
#include "Oct/FrameAllocationError.h"
#include "Oct/FrameLoader.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr uint64_t kRingLimit = 64ull << 20;

// A private temporary file holding the input, removed again when the input is done.
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size)
    {
        char name[] = "/tmp/oct-fuzz-XXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor < 0)
            std::abort();
        m_path = name;
        for (size_t written = 0; written < size;) {
            const ssize_t n = write(descriptor, data + written, size - written);
            if (n <= 0)
                std::abort();
            written += size_t(n);
        }
        close(descriptor);
    }
    ~InputFile() { unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// What the ring of the header's values would take.
uint64_t RingBytes(const Frames& ring)
{
    const unsigned __int128 frame = (unsigned __int128)uint64_t(std::max(ring.GetLinesPerFrame(), 0)) *
                                    uint64_t(std::max(ring.GetSamplesPerLine(), 0)) * 2 * (ring.GetDoppler() ? 2 : 1);
    const unsigned __int128 total = frame * uint64_t(std::max(ring.GetFrameBuffers(), 0));
    return total > kRingLimit ? kRingLimit + 1 : uint64_t(total);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cout.setstate(std::ios::failbit);
    FrameLoader::SetSubframePause(std::chrono::milliseconds(0));
    FrameLoader::SetMemoryLimit(kRingLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputFile input(data, size);
    Frames ring(false);
    FrameLoader loader(ring);
    try {
        loader.LoadHeader(input.Path());
    } catch (const std::runtime_error&) {
    } catch (const FrameAllocationError&) {
    }
    if (RingBytes(ring) > kRingLimit)
        return 0;
    try {
        int type = 0;
        bool ok = false;
        loader.Load(input.Path(), type, ok, false);
    } catch (const std::runtime_error&) {
    } catch (const FrameAllocationError&) {
    }
    return 0;
}
