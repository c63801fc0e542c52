#pragma once

#include "Type/Result.h"

#include <cstdint>

namespace Tessarin::Type {

// The common base of both sides of a bridge: an interface object that callers hold and the platform
// implementation that does its work. Each side knows the other; the interface side owns the implementation.
class IBridge {
public:
    IBridge() = default;
    // An implementation is built around its interface object, which it does not own.
    explicit IBridge(IBridge* implementation) : m_implementation(implementation), m_ownsImplementation(false) {}
    // A copy starts without implementation; copy constructors of interfaces make a fresh one.
    IBridge(const IBridge&) {}
    IBridge& operator=(const IBridge&) { return *this; }
    virtual ~IBridge();

    virtual IBridge* GetBridge() const { return m_implementation; }
    virtual void ClearBridge() { m_implementation = nullptr; }

protected:
    // True on an interface object (it owns what it forwards to), false on an implementation built around its owner.
    bool OwnsBridge() const { return m_ownsImplementation; }
    void SetBridge(IBridge* implementation, bool owns)
    {
        m_implementation = implementation;
        m_ownsImplementation = owns;
    }

private:
    IBridge* m_implementation = nullptr;
    bool m_ownsImplementation = true;
};

inline IBridge* GetBridge(const IBridge* object)
{
    return object != nullptr ? object->GetBridge() : nullptr;
}

// The check every forwarder makes: a null object or one without implementation is reported as a fatal error
// (class = the interface's name, code -4) and answers null.
IBridge* CheckBridge(const IBridge* object, const char* interfaceName, const char* sourceFile, int32_t line);

template <typename Interface>
Interface* GetCheckedBridgeAs(const IBridge* object, const char* interfaceName, const char* sourceFile,
                              int32_t line)
{
    return dynamic_cast<Interface*>(CheckBridge(object, interfaceName, sourceFile, line));
}

// The same for an interface whose other side is always of that interface: an implementation that only the
// interface's own factory makes, or the owner an implementation was built around. No run-time type test is made,
// which every forwarded call would pay.
template <typename Interface>
Interface* GetCheckedBridgeOf(const IBridge* object, const char* interfaceName, const char* sourceFile, int32_t line)
{
    return static_cast<Interface*>(CheckBridge(object, interfaceName, sourceFile, line));
}

}  // namespace Tessarin::Type
