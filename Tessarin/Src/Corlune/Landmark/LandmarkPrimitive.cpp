/*
 * Carries what landmark primitives have in common: identity, groups, annotation, selection state,
 * the listener and the stored form. Changes reach the listener through the Notify methods, which
 * do nothing without one, and some of them also raise the modified flag that a successful Write
 * lowers. GetLandmarksInUse supplies the identifiers with which the missing-landmark methods go to
 * the map. The drawing and update methods do nothing here.
 */
#include "Corlune/Landmark/LandmarkPrimitive.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkMap.h"
#include "Tools/IFile.h"
#include "Type/Selection.h"
#include "Workflow/SelectionContextState.h"

namespace Tessarin::Corlune {

// Handles two codes only: %% becomes one percent sign and the first %s becomes the text. The
// format "%s mm (%%)" with "12.5" gives "12.5 mm (%)". The inserted text is not scanned, so
// percent signs in it stay as they are.
std::string LandmarkPrimitive::FormatAnnotation(const std::string& format, const std::string& text)
{
    std::string result;
    bool replaced = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // The test for the last character comes before format[i + 1] is looked at; a lone percent
        // sign at the end is copied as it stands.
        if (format[i] != '%' || i + 1 == format.size()) {
            result += format[i];
        } else if (format[i + 1] == '%') {
            result += '%';
            ++i;
        } else if (format[i + 1] == 's' && !replaced) {
            result += text;
            replaced = true;
            ++i;
        } else {
            // Copies the percent sign alone; the next round copies the character after it, so "%d"
            // or a second "%s" comes out unchanged.
            result += format[i];
        }
    }
    return result;
}

// Written out because the modified flag has to be read with load(). A new member must be added
// here and in the assignment below. The copy keeps the identifier and the listener, so it reports
// to the same listener under the same number.
LandmarkPrimitive::LandmarkPrimitive(const LandmarkPrimitive& other)
    : m_identifier(other.m_identifier),
      m_listener(other.m_listener),
      m_temporary(other.m_temporary),
      m_modified(other.m_modified.load()),
      m_annotationFormat(other.m_annotationFormat),
      m_annotationString(other.m_annotationString),
      m_groups(other.m_groups)
{
}

LandmarkPrimitive& LandmarkPrimitive::operator=(const LandmarkPrimitive& other)
{
    m_identifier = other.m_identifier;
    m_listener = other.m_listener;
    m_temporary = other.m_temporary;
    m_modified = other.m_modified.load();
    m_annotationFormat = other.m_annotationFormat;
    m_annotationString = other.m_annotationString;
    m_groups = other.m_groups;
    return *this;
}

void LandmarkPrimitive::QueryLandmark(int, bool& answer) const
{
    answer = true;
}

void LandmarkPrimitive::OnLandmarkUpdated(int, LandmarkMap&) {}

int LandmarkPrimitive::GetSelectionState(Workflow::SelectionContextState& snapshot) const
{
    Type::Selection selection;
    if (!snapshot.GetSelection(SelectionSet_LandmarkManager::LandmarkPrimitive(), selection).IsTrue())
        return kNormal;
    // The order sets the precedence: a primitive that is hovered, in focus and selected at once
    // reports kHovered.
    if (selection.GetHoverSelection().IsSelected(m_identifier))
        return kHovered;
    if (selection.GetFocusSelection().IsSelected(m_identifier))
        return kInFocus;
    return selection.IsSelected(m_identifier) ? kSelected : kNormal;
}

void LandmarkPrimitive::SetTemporary(bool temporary)
{
    m_temporary = temporary;
    NotifyChanged();
}

// The flag is set on the landmarks in the map, so other primitives that use the same ones see it
// too. Identifiers without a landmark are passed over.
void LandmarkPrimitive::SetLandmarksMissing(bool missing, LandmarkMap& map)
{
    std::set<int32_t> landmarks;
    GetLandmarksInUse(landmarks);
    for (int32_t identifier : landmarks)
        if (Landmark* landmark = map.GetLandmark(identifier))
            landmark->SetMissing(missing);
}

bool LandmarkPrimitive::IsAnyLandmarkMissing(const LandmarkMap& map) const
{
    std::set<int32_t> landmarks;
    GetLandmarksInUse(landmarks);
    // An identifier the map does not know does not count as missing; only a landmark found and
    // flagged does.
    for (int32_t identifier : landmarks)
        if (const Landmark* landmark = map.GetLandmark(identifier); landmark && landmark->IsMissing())
            return true;
    return false;
}

void LandmarkPrimitive::AddToGroup(int group)
{
    // These two values are reserved and never stored: kAllGroups is a wildcard for IsInGroup and
    // RemoveFromGroup.
    if (group == kNoGroup || group == kAllGroups)
        return;
    m_groups.insert(group);
    NotifyChanged();
}

void LandmarkPrimitive::RemoveFromGroup(int group)
{
    // The listener is told while the primitive still belongs to the group, and also when it was
    // never in it.
    NotifyChanged();
    if (group == kAllGroups)
        m_groups.clear();
    else
        m_groups.erase(group);
}

bool LandmarkPrimitive::IsInGroup(int group) const
{
    // True for kAllGroups even if the primitive belongs to no group.
    return group == kAllGroups || m_groups.count(group) > 0;
}

// Only the format changes; the annotation string keeps its old wording until UpdateAnnotation is
// next called.
void LandmarkPrimitive::SetAnnotationFormat(const std::string& format)
{
    if (format == m_annotationFormat)
        return;
    m_annotationFormat = format;
    m_modified = true;
    NotifyChanged();
}

void LandmarkPrimitive::UpdateAnnotation(const std::string& text)
{
    // If Exchange answers false, neither the modified flag nor the listener is touched, so
    // repeated updates can stay quiet.
    if (!m_annotationString.Exchange(FormatAnnotation(m_annotationFormat, text)))
        return;
    m_modified = true;
    NotifyChanged();
}

bool LandmarkPrimitive::IsVisible(Workflow::SelectionContextState&) const
{
    return true;
}

void LandmarkPrimitive::Render2D(LandmarkManager&, const LandmarkRenderParams&) {}

void LandmarkPrimitive::Render3D(LandmarkManager&, const LandmarkRenderParams&) {}

bool LandmarkPrimitive::RenderOnSlice(LandmarkManager&, const LandmarkRenderParams&, const Tools::Ray3D<float>&,
                                      float)
{
    return false;
}

void LandmarkPrimitive::Update2D(LandmarkManager&, Workflow::SelectionContextState*) {}

void LandmarkPrimitive::Update3D(LandmarkManager&, Workflow::SelectionContextState*) {}

void LandmarkPrimitive::NotifyChanged() const
{
    if (m_listener)
        m_listener->OnPrimitiveChanged(m_identifier);
}

void LandmarkPrimitive::NotifyMarkAdded(int landmark) const
{
    // A mark of -1 holds no landmark, so there is nothing to report for it.
    if (m_listener && landmark != -1)
        m_listener->OnMarkAdded(m_identifier, landmark);
}

void LandmarkPrimitive::NotifyMarkRemoved(int landmark) const
{
    if (m_listener && landmark != -1)
        m_listener->OnMarkRemoved(m_identifier, landmark);
}

// The removal is reported while the mark still holds the old landmark, the addition once the new
// one is in place. Going from -1 to 7 reports just an addition, from 7 to -1 just a removal, and
// from 7 to 7 nothing.
bool LandmarkPrimitive::ReplaceMark(int32_t& mark, int landmark)
{
    if (mark == landmark)
        return true;
    NotifyMarkRemoved(mark);
    mark = landmark;
    m_modified = true;
    NotifyMarkAdded(landmark);
    return true;
}

bool LandmarkPrimitive::WritePrimitiveForm(Tools::IFile& file) const
{
    int32_t section = 0;
    file.BeginSection("Corlune::LandmarkPrimitive", &section);
    // The chain stops at the first failed write. Its order is the file format and has to match
    // ReadPrimitiveForm; the group count goes ahead of the groups so that the reader knows how
    // many follow.
    bool ok = file.WriteInt(kVersion, "Corlune::LandmarkPrimitive::VERSION") &&
              file.WriteInt(m_identifier, "Landmark primitive identifier") &&
              file.WriteBool(m_temporary, "Is this primitive temporary?") &&
              file.WriteString(m_annotationFormat, "Annotation format specification") &&
              file.WriteString(m_annotationString.Get(), "Annotation string") &&
              file.WriteInt(int32_t(m_groups.size()), "Number of groups");
    int32_t loop = 0;
    file.BeginLoop("Groups", 0, &loop);
    // An earlier failure skips the groups, yet the loop and the section are still closed below.
    for (auto group = m_groups.begin(); ok && group != m_groups.end(); ++group)
        ok = file.WriteInt(*group, "Group ID");
    file.EndLoop(loop);
    file.EndSection(section);
    return ok;
}

bool LandmarkPrimitive::Write(Tools::IFile& file)
{
    // The flag is lowered only after everything was written, so a failed save leaves the primitive
    // marked as modified.
    const bool ok = WritePrimitiveForm(file);
    if (ok)
        m_modified = false;
    return ok;
}

bool LandmarkPrimitive::ReadPrimitiveForm(Tools::IFile& file)
{
    int32_t version = 0;
    // Older versions are accepted and newer ones refused, before any member has changed.
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    int32_t identifier = 0, groups = 0;
    bool temporary = false;
    bool ok = file.ReadInt(identifier) && file.ReadBool(temporary);
    if (ok) {
        m_identifier = identifier;
        m_temporary = temporary;
    }
    // Forms up to version 256 hold no annotation; reading one leaves the present format and string
    // in place.
    if (ok && version > 256) {
        std::string format, annotation;
        ok = file.ReadString(format) && file.ReadString(annotation);
        if (ok) {
            m_annotationFormat = std::move(format);
            m_annotationString.Set(std::move(annotation));
        }
    }
    ok = ok && file.ReadInt(groups);
    // The old groups go only once the new count has been read. A count of 0 or less then leaves
    // the primitive in no group.
    if (ok)
        m_groups.clear();
    for (int32_t i = 0; ok && i < groups; ++i) {
        int32_t group = 0;
        ok = file.ReadInt(group);
        // Goes through AddToGroup, so reserved values are dropped and the listener hears of each
        // group as it is added.
        if (ok)
            AddToGroup(group);
    }
    m_modified = false;
    NotifyChanged();
    return ok;
}

bool LandmarkPrimitive::Read(Tools::IFile& file)
{
    return ReadPrimitiveForm(file);
}

}  // namespace Tessarin::Corlune
