#include "ViewCapture.h"

#include "Tools/Image2DRgba.h"
#include "Tools/StringUtilities.h"
#include "UI/IWindow.h"

bool ViewCapture::Capture(Tessarin::UI::IWindow& view)
{
    Tessarin::Tools::Image2DRgba picture;
    view.CaptureImage(picture);
    if (IsEmpty(picture))
        return false;
    Offer(picture);
    return true;
}

bool ViewCapture::Offer(Tessarin::Tools::Image2DRgba& picture)
{
    if (IsEmpty(picture))
        return false;
    Tessarin::Tools::FilePath path = GetProposal();
    ++m_counter;
    if (!picture.BrowseAndSave(path))
        return false;
    m_folder = path.GetFolder();
    m_stem = MakeStem(path.GetName());
    return true;
}

Tessarin::Tools::FilePath ViewCapture::GetProposal() const
{
    std::string name;
    Tessarin::Tools::FormatString(name, "%s%02d", m_stem.c_str(), m_counter);
    Tessarin::Tools::FilePath path;
    // A folder that went away since the last save leaves the dialog to start where it does.
    path.SetFolder(m_folder.IsEmpty() || m_folder.Exists() ? m_folder : Tessarin::Tools::Folder(std::string()));
    // Set apart from the folder, so that a stem holding a dot is not cut at it.
    path.SetName(name);
    return path;
}

bool ViewCapture::IsEmpty(const Tessarin::Tools::Image2DRgba& picture)
{
    return picture.GetWidth() < 1 || picture.GetHeight() < 1;
}

std::string ViewCapture::MakeStem(const std::string& name)
{
    const size_t end = name.find_last_not_of("0123456789");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}
