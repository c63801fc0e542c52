/*
 * Checks the layer's system error texts and the contract of FormatMessageA and LocalFree around
 * them. A helper takes the route with an allocated buffer and turns failure into an empty string,
 * which the tests use to tell known codes from unknown ones. The second test calls the function
 * directly with buffers of its own, to see the failure codes and the returned length.
 */
#include "Platform/User.h"
#include "Platform/Wgl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ErrorTextOf(DWORD code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of this
    // pointer, hence the cast below.
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0)
        return "";
    // Copied before LocalFree ends the life of the block.
    std::string copy(text, length);
    EXPECT_EQ(LocalFree(text), nullptr);
    return copy;
}

}  // namespace

TEST(ErrorTexts, EveryCodeTheLayerSetsHasAText)
{
    const DWORD codes[] = {ERROR_SUCCESS,
                           ERROR_ACCESS_DENIED,
                           ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_INVALID_DATA,
                           ERROR_INVALID_PARAMETER,
                           170,
                           ERROR_INVALID_WINDOW_HANDLE,
                           ERROR_INVALID_HOOK_HANDLE,
                           ERROR_TLW_WITH_WSCHILD,
                           ERROR_CANNOT_FIND_WND_CLASS,
                           ERROR_WINDOW_OF_OTHER_THREAD,
                           ERROR_CLASS_ALREADY_EXISTS,
                           ERROR_CLASS_DOES_NOT_EXIST,
                           ERROR_CLASS_HAS_WINDOWS,
                           ERROR_INVALID_INDEX,
                           ERROR_INVALID_THREAD_ID,
                           ERROR_TIMEOUT,
                           ERROR_INVALID_PIXEL_FORMAT,
                           ERROR_INVALID_OPERATION};
    for (DWORD code : codes)
        EXPECT_FALSE(ErrorTextOf(code).empty()) << code;
    // Compared whole, so a trailing line break would fail here.
    EXPECT_EQ(ErrorTextOf(ERROR_INVALID_WINDOW_HANDLE), "The window handle is not valid.");
    EXPECT_EQ(ErrorTextOf(ERROR_CLASS_ALREADY_EXISTS), "A window class of that name already exists.");
}

TEST(ErrorTexts, UnknownCodesOtherSourcesAndSmallBuffersFail)
{
    EXPECT_EQ(ErrorTextOf(999999), "");
    // The helper returns before LocalFree on failure, so the error is still that of
    // FormatMessageA.
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);

    char buffer[8];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "text", 0, 0, buffer, sizeof(buffer), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Eight bytes cannot hold this text: the call must fail with 0 rather than cut it short.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_CANNOT_FIND_WND_CLASS, 0, buffer,
                             sizeof(buffer), nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char fits[64];
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_TIMEOUT, 0, fits, sizeof(fits), nullptr);
    EXPECT_EQ(std::string(fits), "The operation timed out.");
    // The length leaves out the terminating null: 24 for this text.
    EXPECT_EQ(length, std::string(fits).size());

    // Only blocks of FormatMessageA are freed; anything else is handed back.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalFree(fits), static_cast<HLOCAL>(fits));
}
