#pragma once

#include "Type/BaseID.h"

namespace Tessarin::Type {

// A named text setting and the store it lives in: 0 the session (never saved), 1 the user, 2 the application.
// The store index is clamped to 0..2.
class String : public BaseID {
public:
    static constexpr int32_t kSessionStore = 0;
    static constexpr int32_t kUserStore = 1;
    static constexpr int32_t kApplicationStore = 2;

    String() = default;
    String(std::string name, std::string sourceFile, int32_t line, int32_t store, const CallerID& caller = CallerID());

    int32_t GetStore() const { return m_store; }

    // The stored value; empty when none was ever set.
    std::string Get() const;
    void Set(const std::string& value) const;
    // Whether a value, even an empty one, was set; Unset forgets it.
    bool IsSet() const;
    void Unset() const;

private:
    int32_t m_store = kSessionStore;
};

// What the StringUser_<Class>::<Name> accessors make: a setting of the user store.
class UserString : public String {
public:
    UserString(std::string name, std::string sourceFile, int32_t line, const CallerID& caller = CallerID())
        : String(std::move(name), std::move(sourceFile), line, kUserStore, caller)
    {
    }
};

}  // namespace Tessarin::Type

// StringUser_<Class>::<Name>
#define TESSARIN_STRING_USER(Class, Name) \
    TESSARIN_ID_ACCESSOR_(::Tessarin::Type::UserString, StringUser_##Class, Name, "StringUser_" #Class "::" #Name)
