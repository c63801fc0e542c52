#pragma once

namespace Tessarin::App {

// What an application asks of its main loop before the loop starts.
struct StartupOptions {
    // Whether the loop sets up COM for its thread; there is no COM here, so the loop only records the wish.
    bool InitializeCom = false;
};

}  // namespace Tessarin::App
