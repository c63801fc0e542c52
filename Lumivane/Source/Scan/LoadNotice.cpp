/*
 * Words the notices a load can raise and puts them in front of the user. The text builders only
 * return strings made from paths, reasons and names; showing one is a separate call to
 * ShowLoadNotice. That call raises a process-wide counter and then picks the message box or the
 * test report. A caller can read the counter before and after a step to learn whether something
 * was shown in between.
 */
#include "LoadNotice.h"

#include "Tools/QATestReport.h"
#include "Tools/StringUtilities.h"
#include "UI/CommonDialogs.h"

#include <algorithm>
#include <atomic>

const char* const kSupportedFileTypesText = "Supported file types include:\r\n"
                                            "\r\n- DICOM image files (*; *.dcm)"
                                            "\r\n- NIfTI image files (*.nii)"
                                            "\r\n- ANALYZE image files (*.hdr)"
                                            "\r\n- Bioptigen OCT image files (*.oct)"
                                            "\r\n"
                                            "\r\n- 3D Systems stereolithography format ASCII and binary (*.stl)"
                                            "\r\n- Stanford triangle format (*.ply)"
                                            "\r\n- Wavefront object format (*.obj)"
                                            "\r\n- VRML format (*.wrl)"
                                            "\r\n- Quillomere format (*.qlmr)";

namespace {

// Atomic, so notices raised on different threads are all counted without a lock.
std::atomic<uint64_t> g_noticesShown{0};

}  // namespace

void ShowLoadNotice(const std::string& text)
{
    // Counted before the text goes out, so the count is already raised while the box is open, and
    // automated runs count too.
    ++g_noticesShown;
    if (Tessarin::UI::IsAutomatedRun()) {
        Tessarin::Tools::ReportTestMessageLines(text);
        return;
    }
    Tessarin::UI::ShowMessageBox(text, nullptr, Tessarin::UI::kButtonOk);
}

bool AreAllFilesGone(const std::vector<Tessarin::Tools::FilePath>& files)
{
    // none_of is true for an empty range, so emptiness is tested first. One file that still exists
    // makes the answer false.
    return !files.empty() &&
           std::none_of(files.begin(), files.end(), [](const Tessarin::Tools::FilePath& file) { return file.Exists(); });
}

std::string FilesGoneText(const std::vector<Tessarin::Tools::FilePath>& files)
{
    constexpr const char* kReadAgain = "after the specimen folder was read. The folder is read again.";
    // The list must hold at least one file, because both wordings read front().
    if (files.size() == 1)
        return "The file " + files.front().GetFullPath() + " is no longer there: it was moved or deleted " +
               kReadAgain;
    return Tessarin::Tools::FormatToString("The %zu files of the series, the first of them %s, are no longer there: "
                                           "they were moved or deleted %s",
                                           files.size(), files.front().GetFullPath().c_str(), kReadAgain);
}

uint64_t GetLoadNoticeCount()
{
    return g_noticesShown.load();
}

std::string UnopenableFileText(const Tessarin::Tools::FilePath& file)
{
    return "The file " + file.GetFullPath() + " is of no kind that this program opens.\r\n\r\n" +
           kSupportedFileTypesText;
}

std::string UnreadableProjectText(const Tessarin::Tools::FilePath& file, const std::string& reason)
{
    return "The project file " + file.GetFullPath() + " could not be read: " + reason;
}

std::string NonFiniteProjectText(const Tessarin::Tools::FilePath& file, const std::vector<std::string>& leftOut)
{
    if (leftOut.empty())
        return std::string();
    std::string names = leftOut.front();
    // The last name is joined with "and", the earlier ones with commas: a, b, c reads "a, b and
    // c", and two names read "a and b".
    for (size_t i = 1; i < leftOut.size(); ++i)
        names += (i + 1 == leftOut.size() ? " and " : ", ") + leftOut[i];
    const char* their = leftOut.size() == 1 ? "its values are" : "their values are";
    return "The project file " + file.GetFullPath() + " was opened without " + names + ": " + their +
           " not finite numbers.";
}
