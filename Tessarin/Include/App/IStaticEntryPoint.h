#pragma once

#include <cstddef>

namespace Tessarin::App {

// Work that runs once on the main thread when an application starts running, before it initialises. Entry
// points are usually static objects; every one constructed joins the process-wide list, in construction order,
// and one that is destroyed leaves it.
class IStaticEntryPoint {
public:
    IStaticEntryPoint();
    IStaticEntryPoint(const IStaticEntryPoint& other);
    IStaticEntryPoint& operator=(const IStaticEntryPoint&) { return *this; }
    virtual ~IStaticEntryPoint();

    virtual void Execute() = 0;

    // Runs every entry point of the list as it stands now, in construction order; entry points made while this
    // runs wait for the next call, and one destroyed meanwhile is skipped.
    static void ExecuteAll();
    static size_t GetNumberOfEntryPoints();
};

}  // namespace Tessarin::App
