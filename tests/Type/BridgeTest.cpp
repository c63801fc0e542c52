/*
 * Checks how an interface object and its implementation, tied together through IBridge, reach each
 * other and who destroys what. A Probe creates a ProbeImp and hands itself over as owner;
 * Probe::Value goes through GetCheckedBridgeAs and gives 0 when no implementation is found.
 * g_alive counts the living implementations, so that the tests can follow their lifetimes.
 */
#include "Type/IBridge.h"

#include "TraceRecorder.h"

#include <gtest/gtest.h>

using namespace Tessarin::Type;
using LumivaneTest::TraceRecorder;

namespace {

// A minimal bridge interface with a forwarder, as the library's interfaces are built.
class IProbe : public IBridge {
public:
    using IBridge::IBridge;
    virtual int Value() = 0;
};

class ProbeImp;

class Probe : public IProbe {
public:
    Probe();
    Probe(const Probe& other);
    int Value() override
    {
        auto* implementation = GetCheckedBridgeAs<IProbe>(this, "IProbe", "Probe.h", 10);
        return implementation != nullptr ? implementation->Value() : 0;
    }
    // Cuts the link without destroying the implementation, so the caller must fetch the pointer
    // first and delete it.
    void DropImplementation() { SetBridge(nullptr, true); }
};

int g_alive = 0;

class ProbeImp : public IProbe {
public:
    explicit ProbeImp(Probe* owner) : IProbe(owner) { ++g_alive; }
    ~ProbeImp() override { --g_alive; }
    int Value() override { return 42; }
};

// Defined after ProbeImp, since creating one needs the complete type.
Probe::Probe()
{
    SetBridge(new ProbeImp(this), true);
}

Probe::Probe(const Probe& other) : IProbe(other)
{
    // With a shared implementation, two probes would each destroy the same object.
    SetBridge(new ProbeImp(this), true);
}

}  // namespace

TEST(Bridge, ChecksReportTheirTwoTextsWithCodeMinus4)
{
    TraceRecorder trace;
    EXPECT_EQ(CheckBridge(nullptr, "ITimer", "Tools/ITimer.h", 51), nullptr);
    Probe probe;
    IBridge* implementation = probe.GetBridge();
    probe.DropImplementation();
    EXPECT_EQ(probe.Value(), 0);
    ASSERT_EQ(trace.Count(), 2u);
    EXPECT_EQ(trace.Lines()[0], "Tools/ITimer.h(51) : [ITimer::](-4) Invalid calling object\r\n");
    EXPECT_EQ(trace.Lines()[1], "Probe.h(10) : [IProbe::](-4) Invalid bridge pointer\r\n");
    delete implementation;
}

TEST(Bridge, ForwardersReachTheImplementationAndCopiesGetTheirOwn)
{
    ASSERT_EQ(g_alive, 0);
    {
        Probe first;
        EXPECT_EQ(first.Value(), 42);
        {
            Probe copy(first);
            EXPECT_EQ(g_alive, 2);
            EXPECT_NE(copy.GetBridge(), first.GetBridge());
        }
        EXPECT_EQ(g_alive, 1);
        EXPECT_EQ(first.Value(), 42);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Bridge, DestroyingTheImplementationFirstLeavesTheInterfaceWithout)
{
    TraceRecorder trace;
    Probe probe;
    // This also clears the probe's link, so the probe's destructor finds nothing left to delete.
    delete probe.GetBridge();
    EXPECT_EQ(probe.GetBridge(), nullptr);
    EXPECT_EQ(GetBridge(&probe), nullptr);
    EXPECT_EQ(GetBridge(nullptr), nullptr);
    EXPECT_EQ(probe.Value(), 0);
    // The one line comes from Value; GetBridge reports nothing, even for null.
    EXPECT_EQ(trace.Count(), 1u);
}
