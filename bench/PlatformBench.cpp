// The cost of the platform layer's message core and drawing. Work: 10,000 cross-thread SendMessageA round trips to
// a window whose thread waits in GetMessageA; 10,000 PostMessageA + GetMessageA + DispatchMessageA on one thread;
// FillRect over a 1920x1080 memory bitmap; 100 lines of 9 pt text with TextOutA (no peer). Peers: a round trip over
// a std::mutex and std::condition_variable between two threads; a std::deque under a std::mutex; std::fill of the
// same pixels.

#include "Platform/Gdi.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Each benchmark iteration handles this many messages, so a reported 20 ms means 2 microseconds
// per message.
constexpr int kMessages = 10000;

// Answers wParam + 1, the same small work as the peer's server thread: 41 comes back as 42. Other
// messages, such as those sent while the window is created, need the default handling.
LRESULT Echo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return static_cast<LRESULT>(wParam) + 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

void BM_SendMessageAcrossThreads(benchmark::State& state)
{
    // Hands over the window handle and holds back the timing thread until the window exists.
    std::promise<HWND> ready;
    // A window belongs to the thread that creates it, and its procedure runs there. Creation,
    // message loop and destruction therefore all happen in this thread, which makes each send from
    // outside a real switch between threads.
    std::thread owner([&ready] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Echo;
        windowClass.lpszClassName = "BenchEcho";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, "BenchEcho", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ready.set_value(window);
        MSG msg;
        // Sent messages are served while the thread waits inside GetMessageA; WM_QUIT makes it
        // return 0 and ends the loop.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(window);
    });
    HWND window = ready.get_future().get();
    DWORD ownerThread = GetWindowThreadProcessId(window, nullptr);
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i)
            benchmark::DoNotOptimize(SendMessageA(window, WM_USER, static_cast<WPARAM>(i), 0));
    // The quit message has to come before the join, which would otherwise wait forever for a
    // thread still in its message loop.
    PostThreadMessageA(ownerThread, WM_QUIT, 0, 0);
    owner.join();
}

void BM_PeerConditionVariableRoundTrip(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    // -1 stands for "nothing there"; real requests start at 0 and real answers at 1.
    int request = -1, answer = -1;
    bool stop = false;
    std::thread server([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition is tested before sleeping, so a request made before the server first
            // waits is not lost. Waiting releases the mutex, which lets the other side in.
            changed.wait(lock, [&] { return stop || request >= 0; });
            if (stop)
                return;
            answer = request + 1;
            // Cleared so that the server sleeps until the next request instead of answering this
            // one again.
            request = -1;
            changed.notify_all();
        }
    });
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            request = i;
            // Without this reset the wait below could accept the answer to the previous request.
            // For i = 7 it wakes once the server has stored 8.
            answer = -1;
            changed.notify_all();
            changed.wait(lock, [&] { return answer >= 0; });
            benchmark::DoNotOptimize(answer);
        }
    {
        // Set under the mutex, so that the change cannot fall between the server's test of the
        // condition and its going to sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    server.join();
}

void BM_PostAndGetMessage(benchmark::State& state)
{
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MSG msg;
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) {
            // Posting first means that GetMessageA finds a message waiting and need not block; the
            // queue holds one benchmark message at a time.
            PostMessageA(window, WM_USER, static_cast<WPARAM>(i), 0);
            GetMessageA(&msg, nullptr, 0, 0);
            DispatchMessageA(&msg);
        }
    DestroyWindow(window);
}

void BM_PeerLockedQueue(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<MSG> queue;
    for (auto _ : state)
        for (int i = 0; i < kMessages; ++i) {
            {
                // The inner block releases the mutex before it is locked again for the pop; the
                // same thread may not lock a std::mutex twice.
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(MSG{nullptr, WM_USER, static_cast<WPARAM>(i), 0, 0, {}});
            }
            std::lock_guard<std::mutex> lock(mutex);
            benchmark::DoNotOptimize(queue.front());
            queue.pop_front();
        }
}

void BM_FillRectFullHd(benchmark::State& state)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1920, 1080);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // Right and bottom are exclusive, so this covers all 1920 * 1080 = 2,073,600 pixels.
    RECT all{0, 0, 1920, 1080};
    for (auto _ : state)
        FillRect(dc, &all, brush);
    // The bitmap has to be deselected before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void BM_PeerStdFillFullHd(benchmark::State& state)
{
    std::vector<uint32_t> pixels(1920 * 1080);
    for (auto _ : state) {
        // RGB(10, 20, 30) is 0x001E140A, so this is the brush's colour with the top byte set.
        std::fill(pixels.begin(), pixels.end(), 0xFF1E140Au);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_TextOutHundredLines(benchmark::State& state)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The last line starts at y = 99 * 15 = 1485, so all hundred fit into the height.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 1600);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // A negative height asks for the character height: 12 pixels are 9 pt at 96 dpi.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_ROMAN, "MS Shell Dlg 2");
    SelectObject(dc, font);
    const char* line = "Specimen 0042: isosurface at 350 HU, 3 landmarks, voxel 0.25 x 0.25 x 0.5 mm";
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            TextOutA(dc, 4, i * 15, line, -1);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

// Wall time, because the calling thread sleeps while the other one works and its CPU time would
// miss that part. It also adds the "/real_time" that main's names carry.
BENCHMARK(BM_SendMessageAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerConditionVariableRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostAndGetMessage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerLockedQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStdFillFullHd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutHundredLines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // These names must match the registered ones. The text benchmark runs too but enters no ratio.
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"cross-thread SendMessageA vs condition-variable round trip", "BM_SendMessageAcrossThreads/real_time",
          "BM_PeerConditionVariableRoundTrip/real_time"},
         {"PostMessageA + GetMessageA vs locked deque", "BM_PostAndGetMessage", "BM_PeerLockedQueue"},
         {"FillRect vs std::fill, 1920x1080", "BM_FillRectFullHd", "BM_PeerStdFillFullHd"}});
}
