#pragma once

// What the benchmarks that race an outside tool share: a scratch folder of their own and a way to run the tool.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace LumivaneBench {

// A fresh folder under the system's temporary folder, removed when the program ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivane-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            m_path = buffer.data();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

    void Write(const std::string& name, const void* data, size_t n) const
    {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    }

private:
    std::filesystem::path m_path;
};

// Runs a peer tool inside folder; the command is ours, made of fixed words and our own file names.
inline bool RunPeer(const ScratchFolder& folder, const std::string& command)
{
    std::string line = "cd '" + folder.Path().string() + "' && (" + command + ") > /dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Slices of a phantom as a CT series holds them: 16-bit values varying smoothly, with a little noise.
inline std::vector<uint8_t> MakeVolumeBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    uint32_t noise = 12345;
    for (size_t i = 0; i + 1 < n; i += 2) {
        noise = noise * 1103515245u + 12345u;
        size_t voxel = i / 2;
        int x = static_cast<int>(voxel % 512), y = static_cast<int>(voxel / 512 % 512);
        int dx = x - 256, dy = y - 256;
        uint16_t value = dx * dx + dy * dy < 200 * 200 ? uint16_t(1000 + (x ^ y) % 64 + ((noise >> 16) & 15)) : 0;
        bytes[i] = static_cast<uint8_t>(value);
        bytes[i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
}

}  // namespace LumivaneBench
