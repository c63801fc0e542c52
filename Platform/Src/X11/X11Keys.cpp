/*
 * Translates X key symbols to Win32 virtual-key codes, computing the contiguous ranges and looking
 * the rest up in a table. It keeps no state, so the same symbol gives the same code in whatever
 * order calls come.
 */
#include "X11Keys.h"

#include "Platform/User.h"

#include <X11/keysym.h>

namespace Platform::Detail {

namespace {

struct KeyPair {
    KeySym symbol;
    int virtualKey;
};

// Several symbols may share one code: left and right modifiers merge, and Shift+Tab, which X can
// report as ISO_Left_Tab, stays VK_TAB. The keypad's navigation symbols, sent when Num Lock is
// off, get the codes of the ordinary navigation keys.
const KeyPair Named[] = {
    {XK_BackSpace, VK_BACK},       {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},        {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},          {XK_Pause, VK_PAUSE},       {XK_Caps_Lock, VK_CAPITAL},
    {XK_Shift_L, VK_SHIFT},        {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},    {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},          {XK_Meta_R, VK_MENU},       {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},            {XK_End, VK_END},           {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},            {XK_Up, VK_UP},             {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},            {XK_Insert, VK_INSERT},     {XK_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},        {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},   {XK_KP_Divide, VK_DIVIDE},  {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},       {XK_comma, VK_OEM_COMMA},   {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},    {XK_slash, VK_OEM_2},       {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},    {XK_backslash, VK_OEM_5},   {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},     {XK_KP_Home, VK_HOME},      {XK_KP_End, VK_END},
    {XK_KP_Prior, VK_PRIOR},       {XK_KP_Next, VK_NEXT},      {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},             {XK_KP_Right, VK_RIGHT},    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},     {XK_KP_Delete, VK_DELETE},  {XK_KP_Begin, VK_CLEAR},
};

}  // namespace

int VirtualKeyOf(KeySym symbol)
{
    // Virtual-key codes of letters are their uppercase ASCII values, so both cases meet: XK_c is 2
    // past XK_a and gives 'A' + 2, which is 'C'.
    if (symbol >= XK_a && symbol <= XK_z)
        return static_cast<int>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z)
        return static_cast<int>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9)
        return static_cast<int>('0' + (symbol - XK_0));
    // Keypad digits keep codes apart from the top row: XK_KP_5 gives VK_NUMPAD0 + 5, XK_5 gives
    // '5'.
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return VK_NUMPAD0 + static_cast<int>(symbol - XK_KP_0);
    if (symbol >= XK_F1 && symbol <= XK_F12)
        return VK_F1 + static_cast<int>(symbol - XK_F1);
    // Symbols outside the ranges, F13 included, end up here; one without a row, such as XK_exclam,
    // yields 0.
    for (const KeyPair& pair : Named)
        if (pair.symbol == symbol)
            return pair.virtualKey;
    return 0;
}

}  // namespace Platform::Detail
