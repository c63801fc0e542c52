/*
 * Checks the factory that turns a type code into a portable control object, and the default size
 * belonging to each code. Both tests walk a table of codes and include values outside the known
 * range, which must give no object or the fallback size.
 */
#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/ControlFactory.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "UI/ProgressBar.h"
#include "UI/Radio.h"
#include "UI/ScrollBar.h"
#include "UI/Slider.h"
#include "UI/Spin.h"
#include "UI/Static.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

namespace {

using namespace Tessarin::UI;

// typeid compares the exact dynamic class, where dynamic_cast would also accept a derived one. The
// null test comes first because typeid on a dereferenced null pointer throws.
template <typename Control>
bool IsA(IControl* control)
{
    return control != nullptr && typeid(*control) == typeid(Control);
}

}  // namespace

TEST(ControlFactory, EachTypeCodeMakesItsClassAndEveryOtherCodeNothing)
{
    // Indexed by code minus one, so the order matters. Codes 6 and 7, 9 and 10, and 13 and 14
    // share a class.
    const std::function<bool(IControl*)> expected[] = {
        IsA<Button>, IsA<Static>,   IsA<ListBox>,   IsA<ComboBox>, IsA<Edit>,  IsA<ScrollBar>, IsA<ScrollBar>,
        IsA<ProgressBar>, IsA<Slider>, IsA<Slider>, IsA<CheckBox>, IsA<Radio>, IsA<Spin>,      IsA<Spin>};
    for (uint32_t code = 1; code <= 14; ++code) {
        std::unique_ptr<IControl> control(CreateControlOfType(code));
        EXPECT_TRUE(expected[code - 1](control.get())) << "type code " << code;
        // Only constructed: the caller's Create makes the native control.
        if (control) {
            EXPECT_EQ(control->GetHandle(), nullptr) << "type code " << code;
        }
    }
    // Code 15 creates a native tree through CreateControl, but the factory has no class for it.
    for (uint32_t code : {0u, 15u, 16u, 0xFFFFFFFFu})
        EXPECT_EQ(CreateControlOfType(code), nullptr) << "type code " << code;
}

TEST(ControlFactory, DefaultSizesFollowTheTypeCode)
{
    struct Case {
        uint32_t code;
        int width;
        int height;
    };
    // Vertical forms swap the sides: code 6 gives 80 by 20 and code 7 gives 20 by 80. Code 15 and
    // unknown codes get 20 by 20.
    const Case cases[] = {{1, 80, 20},  {2, 80, 20},  {3, 80, 80},  {4, 80, 20},  {5, 80, 20},  {6, 80, 20},
                          {7, 20, 80},  {8, 80, 20},  {9, 80, 20},  {10, 20, 80}, {11, 80, 20}, {12, 80, 20},
                          {13, 40, 20}, {14, 20, 40}, {15, 20, 20}, {0, 20, 20},  {99, 20, 20}};
    for (const Case& c : cases) {
        const Tessarin::Tools::Vector2D<int> size = GetDefaultControlSize(c.code);
        EXPECT_EQ(size.x, c.width) << "type code " << c.code;
        EXPECT_EQ(size.y, c.height) << "type code " << c.code;
    }
}
