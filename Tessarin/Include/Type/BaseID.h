/*
 * Supplies the value types that name things in the program, and the macros that stamp out
 * functions creating them. Each accessor builds a fresh object by value from a fixed text, the
 * file and line, and an optional caller, so there is no registry or shared state. The place of use
 * comes from a default argument, which C++ evaluates at the call, not inside the accessor. Since
 * the text starts with its kind and scope, as in "Datum_Mesh::Points", identifiers of different
 * kinds stay apart even when seen as the common base.
 */
#pragma once

#include "Type/CallerID.h"

#include <source_location>

namespace Tessarin::Type {

// The identifier of a data item, selection set, class or setting. Identity is the name alone: file, line and
// caller travel along for whoever reads them.
class BaseID {
public:
    // The result has an empty name, an empty file and line -1, taken from the defaults of
    // CallerID.
    BaseID() = default;
    // Both strings are taken by value and moved on, so a temporary costs no extra copy; the caller
    // is copied.
    BaseID(std::string name, std::string sourceFile, int32_t line, const CallerID& caller = CallerID())
        : m_id(std::move(name), std::move(sourceFile), line), m_caller(caller)
    {
    }

    // The reference points into this object. Accessors return temporaries, so keep the identifier
    // itself or copy the string when the name is needed beyond the full expression.
    const std::string& GetName() const { return m_id.GetName(); }
    const std::string& GetSourceFile() const { return m_id.GetSourceFile(); }
    int32_t GetLine() const { return m_id.GetLine(); }
    const CallerID& GetCaller() const { return m_caller; }
    // Neither equality nor order reads the caller, so replacing it leaves an identifier's place in
    // a sorted sequence unchanged.
    void SetCaller(const CallerID& caller) { m_caller = caller; }
    // Looks at the name only: an identifier with a file and line but no name still counts as
    // empty.
    bool IsEmpty() const { return m_id.GetName().empty(); }

    bool operator==(const BaseID& other) const { return GetName() == other.GetName(); }
    // Agrees with ==: neither of two identifiers sorts first exactly when their names match, as
    // ordered containers require. The order is plain string order, so the empty name comes before
    // all others and "ClassID_" names come before "Datum_" names.
    bool operator<(const BaseID& other) const { return GetName() < other.GetName(); }

private:
    // A CallerID used purely as storage for name, file and line; it says nothing about who made
    // the call.
    CallerID m_id;
    CallerID m_caller;
};

// Adds no data, so converting it to BaseID loses only the static type. That type lets overloads
// and parameters tell selection sets from data items at compile time.
class SelectionSet : public BaseID {
public:
    using BaseID::BaseID;
};

class ClassID : public BaseID {
public:
    using BaseID::BaseID;
};

// A command: an identifier with the label of its menu entry and its help text.
class CommandID : public BaseID {
public:
    // Has to be asked for, because the constructor below suppresses the implicit one.
    CommandID() = default;
    // Label and help sit between the name and the file, unlike in BaseID. All are strings, so
    // swapped arguments would still compile.
    CommandID(std::string name, std::string label, std::string help, std::string sourceFile, int32_t line,
              const CallerID& caller = CallerID())
        : BaseID(std::move(name), std::move(sourceFile), line, caller), m_label(std::move(label)),
          m_help(std::move(help))
    {
    }

    const std::string& GetLabel() const { return m_label; }
    const std::string& GetHelp() const { return m_help; }

private:
    // Label and help take no part in comparison: two commands of the same name are equal even if
    // these texts differ.
    std::string m_label;
    std::string m_help;
};

}  // namespace Tessarin::Type

// The accessors that make identifiers. Each accessor's qualified name is the identifier's name, and each call
// makes a new identifier from the place of use (the caller's file and line by default) and the caller.
#define TESSARIN_ID_ACCESSOR_(IdType, Scope, Name, Text)                                                              \
    namespace Scope {                                                                                               \
    inline IdType Name(const ::Tessarin::Type::CallerID& caller = ::Tessarin::Type::CallerID(),                      \
                     std::source_location where = std::source_location::current())                                 \
    {                                                                                                               \
        return IdType(Text, where.file_name(), static_cast<int32_t>(where.line()), caller);                          \
    }                                                                                                               \
    inline IdType Name(const char* file, int32_t line,                                                                \
                     const ::Tessarin::Type::CallerID& caller = ::Tessarin::Type::CallerID())                      \
    {                                                                                                               \
        return IdType(Text, file, line, caller);                                                                      \
    }                                                                                                               \
    }

// Datum_<Class>::<Name>
#define TESSARIN_DATUM(Class, Name) \
    TESSARIN_ID_ACCESSOR_(::Tessarin::Type::BaseID, Datum_##Class, Name, "Datum_" #Class "::" #Name)
// SelectionSet_<Class>::<Name>
#define TESSARIN_SELECTION_SET(Class, Name)                                                                      \
    TESSARIN_ID_ACCESSOR_(::Tessarin::Type::SelectionSet, SelectionSet_##Class, Name,                            \
                          "SelectionSet_" #Class "::" #Name)

// ClassID_<Name>, a free accessor with no class scope.
#define TESSARIN_CLASS_ID(Name)                                                                                     \
    inline ::Tessarin::Type::ClassID ClassID_##Name(const ::Tessarin::Type::CallerID& caller =                     \
                                                        ::Tessarin::Type::CallerID(),                              \
                                                    std::source_location where = std::source_location::current())  \
    {                                                                                                               \
        return ::Tessarin::Type::ClassID("ClassID_" #Name, where.file_name(), static_cast<int32_t>(where.line()),  \
                                         caller);                                                                  \
    }

// Command_<Class>::<Name> with its menu label and help text.
#define TESSARIN_COMMAND(Class, Name, Label, Help)                                                                  \
    namespace Command_##Class {                                                                                     \
    inline ::Tessarin::Type::CommandID Name(const ::Tessarin::Type::CallerID& caller = ::Tessarin::Type::CallerID(), \
                                            std::source_location where = std::source_location::current())          \
    {                                                                                                               \
        return ::Tessarin::Type::CommandID("Command_" #Class "::" #Name, Label, Help, where.file_name(),            \
                                           static_cast<int32_t>(where.line()), caller);                            \
    }                                                                                                               \
    }

// CallerID_<Class>::<Name>, which has no caller of its own.
#define TESSARIN_CALLER_ID(Class, Name)                                                                             \
    namespace CallerID_##Class {                                                                                    \
    inline ::Tessarin::Type::CallerID Name(std::source_location where = std::source_location::current())           \
    {                                                                                                               \
        return ::Tessarin::Type::CallerID("CallerID_" #Class "::" #Name, where.file_name(),                        \
                                          static_cast<int32_t>(where.line()));                                     \
    }                                                                                                               \
    }
