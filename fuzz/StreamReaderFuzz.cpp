// Arbitrary bytes through the typed reader: every operation must fail cleanly on a cut or hostile stream, and
// no stored length or count may make it allocate more than the stream holds.
#include "Tools/ColorRgba.h"
#include "Tools/MD5.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

bool ReadOne(MemoryFile& file, uint8_t operation)
{
    std::string text;
    switch (operation % 15) {
    case 0: return file.ReadEndianMarker();
    case 1: return file.ReadString(text, operation & 0x80 ? 127 : -1);
    case 2: {
        std::vector<int32_t> values;
        return file.ReadVector(values);
    }
    case 3: {
        std::vector<std::string> values;
        return file.ReadVector(values);
    }
    case 4: {
        std::vector<MD5> values;
        return file.ReadVector(values);
    }
    case 5: return file.ReadLine(text);
    case 6: return file.ReadWord(text) || !file.IsEOF();
    case 7: return file.ReadToken(text, ',');
    case 8: {
        ColorRgba<float> colour;
        return file.ReadColorRgba(colour);
    }
    case 9: {
        uint32_t count = 0;
        if (!file.ReadUInt(count) || count > file.GetBytesLeft() / 8)
            return false;
        std::vector<double> values(count);
        return file.ReadDoubleArray(values.data(), count);
    }
    case 10: {
        bool flags[7];
        return file.ReadBoolArray(flags, 7);
    }
    case 11: {
        int64_t value = 0;
        return file.ReadInt64(value);
    }
    case 12: {
        uint8_t buffer[5];
        return file.Peek(buffer, 5);
    }
    case 13: {
        MemoryFile out;
        return file.Uncompress(out, -1, 1 << 20) || true;
    }
    default: {
        // The block form reads from the start: a copy keeps the walk through the other operations going.
        MemoryFile copy(file), out;
        return copy.UncompressByBlock(out, -1, nullptr) || true;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)) || !file.Rewind())
        return 0;
    for (int step = 0; step < 64; ++step) {
        uint8_t operation = 0;
        if (!file.ReadUChar(operation) || !ReadOne(file, operation))
            break;
    }
    return 0;
}
