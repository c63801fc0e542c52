/*
 * Writes the kit's progress text to standard output, flushed at each call, and turns a status into
 * text, empty when OpenNI gives none.
 */
#include "VR/ISensorServerKit.h"

#include <XnStatus.h>

#include <cstdio>

namespace Tessarin::VR {

void ISensorServerKit::Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string GetSensorStatusText(SensorStatus status)
{
    const char* text = xnGetStatusString(status);
    return text != nullptr ? text : std::string();
}

}  // namespace Tessarin::VR
