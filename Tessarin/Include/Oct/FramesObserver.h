#pragma once

// Told by a frame ring when it is initialised and released; both only trace.
class FramesObserver {
public:
    void NotifyInit();
    void NotifyRelease();
};
