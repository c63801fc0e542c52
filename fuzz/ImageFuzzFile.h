#pragma once

// The input of an image fuzz target as a file of its own in a private temporary folder, with the pixel limit
// lowered to 2^22 so that a header may not ask for more than a small image's memory.
#include "FuzzTempFolder.h"

#include "Tools/FilePath.h"
#include "Tools/ImagePixelLimit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class ImageFuzzFile {
public:
    ImageFuzzFile(const uint8_t* data, size_t size, const std::string& extension)
    {
        Tessarin::Tools::SetImagePixelLimit(int64_t(1) << 22);
        m_path = FuzzTempFolder() + "input" + extension;
        if (FILE* file = std::fopen(m_path.c_str(), "wb")) {
            if (size > 0)
                std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    ~ImageFuzzFile() { std::remove(m_path.c_str()); }

    Tessarin::Tools::FilePath Path() const { return Tessarin::Tools::FilePath(m_path); }

private:
    std::string m_path;
};
