#include "Type/String.h"

#include "Tools/ReaderLock.h"
#include "Tools/Templates.h"
#include "Tools/WriterLock.h"
#include "Type/Tessarin_Internal_ClassIDString.h"

namespace Tessarin::Type {

String::String(std::string name, std::string sourceFile, int32_t line, int32_t store, const CallerID& caller)
    : BaseID(std::move(name), std::move(sourceFile), line, caller),
      m_store(Tools::Clamp(store, kSessionStore, kApplicationStore))
{
}

std::string String::Get() const
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return {};
    ProtectedSettingsStore& store = strings->GetStore(m_store);
    Tools::ReaderLock lock(&store, "String::Get()");
    auto found = store.texts.find(GetName());
    return found != store.texts.end() ? found->second : std::string();
}

void String::Set(const std::string& value) const
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return;
    ProtectedSettingsStore& store = strings->GetStore(m_store);
    Tools::WriterLock lock(&store, "String::Set()");
    store.texts[GetName()] = value;
}

bool String::IsSet() const
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return false;
    ProtectedSettingsStore& store = strings->GetStore(m_store);
    Tools::ReaderLock lock(&store, "String::IsSet()");
    return store.texts.count(GetName()) != 0;
}

void String::Unset() const
{
    Tessarin_Internal_ClassIDString* strings = GetStringStore();
    if (strings == nullptr)
        return;
    ProtectedSettingsStore& store = strings->GetStore(m_store);
    Tools::WriterLock lock(&store, "String::Unset()");
    store.texts.erase(GetName());
}

}  // namespace Tessarin::Type
