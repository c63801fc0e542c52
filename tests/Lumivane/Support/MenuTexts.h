#pragma once

#include "UI/IMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LumivaneTest {

// The texts of a menu's items below a parent, in order.
inline std::vector<std::string> MenuTexts(Tessarin::UI::IMenu& menu, int32_t parent)
{
    std::vector<std::string> texts;
    for (int id : menu.GetItems(parent)) {
        Tessarin::UI::IMenu::Item item;
        EXPECT_TRUE(menu.GetItem(id, item));
        texts.push_back(item.text);
    }
    return texts;
}

}  // namespace LumivaneTest
