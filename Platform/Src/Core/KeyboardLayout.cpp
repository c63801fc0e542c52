/*
 * Turns a virtual key with its shift and control state into a character, without keeping any
 * state. Letters, digits and the numeric pad are worked out by range, and the remaining keys are
 * looked up in a table.
 */
#include "KeyboardLayout.h"

#include "Platform/User.h"

namespace Platform::Detail {

namespace {

struct KeyCharacters {
    int key;
    char plain;
    char shifted;
};

constexpr KeyCharacters Punctuation[] = {
    {VK_SPACE, ' ', ' '},      {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_1, ';', ':'},     {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
    {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},     {VK_RETURN, '\r', '\r'},  {VK_BACK, '\b', '\b'},    {VK_TAB, '\t', '\t'},
    {VK_ESCAPE, 27, 27},
};

// Indexed by the digit's value: shift with '2' reads index 2 and gives '@'.
constexpr char ShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

int CharacterForKey(int virtualKey, bool shift, bool control)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Control wins over shift and gives the codes 1 to 26: 'C' becomes 67 - 65 + 1 = 3.
        if (control)
            return virtualKey - 'A' + 1;
        return shift ? virtualKey : virtualKey - 'A' + 'a';
    }
    // Past the letters control suppresses the character, even for Return, Tab and Backspace.
    if (control)
        return 0;
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? ShiftedDigits[virtualKey - '0'] : virtualKey;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return '0' + virtualKey - VK_NUMPAD0;
    for (const KeyCharacters& entry : Punctuation)
        if (entry.key == virtualKey)
            return shift ? entry.shifted : entry.plain;
    return 0;
}

}  // namespace Platform::Detail
