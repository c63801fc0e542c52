// builtinimages: turns the PNG drawings of the built-in pictures into the C++ source that stores them: per
// picture the hex text (capital digits) of one zlib stream at the default level of its RGBA bytes, row 0
// first, in string constants of 256 digits with a shorter last one.
//
//   builtinimages <output.cpp> <folder> <Name>...      reads <folder>/<Name>.png for every name
#include "Tools/FilePath.h"
#include "Tools/File.h"
#include "Tools/Image2DRgba.h"
#include "Tools/MemoryFile.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Tessarin::Tools;

namespace {

constexpr size_t kDigitsPerChunk = 256;

int Fail(const std::string& text)
{
    std::fprintf(stderr, "builtinimages: %s\n", text.c_str());
    return 1;
}

bool StoredText(const Image2DRgba& image, std::string& hex)
{
    MemoryFile pixels;
    MemoryFile stream;
    if (!pixels.OpenForReadWrite(std::string()) || !stream.OpenForReadWrite(std::string()))
        return false;
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        if (!pixels.WriteRaw(image.GetRow(y), uint64_t(image.GetWidth()) * 4))
            return false;
    if (!pixels.Compress(stream))
        return false;
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t* bytes = stream.GetData();
    hex.clear();
    for (uint64_t i = 0; i < stream.GetLength(); ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex.size() >= 4 && hex.compare(0, 4, "789C") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Fail("usage: builtinimages <output.cpp> <folder> <Name>...");
    std::string source =
        "// Made by tools/builtinimages from the drawings in data/builtin-images; do not edit by hand.\n"
        "#include \"BuiltInImageData.h\"\n\nnamespace Tessarin::Pivra::BuiltInImageData {\n\nnamespace {\n";
    std::string pictures;
    std::string table = "const StoredImage* const kAll[] = {\n";
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        const std::string path = std::string(argv[2]) + "/" + name + ".png";
        Image2DRgba image;
        if (!image.LoadPNG(FilePath(path)))
            return Fail("cannot read " + path);
        std::string hex;
        if (!StoredText(image, hex))
            return Fail("cannot compress " + path);
        size_t chunks = 0;
        source += "\nconst char* const k" + name + "Chunks[] = {\n";
        for (size_t at = 0; at < hex.size(); at += kDigitsPerChunk, ++chunks)
            source += "    \"" + hex.substr(at, kDigitsPerChunk) + "\",\n";
        source += "};\n";
        pictures += "const StoredImage k" + name + " = {\"" + name + "\", " + std::to_string(image.GetWidth()) +
                    ", " + std::to_string(image.GetHeight()) + ", k" + name + "Chunks, " + std::to_string(chunks) +
                    "};\n";
        table += "    &k" + name + ",\n";
    }
    source += "\n}  // namespace\n\n" + pictures + "\n" + table + "};\nconst int32_t kAllCount = " +
              std::to_string(argc - 3) + ";\n\n}  // namespace Tessarin::Pivra::BuiltInImageData\n";
    File out;
    if (!out.OpenForWrite(FilePath(argv[1])) || !out.WriteRaw(source.data(), source.size()) || !out.Close())
        return Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
