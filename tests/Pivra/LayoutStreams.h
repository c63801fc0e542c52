#pragma once

#include "Tools/Box2D.h"
#include "Tools/MemoryFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace LumivaneTest {

// A memory stream opened for reading and writing, filled by the writer and rewound for reading.
inline void OpenStream(Tessarin::Tools::MemoryFile& file)
{
    ASSERT_TRUE(file.OpenForReadWrite("layout"));
}

inline void Fill(Tessarin::Tools::MemoryFile& file, const std::function<void(Tessarin::Tools::MemoryFile&)>& write)
{
    OpenStream(file);
    write(file);
    file.Rewind();
}

// The same rectangle in all three designs.
struct Rectangles {
    explicit Rectangles(const Tessarin::Tools::Box2D<float>& box) : boxes{box, box, box} {}
    Tessarin::Tools::Box2D<float> boxes[3];
};

}  // namespace LumivaneTest
