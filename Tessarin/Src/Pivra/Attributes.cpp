/*
 * Keeps a set of named text values and stores them in a file. Entries are keyed by the name of an
 * id alone, and the object's own name is one of them. Calls that alter the set raise a changed
 * flag, which reading and writing the entries lower again. Read and Write only pass on to
 * ReadAttributes and WriteAttributes, which must agree on the order of the fields.
 */
#include "Pivra/Attributes.h"

#include "Pivra/LayoutForms.h"
#include "Tools/IFile.h"

namespace Tessarin::Pivra {

Attributes::Attributes(const std::string& name)
{
    SetName(name);
}

// A copy counts as changed, whatever the state of its source.
Attributes::Attributes(const Attributes& other) : m_entries(other.m_entries), m_changed(true) {}

Attributes& Attributes::operator=(const Attributes& other)
{
    if (this == &other)
        return *this;
    m_entries = other.m_entries;
    m_changed = true;
    return *this;
}

Attributes& Attributes::SetName(const std::string& name)
{
    return Set(Datum_Attributes::Name(), name);
}

std::string Attributes::GetName() const
{
    std::string name;
    Get(Datum_Attributes::Name(), name);
    return name;
}

Attributes& Attributes::Set(const Type::BaseID& id, const std::string& value)
{
    m_entries[id.GetName()] = value;
    m_changed = true;
    return *this;
}

// On a miss the value stays as it was, so GetName gives an empty string for an object without a
// name.
bool Attributes::Get(const Type::BaseID& id, std::string& value) const
{
    auto found = m_entries.find(id.GetName());
    if (found == m_entries.end())
        return false;
    value = found->second;
    return true;
}

bool Attributes::Has(const Type::BaseID& id) const
{
    return m_entries.count(id.GetName()) != 0;
}

Attributes& Attributes::Remove(const Type::BaseID& id)
{
    m_entries.erase(id.GetName());
    m_changed = true;
    return *this;
}

void Attributes::Clear()
{
    m_entries.clear();
    m_changed = true;
}

void Attributes::ToList(std::vector<Entry>& list) const
{
    list.clear();
    // Only names are kept, so the ids are made anew without a source file or line; FromList needs
    // no more than the name.
    for (const auto& [name, value] : m_entries)
        list.emplace_back(Type::BaseID(name, "", -1), value);
}

Attributes& Attributes::FromList(const std::vector<Entry>& list)
{
    m_entries.clear();
    // If a name is repeated, the last value wins.
    for (const auto& [id, value] : list)
        m_entries[id.GetName()] = value;
    m_changed = true;
    return *this;
}

bool Attributes::Read(Tools::IFile& file)
{
    return ReadAttributes(file);
}

bool Attributes::Write(Tools::IFile& file)
{
    return WriteAttributes(file);
}

// A refused version leaves everything as it was; otherwise the entries read completely before a failure stay.
bool Attributes::ReadAttributes(Tools::IFile& file)
{
    int32_t version = 0;
    bool ok = file.ReadInt(version);
    if (version > kVersion)
        return false;
    int32_t count = 0;
    ok = ok && file.ReadInt(count);
    // Each entry takes at least its two length fields.
    ok = ok && FitsInStream(file, count, 8);
    // The version has been accepted by now; a count that could not be read still empties the set.
    m_entries.clear();
    for (int32_t i = 0; ok && i < count; ++i) {
        std::string name;
        std::string value;
        // Both parts go into locals first, so an entry cut off after its name is not stored.
        ok = file.ReadString(name) && file.ReadString(value);
        if (ok)
            m_entries[name] = value;
    }
    m_changed = false;
    return ok;
}

bool Attributes::WriteAttributes(Tools::IFile& file)
{
    file.BeginObject("Attributes", nullptr);
    bool ok = file.WriteInt(kVersion, "Attributes::VERSION") &&
              file.WriteInt(static_cast<int32_t>(m_entries.size()), "Number of attributes");
    for (auto entry = m_entries.begin(); ok && entry != m_entries.end(); ++entry)
        ok = file.WriteString(entry->first, "Attribute ID") && file.WriteString(entry->second, "Attribute Value");
    file.EndObject(0);
    m_changed = false;
    return ok;
}

}  // namespace Tessarin::Pivra
