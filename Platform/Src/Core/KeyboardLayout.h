#pragma once

namespace Platform::Detail {

// The character a key gives on a US keyboard, or 0 for a key that gives none.
int CharacterForKey(int virtualKey, bool shift, bool control);

}  // namespace Platform::Detail
