#include "InviteDialogFixture.h"

using namespace InviteTest;

using InviteOnScreen = InviteDialog;

// On the display: Tab walks from the first name through the edits to OK and Cancel, typed text reaches its field,
// and Enter confirms from Cancel as from anywhere else.
TEST_F(InviteOnScreen, TabWalksTheDialogAndEnterConfirmsTheTypedTextsFromAnyControl)
{
    std::string first;
    std::string last;
    std::string institution;
    std::string email = "kept@example.org";
    std::vector<std::string> visited;
    auto tab = [] { Platform::Testing::InjectKeyPress(VK_TAB); };
    auto note = [&] { visited.push_back(WindowTextOf(GetFocus())); };
    UITest::ModalScript script({[] { TypeInto(Edits().at(0), "Grace"); },
                                [] { TypeInto(Edits().at(1), "Hopper"); },
                                [] { TypeInto(Edits().at(2), "Navy"); }, [] { SetFocus(Edits().at(0)); }, tab, note,
                                tab, note, tab, note, tab, note, tab, note,
                                [] { Platform::Testing::InjectKeyPress(VK_RETURN); }});
    ASSERT_EQ(InviteContactWorkflow::ShowDialog(first, last, institution, email, kTitle,
                                                Tessarin::Tools::Vector2D<int>(0, 0)),
              1);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(visited, (std::vector<std::string>{"Hopper", "Navy", "kept@example.org", "OK", "Cancel"}));
    EXPECT_EQ((std::vector<std::string>{first, last, institution, email}),
              (std::vector<std::string>{"Grace", "Hopper", "Navy", "kept@example.org"}));
}
