#pragma once

#include "Platform/Testing.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform::Detail {

// One answer queued by a test for the next modal question.
struct ModalAnswer {
    enum class Kind { Button, Files, Folder, Menu, Cancel };
    Kind kind = Kind::Cancel;
    int button = 0;
    std::vector<std::string> paths;
    UINT menuId = 0;
};

// The next queued answer; none for a question asked off the display's thread while a display is attached.
std::optional<ModalAnswer> TakeModalAnswer();
// True when a modal window can be shown to a person: a display is attached and this is its thread.
bool CanShowModalWindow();
// What a headless question asked and how it was answered, on standard error.
void ReportModal(const std::string& text);
// Keeps what a question asked for Platform::Testing's Last... seams.
void RecordQuestion(const Testing::MessageBoxRecord& record);
void RecordQuestion(const Testing::FileDialogRecord& record);
void RecordQuestion(const Testing::FolderBrowserRecord& record);

}  // namespace Platform::Detail
