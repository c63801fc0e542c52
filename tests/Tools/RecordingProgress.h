/*
 * Stands in for a progress display in tests: reset totals and formatted status texts are appended
 * to two public vectors in call order, while positions and text lists are accepted and dropped.
 */
#pragma once

#include "Tools/ProgressManager.h"
#include "Tools/StringUtilities.h"

#include <cstdarg>
#include <string>
#include <vector>

// Records the resets and the formatted status texts that long image-stack work reports.
class RecordingProgress : public Tessarin::Tools::ProgressManager {
public:
    RecordingProgress() : ProgressManager(1, false, 100) {}

    void OnStatusText(const std::vector<std::string>&) override {}
    bool SetPosition(int32_t) override { return true; }
    void Reset(int32_t total) override { resets.push_back(total); }
    bool SetStatusText(const char* format, ...) override
    {
        va_list values;
        va_start(values, format);
        // Formatted before va_end, while the argument list is still valid.
        texts.push_back(Tessarin::Tools::FormatToStringV(format, values));
        va_end(values);
        return true;
    }

    std::vector<int32_t> resets;
    std::vector<std::string> texts;
};
