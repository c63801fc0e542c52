/*
 * Keeps, for each of three axes, the direction codes of its positive and negative ends, and turns
 * codes into names and letters. The setters derive the negative end from the positive one through
 * GetOpposite, so the two stay a pair, and the flips only exchange them.
 */
#include "Medical/Dicom/AnatomicalOrientation.h"

#include <cctype>
#include <utility>

namespace Tessarin::Medical {

namespace {

struct Direction {
    const char* name;
    const char* letter;
};

// Codes 1 to 14; each odd code's opposite is the next, each even code's the one before.
constexpr Direction kDirections[] = {
    {"Left", "L"},     {"Right", "R"},    {"Anterior", "A"}, {"Posterior", "P"}, {"Top", "T"},
    {"Bottom", "B"},   {"Dorsal", "D"},   {"Ventral", "V"},  {"Superior", "S"},  {"Inferior", "I"},
    {"Proximal", "P"}, {"Distal", "D"},   {"Medial", "M"},   {"Lateral", "L"},
};
// Has to equal the number of rows above, as IsKnown guards the indexing with it; code 1 is row 0.
constexpr int kCodes = 14;

bool IsKnown(int code)
{
    return code >= 1 && code <= kCodes;
}

void SetAxis(int code, int32_t& positive, int32_t& negative)
{
    int same = 0;
    int opposite = 0;
    AnatomicalOrientation::GetOpposite(code, same, opposite);
    positive = same;
    negative = opposite;
}

}  // namespace

// Starts with Left to Right, Anterior to Posterior and Top to Bottom.
AnatomicalOrientation::AnatomicalOrientation()
{
    SetX(1);
    SetY(3);
    SetZ(5);
}

void AnatomicalOrientation::SetX(int code)
{
    SetAxis(code, m_positiveX, m_negativeX);
}

void AnatomicalOrientation::SetY(int code)
{
    SetAxis(code, m_positiveY, m_negativeY);
}

void AnatomicalOrientation::SetZ(int code)
{
    SetAxis(code, m_positiveZ, m_negativeZ);
}

void AnatomicalOrientation::FlipX()
{
    std::swap(m_positiveX, m_negativeX);
}

void AnatomicalOrientation::FlipY()
{
    std::swap(m_positiveY, m_negativeY);
}

void AnatomicalOrientation::FlipZ()
{
    std::swap(m_positiveZ, m_negativeZ);
}

// The pairs are (1,2), (3,4) and so on: 5 gives 6, and 6 gives 5. An unknown code yields 0 for
// both, which GetName shows as "Unknown".
void AnatomicalOrientation::GetOpposite(int code, int& same, int& opposite)
{
    if (!IsKnown(code)) {
        same = opposite = 0;
        return;
    }
    same = code;
    opposite = code % 2 == 1 ? code + 1 : code - 1;
}

std::string AnatomicalOrientation::GetName(int code, bool capitalised)
{
    std::string name = IsKnown(code) ? kDirections[code - 1].name : "Unknown";
    if (!capitalised)
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

// Letters are not unique: "P" stands for Posterior and Proximal, so a letter cannot be turned back
// into a code.
std::string AnatomicalOrientation::GetLetter(int code)
{
    return IsKnown(code) ? kDirections[code - 1].letter : "";
}

// Read relies on this order of the six codes. The labels are fixed text and do not follow the
// codes held.
bool AnatomicalOrientation::Write(Tools::IFile& file) const
{
    file.BeginObject("Medical::AnatomicalOrientation", nullptr);
    bool ok = file.WriteInt(kVersion, "Medical::AnatomicalOrientation::VERSION");
    ok = ok && file.WriteInt(m_positiveX, "Left");
    ok = ok && file.WriteInt(m_negativeX, "Right");
    ok = ok && file.WriteInt(m_positiveY, "Top");
    ok = ok && file.WriteInt(m_negativeY, "Bottom");
    ok = ok && file.WriteInt(m_positiveZ, "Front");
    ok = ok && file.WriteInt(m_negativeZ, "Back");
    file.EndObject(0);
    return ok;
}

// Refuses a version newer than this code knows. After a failed read, the codes read before it keep
// their new values.
bool AnatomicalOrientation::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    bool ok = true;
    for (int32_t* code : {&m_positiveX, &m_negativeX, &m_positiveY, &m_negativeY, &m_positiveZ, &m_negativeZ})
        ok = ok && file.ReadInt(*code);
    return ok;
}

}  // namespace Tessarin::Medical
