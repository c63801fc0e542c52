#pragma once

// A send to a window of another thread waits until that thread has answered. The library's lock classes install a
// check here that the sender holds none of their locks meanwhile (the window layer cannot see them itself); it is
// called, on the sending thread, before every send that waits for another thread, with or without a time limit.

namespace Platform {

using CrossThreadSendCheck = void (*)(const char* wait);
void SetCrossThreadSendCheck(CrossThreadSendCheck check);

}  // namespace Platform
