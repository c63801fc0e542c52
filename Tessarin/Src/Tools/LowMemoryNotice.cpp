/*
 * Builds the text shown when memory runs out and hands it to an installed sink, or to stderr if
 * there is none. The notice appears at most once until it is re-armed, and not at all in QA test
 * mode. The flags are atomics, while the sink is guarded by a mutex.
 */
#include "Tools/LowMemoryNotice.h"

#include "Tools/StringUtilities.h"
#include "Tools/Version.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Tessarin::Tools {

namespace {

std::atomic<bool> g_qaTestMode{false};
std::atomic<bool> g_noticeAvailable{true};

std::mutex& NoticeMutex()
{
    static std::mutex mutex;
    return mutex;
}

NoticeSink& CurrentNoticeSink()
{
    // Built on first use, so a sink can be installed even while other static objects are still
    // being constructed.
    static NoticeSink sink;
    return sink;
}

}  // namespace

std::string GetLowMemoryNoticeText()
{
    std::string text = "This application was unable to allocate enough memory to continue properly.";
    text += "\r\n\r\nTry closing any unnecessary programs to free-up memory for this application. Or consider "
            "installing more RAM into your computer.";
    if (GetLibraryBits() == 32) {
        text += "\r\n\r\nThis is a 32 bit application, which means it cannot access more than 2GB of memory. If your "
                "computer has more than 2GB of RAM installed and you are running a 64 bit operating system, you may "
                "be able to resolve this issue by running the 64 bit version of this application (if one is "
                "available).";
    }
    text += "\r\n\r\nIf this problem persists, please contact customer support for additional help.";
    text += FormatToString("\r\n\r\nBuild: %s x%d bit (%s)", GetLibraryBuildString().c_str(), GetLibraryBits(),
                           GetLibraryConfiguration().c_str());
    return text;
}

void ShowLowMemoryNotice()
{
    // Tested before the exchange below, so a call in QA test mode does not use up the one showing.
    if (g_qaTestMode.load())
        return;
    // Cleared before showing, so that a failure while the notice is open does not show a second one; the exchange
    // also keeps two threads that fail at once from both showing it.
    if (!g_noticeAvailable.exchange(false))
        return;
    NoticeSink sink;
    {
        // The sink is copied under the mutex but called after its release, so a sink that calls
        // SetLowMemoryNoticeSink does not deadlock.
        std::lock_guard<std::mutex> lock(NoticeMutex());
        sink = CurrentNoticeSink();
    }
    std::string text = GetLowMemoryNoticeText();
    if (sink)
        sink(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

NoticeSink SetLowMemoryNoticeSink(NoticeSink sink)
{
    std::lock_guard<std::mutex> lock(NoticeMutex());
    // The swap leaves the former sink in the parameter, which is returned so that the caller can
    // put it back later.
    std::swap(CurrentNoticeSink(), sink);
    return sink;
}

void ResetLowMemoryNoticeForTesting()
{
    g_noticeAvailable.store(true);
}

void SetQATestMode(bool on)
{
    g_qaTestMode.store(on);
}

bool IsQATestMode()
{
    return g_qaTestMode.load();
}

}  // namespace Tessarin::Tools
