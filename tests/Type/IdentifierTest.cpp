/*
 * Checks how the identifiers declared by the TESSARIN_ macros report themselves and compare. An
 * accessor such as Datum_ProgressLink::StatusText yields an identifier whose name is the very text
 * by which it is called. Called without arguments it records the place of the call; it also
 * accepts a file and line, or a caller identifier that is kept with it. Comparison looks at the
 * name alone, and commands carry a label and a help text as well.
 */
#include "Type/BaseID.h"

#include <gtest/gtest.h>

TESSARIN_DATUM(ProgressLink, StatusText)
TESSARIN_SELECTION_SET(MainWorkflow, Tab)
TESSARIN_CLASS_ID(Scan)
TESSARIN_COMMAND(MainWorkflow, AddLength, "Add length", "Add a length primitive between the two selected points")
TESSARIN_CALLER_ID(MainWorkflow, FromEditUI)

using namespace Tessarin::Type;

TEST(Identifiers, AccessorsNameTheirIdentifierAndThePlaceOfUse)
{
    BaseID id = Datum_ProgressLink::StatusText();
    EXPECT_EQ(id.GetName(), "Datum_ProgressLink::StatusText");
    // The accessor is called two lines above, so a line inserted between the two breaks the
    // expected number.
    EXPECT_EQ(id.GetLine(), __LINE__ - 2);
    EXPECT_NE(id.GetSourceFile().find("IdentifierTest.cpp"), std::string::npos);
    EXPECT_EQ(id.GetCaller().GetName(), "");
    EXPECT_EQ(id.GetCaller().GetLine(), -1);

    EXPECT_EQ(SelectionSet_MainWorkflow::Tab().GetName(), "SelectionSet_MainWorkflow::Tab");
    EXPECT_EQ(ClassID_Scan().GetName(), "ClassID_Scan");
    EXPECT_EQ(CallerID_MainWorkflow::FromEditUI().GetName(), "CallerID_MainWorkflow::FromEditUI");
}

TEST(Identifiers, CompareByNameOnly)
{
    BaseID here = Datum_ProgressLink::StatusText("a.cpp", 1);
    BaseID there = Datum_ProgressLink::StatusText(CallerID_MainWorkflow::FromEditUI());
    EXPECT_TRUE(here == there);
    EXPECT_FALSE(here < there);
    EXPECT_FALSE(there < here);
    EXPECT_EQ(there.GetCaller().GetName(), "CallerID_MainWorkflow::FromEditUI");

    BaseID upper("Datum_X::Name", "", 0);
    BaseID lower("Datum_X::name", "", 0);
    EXPECT_FALSE(upper == lower);
    // "N" comes before "n" in character order, so names that differ in case are distinct and
    // sorted.
    EXPECT_TRUE(upper < lower);
    EXPECT_TRUE(CallerID("a", "f", 1) == CallerID("a", "g", 2));
}

TEST(Identifiers, CommandsCarryLabelAndHelpThroughCopies)
{
    CommandID command = Command_MainWorkflow::AddLength();
    CommandID copy = command;
    CommandID assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetName(), "Command_MainWorkflow::AddLength");
    EXPECT_EQ(assigned.GetLabel(), "Add length");
    EXPECT_EQ(assigned.GetHelp(), "Add a length primitive between the two selected points");
}
