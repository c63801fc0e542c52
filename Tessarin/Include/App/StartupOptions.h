#pragma once

namespace Tessarin::App {

// What an application asks of its main loop before the loop starts.
struct StartupOptions {
    // Whether the loop sets up COM (apartment-threaded) for its thread; there is no COM here, so the flag is
    // kept and changes nothing.
    bool InitializeCom = true;
};

}  // namespace Tessarin::App
