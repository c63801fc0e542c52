/*
 * Answers message boxes from the queue, from a window, or with the box's default button.
 * MessageBoxA turns the type flags into a list of button ids, and that list drives the rest: the
 * default, the answer to closing the box, the check of a queued answer and the window's buttons.
 * The question is recorded before any answer is sought. With no queued answer and no display on
 * this thread, the default is returned and reported on standard error.
 */
#include "ModalAnswers.h"
#include "ModalWindow.h"

#include "Platform/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Platform::Detail {

namespace {

struct ButtonName {
    int id;
    const char* text;
};

const ButtonName ButtonNames[] = {{IDOK, "OK"},         {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
                                  {IDIGNORE, "Ignore"}, {IDYES, "Yes"},       {IDNO, "No"}};

const char* NameOf(int id)
{
    for (const ButtonName& entry : ButtonNames)
        if (entry.id == id)
            return entry.text;
    return "?";
}

std::vector<int> ButtonsOf(UINT type)
{
    // Types not listed get OK alone, so the list is never empty; DefaultOf relies on that. The
    // order matters too, since the default is a position in it.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int DefaultOf(const std::vector<int>& buttons, UINT type)
{
    // The default's position sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives 1, which is No
    // in a Yes/No box. A position beyond the last button falls back to the first.
    size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

bool Has(const std::vector<int>& buttons, int id)
{
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

// Closing the box without a button: Cancel where there is one, OK for a box with OK alone; other boxes cannot be
// closed that way (0).
int CloseAnswer(const std::vector<int>& buttons)
{
    if (Has(buttons, IDCANCEL))
        return IDCANCEL;
    return buttons.size() == 1 ? buttons.front() : 0;
}

std::string Describe(LPCSTR text, LPCSTR caption, const std::vector<int>& buttons)
{
    std::string line = std::string("Message box \"") + (caption ? caption : "Error") + "\": " + (text ? text : "") +
                       " [";
    for (size_t i = 0; i < buttons.size(); ++i)
        line += std::string(i ? "/" : "") + NameOf(buttons[i]);
    return line + "]";
}

ModalIcon IconOf(UINT type)
{
    // The mask keeps the icon bits only, so button and default flags do not disturb the match.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return {'x', RGB(200, 40, 40)};
    case MB_ICONQUESTION:
        return {'?', RGB(40, 90, 200)};
    case MB_ICONWARNING:
        return {'!', RGB(220, 160, 0)};
    case MB_ICONINFORMATION:
        return {'i', RGB(40, 90, 200)};
    default:
        return {};
    }
}

int AnswerFromQueue(const ModalAnswer& answer, const std::vector<int>& buttons, const std::string& question)
{
    if (answer.kind == ModalAnswer::Kind::Button && Has(buttons, answer.button))
        return answer.button;
    // Cancel fits only a box that can be closed without a button. For a Yes/No box CloseAnswer
    // gives 0, and the answer is refused below.
    if (answer.kind == ModalAnswer::Kind::Cancel && CloseAnswer(buttons))
        return CloseAnswer(buttons);
    // Taken as the box's default, a wrong answer would pass for a real choice; refused, it is a cancel.
    ReportModal(question + ": the queued answer is no button of this box; Cancel");
    // Returned even if the box has no Cancel button, so a caller that tests for IDYES, as the
    // overwrite question does, takes it as a no.
    return IDCANCEL;
}

}  // namespace

}  // namespace Platform::Detail

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    using namespace Platform::Detail;
    std::vector<int> buttons = ButtonsOf(type);
    int fallback = DefaultOf(buttons, type);
    std::string question = Describe(text, caption, buttons);
    Platform::Testing::MessageBoxRecord record;
    record.owner = owner;
    record.text = text ? text : "";
    // The window shows "Error" for a null caption; the record keeps null and empty apart.
    record.hasCaption = caption != nullptr;
    record.caption = caption ? caption : "";
    record.type = type;
    RecordQuestion(record);
    if (std::optional<ModalAnswer> answer = TakeModalAnswer())
        return AnswerFromQueue(*answer, buttons, question);
    if (CanShowModalWindow()) {
        std::vector<ModalButton> modalButtons;
        for (int id : buttons)
            modalButtons.push_back({id, NameOf(id)});
        return RunModalWindow(owner, caption ? caption : "Error", text ? text : "", modalButtons, fallback,
                              CloseAnswer(buttons), IconOf(type));
    }
    ReportModal(question + ": " + NameOf(fallback));
    return fallback;
}
