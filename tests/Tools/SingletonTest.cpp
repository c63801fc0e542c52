/*
 * Checks how singletons are registered, found, destroyed in order and created when threads race.
 * Most tests use a registry of their own and objects that write their life into a log, which is
 * then compared with the expected order. The log is declared before the registry, so it outlives
 * it. The last test goes through the shared access functions, with an atomic pointer as cache that
 * must be null again after destruction.
 */
#include "Tools/SingletonAccess.h"
#include "Tools/SingletonRegistry.h"

#include "TraceRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarin::Tools;
using Tessarin::Type::ClassID;

namespace {

// A singleton under any name that writes its life into a shared log.
class Recorded : public ISingleton {
public:
    // The log is borrowed, not owned, and the destructor still writes to it, so it must outlive
    // this object.
    Recorded(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~Recorded() override { m_log->push_back("~" + m_name); }
    ClassID GetClassID() override { return ClassID(m_name, __FILE__, __LINE__); }
    void OnCreate() override { m_log->push_back("create " + m_name); }
    void OnDestroy() override { m_log->push_back("destroy " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Keeps the names from the OnDestroy lines, in order: "destroy ClassID_A" gives "ClassID_A", while
// lines for creation and deletion are skipped.
std::vector<std::string> Destroyed(const std::vector<std::string>& log)
{
    std::vector<std::string> names;
    for (const std::string& line : log) {
        // Searching backwards from position 0 can match only at the start of the line. The prefix
        // is 8 characters long, which is what substr cuts off.
        if (line.rfind("destroy ", 0) == 0)
            names.push_back(line.substr(8));
    }
    return names;
}

}  // namespace

TEST(Singleton, ADuplicateRegistrationDeletesTheOfferedObjectQuietly)
{
    std::vector<std::string> log;
    SingletonRegistry registry;
    auto* first = new Recorded("ClassID_Duplicate", &log);
    EXPECT_TRUE(registry.Register(first, 0, 1));
    // The registry deletes an object it turns down, so the caller must not touch the pointer after
    // a false answer.
    EXPECT_FALSE(registry.Register(new Recorded("ClassID_Duplicate", &log), 0, 1));
    // The destructor line stands alone: neither OnCreate nor OnDestroy ran for the rejected
    // object.
    EXPECT_EQ(log, std::vector<std::string>{"~ClassID_Duplicate"});
    // Found although file and line differ from those in the registered identifier, so the name
    // alone decides.
    EXPECT_EQ(registry.Find(ClassID("ClassID_Duplicate", "", 0)), first);
    EXPECT_FALSE(registry.Register(nullptr, 0, 1));
}

TEST(Singleton, DestructionFollowsSequencesThenNamesWithTheRegistryIdentifierLast)
{
    std::vector<std::string> log;
    LumivaneTest::TraceRecorder trace;
    SingletonRegistry registry;
    // Listed out of order on purpose of the check: higher sequences are destroyed first and equal
    // ones go by name, so PerformanceInstrument precedes SensorServer at 0.
    const std::vector<std::pair<std::string, int>> entries = {
        {"ClassID_Tessarin_Internal_ClassIDSingleton", 50},
        {"ClassID_SensorServerSingleton", 0},
        {"ClassID_Tessarin_Internal_WGlewContextInfoSingleton", -1400},
        {"ClassID_PerformanceInstrumentSingleton", 0},
        {"ClassID_Tessarin_Internal_TimerSingleton", -1000},
    };
    for (const auto& [name, sequence] : entries)
        ASSERT_TRUE(registry.Register(new Recorded(name, &log), sequence, 7));

    auto order = registry.GetDestructionSequencePointers(false);
    ASSERT_EQ(order.size(), 5u);
    // The identifier singleton was registered with 50, which would put it first. It is moved one
    // below the lowest other sequence instead: -1400 - 1 = -1401.
    EXPECT_EQ(order.back().sequence, -1401);
    // Two of the five names lack the prefix "ClassID_Tessarin_Internal_", and two entries are left
    // when the argument is true.
    EXPECT_EQ(registry.GetDestructionSequencePointers(true).size(), 2u);

    registry.DestroyAllSingletonObjects(7, true);
    EXPECT_EQ(Destroyed(log), (std::vector<std::string>{
                                  "ClassID_PerformanceInstrumentSingleton", "ClassID_SensorServerSingleton",
                                  "ClassID_Tessarin_Internal_TimerSingleton",
                                  "ClassID_Tessarin_Internal_WGlewContextInfoSingleton",
                                  "ClassID_Tessarin_Internal_ClassIDSingleton"}));
    // Each destroyed singleton traces three pieces: before OnDestroy, after it, and after
    // deletion. Five singletons make 15.
    ASSERT_EQ(trace.Count(), 15u);
    EXPECT_EQ(trace.Lines()[0], "Tessarin is destroying singleton [  0 :      0] from module 0x00000007: "
                                "ClassID_PerformanceInstrumentSingleton              (before call to OnDestroy)");
    EXPECT_EQ(trace.Lines()[1], " (after OnDestroy and before object deletion)");
    EXPECT_EQ(trace.Lines()[2], " (done)\r\n");
    EXPECT_EQ(registry.GetDestructionSequencePointers(false).size(), 0u);

    trace.Clear();
    registry.DestroyAllSingletonObjects(7, true);
    EXPECT_EQ(trace.Count(), 0u) << "an empty table traces nothing";
}

TEST(Singleton, TheRegistryIdentifierGoesBelowMinusOneWhenNothingIsNegative)
{
    std::vector<std::string> log;
    SingletonRegistry registry;
    registry.Register(new Recorded("ClassID_Tessarin_Internal_ClassIDSingleton", &log), 0, 1);
    registry.Register(new Recorded("ClassID_A", &log), 3, 1);
    auto order = registry.GetDestructionSequencePointers(false);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].sequence, 3);
    // The only other sequence is 3, yet the result is -1 and not 2: the identifier singleton goes
    // below zero even when nothing else does.
    EXPECT_EQ(order[1].sequence, -1);
}

TEST(Singleton, AOneModulePassDestroysOnlyThatModulesSingletons)
{
    std::vector<std::string> log;
    LumivaneTest::TraceRecorder trace;
    SingletonRegistry registry;
    registry.Register(new Recorded("ClassID_A", &log), 0, 1);
    registry.Register(new Recorded("ClassID_B", &log), 0, 2);
    registry.Register(new Recorded("ClassID_C", &log), -5, 1);
    registry.DestroyAllSingletonObjects(1, false);
    EXPECT_EQ(Destroyed(log), (std::vector<std::string>{"ClassID_A", "ClassID_C"}));
    ASSERT_EQ(trace.Count(), 6u);
    // Index 3 is the first piece of the second singleton, as each one traces three. It shows
    // position 1 and the sequence -5 of ClassID_C.
    EXPECT_NE(trace.Lines()[3].find("[  1 :     -5]"), std::string::npos) << trace.Lines()[3];
    EXPECT_NE(registry.Find(ClassID("ClassID_B", "", 0)), nullptr);
    EXPECT_EQ(registry.Find(ClassID("ClassID_A", "", 0)), nullptr);
}

namespace {

// Instances alive and OnCreate calls are counted apart, so the race test can tell a second object
// from a second initialisation.
std::atomic<int> g_raceAlive{0};
std::atomic<int> g_raceCreated{0};

class RaceSingleton : public ISingleton {
public:
    RaceSingleton() { ++g_raceAlive; }
    ~RaceSingleton() override;
    ClassID GetClassID() override { return ClassID("ClassID_RaceSingleton", __FILE__, __LINE__); }
    void OnCreate() override { ++g_raceCreated; }
};

std::atomic<RaceSingleton*> g_raceCached{nullptr};

// Defined outside the class because it uses the cache pointer, which can be declared only once the
// class is known.
RaceSingleton::~RaceSingleton()
{
    --g_raceAlive;
    // Takes this object out of the cache, which could otherwise go on pointing to deleted memory.
    ReleaseCachedSingleton(g_raceCached, this);
}

}  // namespace

TEST(Singleton, ThreadsRacingOnFirstUseShareOneInstance)
{
    std::vector<RaceSingleton*> seen(8, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            // Holds the threads back until all have been started, so that their first requests
            // fall close together.
            while (!go.load())
                std::this_thread::yield();
            // Each thread writes its own element, and the vector keeps its size, so no lock is
            // needed.
            seen[i] = ObtainSingleton(g_raceCached, ClassID("ClassID_RaceSingleton", __FILE__, __LINE__), 0);
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (RaceSingleton* instance : seen)
        EXPECT_EQ(instance, seen[0]);
    EXPECT_EQ(g_raceAlive.load(), 1);
    EXPECT_EQ(g_raceCreated.load(), 1);
    EXPECT_EQ(FindSingleton(ClassID("ClassID_RaceSingleton", "", 0)), seen[0]);

    // Runs after the joins, when no thread can ask for the instance any more. It deletes the
    // shared instance, and the destructor brings the count and the cache back to their starting
    // state.
    DestroyAllSingletons();
    EXPECT_EQ(g_raceAlive.load(), 0);
    EXPECT_EQ(g_raceCached.load(), nullptr);
}
