/*
 * Turns error codes into text and frees the buffers handed out for it. The text comes from a fixed
 * table and is copied as it stands, so the source, language and argument parameters have no
 * effect. Blocks allocated for a caller are noted in g_blocks under g_blocksMutex, and LocalFree
 * releases only what it finds there.
 */
#include "Platform/User.h"
#include "Platform/Wgl.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

// Every code the layer sets, in our own words.
constexpr ErrorText ErrorTexts[] = {
    {0, "The operation succeeded."},
    {5, "Access was refused."},
    {6, "The handle is not valid."},
    {8, "There is not enough memory for this operation."},
    {13, "The data are not valid."},
    {87, "A parameter is not valid."},
    {122, "The buffer is too small for the data."},
    {170, "The resource is in use."},
    {317, "There is no text for this message number."},
    {1400, "The window handle is not valid."},
    {1404, "The hook handle is not valid."},
    {1406, "A top-level window cannot be created as a child window."},
    {1407, "The window class was not found."},
    {1408, "The window belongs to another thread."},
    {1410, "A window class of that name already exists."},
    {1411, "The window class does not exist."},
    {1412, "The window class still has windows."},
    {1413, "The index is not valid."},
    {1444, "The thread identifier is not valid."},
    {1460, "The operation timed out."},
    {2000, "The pixel format is not valid."},
    {4317, "The operation is not valid in this state."},
};

std::mutex g_blocksMutex;
// Blocks handed out and not yet given back; reached only with g_blocksMutex held.
std::set<void*> g_blocks;

const char* FindText(DWORD code)
{
    for (const ErrorText& entry : ErrorTexts)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

}  // namespace

// Answers the length without the terminating zero, or 0 with the last error set.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) != 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindText(messageId);
    if (text == nullptr) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const size_t length = std::strlen(text);
    // With this flag buffer is really the address of a pointer, which receives a new block; the
    // caller owns that block and returns it through LocalFree.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // Here size is a minimum: a text of 24 characters gives 25 bytes for size 0 and 64 bytes
        // for size 64. calloc clears them, so the copy below can leave out the terminating zero.
        size_t bytes = length + 1 > size ? length + 1 : size;
        auto* block = static_cast<char*>(std::calloc(bytes, 1));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text, length);
        {
            std::lock_guard<std::mutex> lock(g_blocksMutex);
            g_blocks.insert(block);
        }
        *reinterpret_cast<char**>(buffer) = block;
        return static_cast<DWORD>(length);
    }
    // The text is not cut to fit: 24 characters need a size of at least 25.
    if (length + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, length + 1);
    return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL block)
{
    if (block == nullptr)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_blocksMutex);
        // The address leaves the set before the memory is freed. The other way round, another
        // thread could be given the same address in between and have its new entry erased.
        if (g_blocks.erase(block) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
    }
    std::free(block);
    return nullptr;
}
