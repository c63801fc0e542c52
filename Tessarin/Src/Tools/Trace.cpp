/*
 * Formats trace messages for one process-wide sink guarded by a mutex; without a sink, a message
 * is dropped before it is formatted.
 */
#include "Tools/Trace.h"

#include "Tools/StringUtilities.h"

#include <cstdarg>
#include <mutex>

namespace Tessarin::Tools {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

TraceSink& Sink()
{
    static TraceSink sink;
    return sink;
}

}  // namespace

void Trace(const char* format, ...)
{
    // Copied under the lock but called outside it, so a sink may itself call Trace or SetTraceSink
    // without deadlock.
    TraceSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (!sink)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatToStringV(format, arguments);
    va_end(arguments);
    sink(text);
}

TraceSink SetTraceSink(TraceSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    std::swap(Sink(), sink);
    return sink;
}

}  // namespace Tessarin::Tools
