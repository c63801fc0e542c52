#pragma once

#include "Type/BaseID.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tessarin::Tools {
class IFile;
}

TESSARIN_DATUM(Attributes, Name)
TESSARIN_DATUM(Configuration2D, TabOrder)
TESSARIN_DATUM(Region2D, NormalFontSize)
TESSARIN_DATUM(Region2D, BigFontSize)

namespace Tessarin::Pivra {

// The property bag of every named layout object and of every widget placed in a layout cell: identifier name to
// value text, with a changed flag. Only the identifier's name is kept.
class Attributes {
public:
    using Entry = std::pair<Type::BaseID, std::string>;

    static constexpr int32_t kVersion = 256;

    Attributes() = default;
    explicit Attributes(const std::string& name);
    Attributes(const Attributes& other);
    Attributes& operator=(const Attributes& other);
    virtual ~Attributes() = default;

    Attributes& SetName(const std::string& name);
    std::string GetName() const;

    Attributes& Set(const Type::BaseID& id, const std::string& value);
    bool Get(const Type::BaseID& id, std::string& value) const;
    bool Has(const Type::BaseID& id) const;
    Attributes& Remove(const Type::BaseID& id);
    void Clear();
    size_t GetNumberOfEntries() const { return m_entries.size(); }

    void ToList(std::vector<Entry>& list) const;
    Attributes& FromList(const std::vector<Entry>& list);

    bool IsAttributesChanged() const { return m_changed; }
    void SetAttributesChanged(bool changed) { m_changed = changed; }

    // The "Attributes" record, embedded in the record of the object that carries the attributes.
    virtual bool Read(Tools::IFile& file);
    virtual bool Write(Tools::IFile& file);

protected:
    bool ReadAttributes(Tools::IFile& file);
    bool WriteAttributes(Tools::IFile& file);

private:
    // Plain byte order of the names.
    std::map<std::string, std::string> m_entries;
    bool m_changed = false;
};

}  // namespace Tessarin::Pivra
