/*
 * Keeps landmarks by identifier in two maps that must change together: m_owned holds the objects
 * and m_landmarks mirrors them as plain pointers. A deleted landmark goes to m_spares, where
 * AddLandmark looks for one to reuse before it clones. m_modified stands for edits not yet saved,
 * which a complete Write settles. Read empties the set, enters the stored landmarks one by one and
 * leaves the next identifier above theirs.
 */
#include "Corlune/Landmark/Landmarks.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Tools/IFile.h"

#include <climits>

namespace Tessarin::Corlune {

Landmarks::Landmarks(const Landmarks& other) : LandmarkMap(), Landmark::IListener()
{
    CopyContents(other, true);
    // The counter goes along with the contents, so that the copy carries on numbering from where
    // the other set stood.
    m_nextIdentifier = other.m_nextIdentifier;
}

Landmarks& Landmarks::operator=(const Landmarks& other)
{
    if (this == &other)
        return *this;
    CopyContents(other, true);
    m_nextIdentifier = other.m_nextIdentifier;
    m_modified = true;
    m_changed = true;
    return *this;
}

Landmarks::~Landmarks()
{
    Clear();
}

void Landmarks::EnterClone(int32_t identifier, const Landmark& landmark)
{
    Enter(identifier, landmark.Clone());
}

void Landmarks::Enter(int32_t identifier, std::unique_ptr<Landmark> landmark)
{
    // The plain pointer has to be taken before the move, which leaves landmark null. If the
    // identifier is already in use, the second assignment destroys the object that held it.
    m_landmarks[identifier] = landmark.get();
    m_owned[identifier] = std::move(landmark);
}

void Landmarks::GiveBackIdentifiers(int32_t next)
{
    // Refuses a counter that would give out an identifier in use: with 2 and 5 held, 5 is refused
    // and 6 accepted. m_owned is ordered by key, so its last entry has the highest identifier.
    if (next < 1 || (!m_owned.empty() && m_owned.rbegin()->first >= next))
        return;
    m_nextIdentifier = next;
}

void Landmarks::Clear()
{
    const int32_t units = m_lengthUnits;
    for (auto& entry : m_owned) {
        entry.second.reset();
        m_changed = true;
    }
    m_owned.clear();
    m_landmarks.clear();
    m_spares.clear();
    m_lengthUnits = units;
}

std::unique_ptr<Landmark> Landmarks::MakeMember(const Landmark& landmark)
{
    if (m_spares.empty())
        return landmark.Clone();
    // Just the front spare is tried. One of another class is destroyed on return and a clone takes
    // its place.
    std::unique_ptr<Landmark> spare = std::move(m_spares.front());
    m_spares.pop_front();
    if (!(spare->GetClassID() == landmark.GetClassID()))
        return landmark.Clone();
    // The spare still has this set as its listener, so its copy reaches the set.
    spare->Copy(landmark);
    return spare;
}

int32_t Landmarks::AddLandmark(const Landmark& landmark)
{
    std::unique_ptr<Landmark> member = MakeMember(landmark);
    if (!member)
        return -1;
    // The number is drawn only once a member exists, so a failed clone uses none up. A reused
    // spare still carries the identifier it was deleted under until the next line replaces it.
    const int32_t identifier = m_nextIdentifier++;
    member->SetIdentifier(identifier);
    member->SetListener(this);
    Enter(identifier, std::move(member));
    m_modified = true;
    m_changed = true;
    return identifier;
}

bool Landmarks::DeleteLandmark(int32_t identifier)
{
    const auto found = m_owned.find(identifier);
    if (found == m_owned.end())
        return false;
    // The object is moved out before the erase, which would otherwise destroy it.
    m_spares.push_back(std::move(found->second));
    m_owned.erase(found);
    m_landmarks.erase(identifier);
    m_modified = true;
    m_changed = true;
    return true;
}

void Landmarks::SetLengthUnits(int32_t units)
{
    if (units == m_lengthUnits)
        return;
    m_lengthUnits = units;
    m_changed = true;
}

void Landmarks::SetModified(bool modified)
{
    m_modified = modified;
    for (auto& [identifier, landmark] : m_owned)
        landmark->SetModified(modified);
}

bool Landmarks::IsModified() const
{
    // A deleted landmark can no longer be asked, so the set needs a flag of its own besides those
    // of its landmarks.
    if (m_modified)
        return true;
    for (const auto& [identifier, landmark] : m_owned)
        if (!landmark->IsTemporary() && landmark->IsModified())
            return true;
    return false;
}

bool Landmarks::Write(Tools::IFile& file, bool leaveOutTemporary)
{
    std::vector<Landmark*> written;
    GetLandmarks(written, leaveOutTemporary ? kLeaveOutTemporary : 0);
    int32_t section = 0;
    file.BeginSection("Corlune::Landmarks", &section);
    // The number written is that of the landmarks picked above, which is how many entries Read
    // will ask for. After a failure the remaining writes are skipped, but the loop and section are
    // still closed.
    bool ok = file.WriteInt(kVersion, "Corlune::Landmarks::VERSION") &&
              file.WriteInt(m_lengthUnits, "Length Units") &&
              file.WriteInt(int32_t(written.size()), "Number of landmarks");
    int32_t loop = 0;
    file.BeginLoop("Landmarks", 0, &loop);
    for (size_t i = 0; ok && i < written.size(); ++i) {
        int32_t item = 0;
        file.BeginLoopItem(int32_t(i), &item);
        ok = file.WriteString(written[i]->GetClassID().GetName(), "Landmark object class ID") &&
             written[i]->Write(file);
        file.EndLoopItem(item);
    }
    file.EndLoop(loop);
    file.EndSection(section);
    // A save that did not get everything out keeps the set marked as unsaved.
    if (ok)
        m_modified = false;
    return ok;
}

bool Landmarks::ReadEntry(Tools::IFile& file, int32_t version, Type::ClassID& classId)
{
    // Above version 256 each entry names its class. Older entries have no name, and classId keeps
    // the plain landmark class that Read starts with.
    if (version > 256) {
        std::string name;
        if (!file.ReadString(name, kMaximumClassNameLength))
            return false;
        classId = Type::ClassID(name, __FILE__, __LINE__);
    }
    std::unique_ptr<Landmark> landmark = CreateLandmark(classId);
    if (!landmark || !landmark->Read(file))
        return false;
    const int32_t identifier = landmark->GetIdentifier();
    // An identifier that is negative or read before would overwrite or lose a landmark; INT_MAX leaves no next
    // identifier to give out.
    if (identifier < 0 || identifier == INT_MAX || m_owned.count(identifier))
        return false;
    // Holds the highest identifier met so far, and Read adds one at the end: from 1, entries 3 and
    // 7 leave 7 here and 8 afterwards.
    if (identifier > m_nextIdentifier)
        m_nextIdentifier = identifier;
    landmark->SetListener(this);
    Enter(identifier, std::move(landmark));
    return true;
}

bool Landmarks::Read(Tools::IFile& file)
{
    // Emptying comes before the version check, so a refused file still leaves the set empty. A
    // failure further on keeps the entries read up to then.
    Clear();
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    int32_t units = 0, count = 0;
    bool ok = file.ReadInt(units);
    if (ok)
        m_lengthUnits = units;
    ok = ok && file.ReadInt(count);
    Type::ClassID classId = ClassID_Landmark();
    for (int32_t i = 0; ok && i < count; ++i)
        ok = ReadEntry(file, version, classId);
    if (m_nextIdentifier < INT_MAX)
        ++m_nextIdentifier;
    m_modified = false;
    m_changed = true;
    return ok;
}

}  // namespace Tessarin::Corlune
