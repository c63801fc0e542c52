#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Every test program runs with HOME (and so the documents folder) in a temporary folder of its own, so that no
// test reads or writes the settings of the person who runs it.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto home = std::make_unique<LumivaneTest::TempFolder>();
    setenv("HOME", home->Path().c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    int result = RUN_ALL_TESTS();
    home.reset();
    return result;
}
