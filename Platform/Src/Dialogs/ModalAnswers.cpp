/*
 * Holds the answers that tests queue for modal questions and the last question of each recorded
 * kind. The dialogs record a question, then call TakeModalAnswer, which hands out answers in the
 * order they were queued, and turn to CanShowModalWindow only when it gives none. With no display
 * attached any thread may take an answer; with one, only the display's thread may. One mutex
 * guards the queue and the records.
 */
#include "ModalAnswers.h"

#include "../Core/DisplayBackend.h"

#include "Platform/Testing.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace Platform::Detail {

namespace {

// Not recursive, so a function that holds it must not call another that locks it.
std::mutex AnswerMutex;
std::deque<ModalAnswer> Answers;
Testing::MessageBoxRecord LastBox;
Testing::FileDialogRecord LastFile;
Testing::FolderBrowserRecord LastFolder;

void Queue(ModalAnswer answer)
{
    std::lock_guard<std::mutex> lock(AnswerMutex);
    Answers.push_back(std::move(answer));
}

bool AskedOffDisplayThread()
{
    return GetDisplayBackend() != nullptr && DisplayBackendThread() != GetCurrentThreadId();
}

}  // namespace

std::optional<ModalAnswer> TakeModalAnswer()
{
    // A queued answer stands for the person at the display: a question the display cannot show, asked off its
    // thread, takes its default as it would without a test, and the answer waits for a question that can be
    // shown.
    if (AskedOffDisplayThread())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(AnswerMutex);
    if (Answers.empty())
        return std::nullopt;
    ModalAnswer answer = std::move(Answers.front());
    Answers.pop_front();
    return answer;
}

bool CanShowModalWindow()
{
    return GetDisplayBackend() != nullptr && DisplayBackendThread() == GetCurrentThreadId();
}

void ReportModal(const std::string& text)
{
    // Flushed at once, so the line is out even if the process ends abruptly afterwards.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

void RecordQuestion(const Testing::MessageBoxRecord& record)
{
    std::lock_guard<std::mutex> lock(AnswerMutex);
    // Replaces the previous record, so a test has to read it before the next question of this
    // kind.
    LastBox = record;
}

void RecordQuestion(const Testing::FileDialogRecord& record)
{
    std::lock_guard<std::mutex> lock(AnswerMutex);
    LastFile = record;
}

void RecordQuestion(const Testing::FolderBrowserRecord& record)
{
    std::lock_guard<std::mutex> lock(AnswerMutex);
    LastFolder = record;
}

}  // namespace Platform::Detail

namespace Platform::Testing {

using Detail::ModalAnswer;

void QueueButtonAnswer(int buttonId)
{
    ModalAnswer answer;
    answer.kind = ModalAnswer::Kind::Button;
    answer.button = buttonId;
    Detail::Queue(answer);
}

void QueueFileAnswer(const std::vector<std::string>& paths)
{
    ModalAnswer answer;
    answer.kind = ModalAnswer::Kind::Files;
    // An empty list is queued as it is; the file dialog refuses it when it takes the answer.
    answer.paths = paths;
    Detail::Queue(answer);
}

void QueueFolderAnswer(const std::string& folder)
{
    ModalAnswer answer;
    answer.kind = ModalAnswer::Kind::Folder;
    // Exactly one path, which the folder browser relies on when it reads the first.
    answer.paths = {folder};
    Detail::Queue(answer);
}

void QueueMenuAnswer(UINT commandId)
{
    ModalAnswer answer;
    answer.kind = ModalAnswer::Kind::Menu;
    // A message box, file dialog or folder browser that takes this answer refuses it, and it is
    // used up all the same.
    answer.menuId = commandId;
    Detail::Queue(answer);
}

void QueueCancelAnswer()
{
    // A default-built answer is already of kind Cancel.
    Detail::Queue(ModalAnswer{});
}

void ClearAnswers()
{
    std::lock_guard<std::mutex> lock(Detail::AnswerMutex);
    // Empties the queue only; the recorded questions stay.
    Detail::Answers.clear();
}

size_t QueuedAnswerCount()
{
    std::lock_guard<std::mutex> lock(Detail::AnswerMutex);
    return Detail::Answers.size();
}

}  // namespace Platform::Testing

namespace Platform::Testing {

MessageBoxRecord LastMessageBox()
{
    std::lock_guard<std::mutex> lock(Detail::AnswerMutex);
    // Returned as a copy made under the lock; before the first box it is a default-built record.
    return Detail::LastBox;
}

FileDialogRecord LastFileDialog()
{
    std::lock_guard<std::mutex> lock(Detail::AnswerMutex);
    return Detail::LastFile;
}

FolderBrowserRecord LastFolderBrowser()
{
    std::lock_guard<std::mutex> lock(Detail::AnswerMutex);
    return Detail::LastFolder;
}

}  // namespace Platform::Testing
