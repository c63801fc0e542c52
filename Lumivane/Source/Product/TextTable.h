#pragma once

#include "Type/BaseID.h"

#include <cstddef>
#include <string>
#include <utility>

// The fixed texts a product class answers for some of its data items.
using TextEntry = std::pair<Tessarin::Type::BaseID, const char*>;

// Writes the entry's text for the identifier; false, leaving the value, when the table has none.
template <size_t N>
bool LookUpText(const TextEntry (&texts)[N], const Tessarin::Type::BaseID& id, std::string& value)
{
    for (const auto& [datum, text] : texts)
        if (id == datum) {
            value = text;
            return true;
        }
    return false;
}
