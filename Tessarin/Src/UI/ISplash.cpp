/*
 * Destroys the splash window with its object and by default supplies no text or background colour.
 */
#include "UI/ISplash.h"

namespace Tessarin::UI {

ISplash::~ISplash()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

bool ISplash::GetTextColor(uint8_t (&)[3])
{
    return false;
}

bool ISplash::GetBackgroundColor(uint8_t (&)[3])
{
    return false;
}

}  // namespace Tessarin::UI
