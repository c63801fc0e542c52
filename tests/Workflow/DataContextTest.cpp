#include "RecordingListener.h"
#include "Workflow/DataContext.h"
#include "Workflow/DataContextListener.h"
#include "Workflow/IDataAccess.h"
#include "Workflow/OperationInformation.h"
#include "Workflow/SelectionContextListener.h"
#include "Workflow/SelectionRequest.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

using namespace Tessarin::Workflow;
using Tessarin::Type::BaseID;
using Tessarin::Type::Result;
using Tessarin::Type::SelectionSet;

TESSARIN_DATUM(Data, Value)

namespace {

class DataChanges : public DataContextListener {
public:
    void OnDataChange(const BaseID& id) override { changes.push_back(id.GetName()); }
    std::vector<std::string> changes;
};

}  // namespace

TEST(DataContext, HasTheScriptPointsAndMakesItsScriptOnFirstUse)
{
    DataContext data;
    EXPECT_TRUE(data.HasConnectionPoint(Datum_Script::Changed()));
    EXPECT_TRUE(data.HasConnectionPoint(Datum_Script::PerformedOperation()));
    EXPECT_EQ(data.GetNumberOfConnectionPoints(), 2);
    Tessarin::Zephrin::Script* script = data.GetScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(data.GetScript(), script);
    EXPECT_EQ(script->GetContainer(), &data);
}

TEST(DataContext, AnEmbeddedContextSharesTheOutermostScriptAndLock)
{
    DataContext outer;
    DataContext inner;
    inner.SetContainer(&outer);
    EXPECT_EQ(inner.GetScript(), outer.GetScript());
    EXPECT_EQ(inner.GetParent(), &outer);
    inner.SetContainer(nullptr);
    EXPECT_EQ(inner.GetParent(), nullptr);
}

TEST(DataContext, ACopyGetsAScriptOfItsOwnWithTheSameHistory)
{
    DataContext source;
    source.GetScript()->BeginAction("Edit");
    OperationInformation record;
    record.SetCommandID(1);
    source.GetScript()->AddOperation(record);
    source.GetScript()->EndAction();

    DataContext copy(source);
    ASSERT_NE(copy.GetScript(), source.GetScript());
    std::vector<std::string> actions;
    copy.GetScript()->GetActionList(actions);
    EXPECT_EQ(actions, std::vector<std::string>{"Edit"});
    EXPECT_EQ(copy.GetScript()->GetContainer(), &copy);
}

TEST(DataContext, TheBaseLeavesAnOperationUnhandled)
{
    DataContext data;
    OperationInformation operation;
    operation.SetClassID(BaseID("X", "", 0));
    operation.SetCommandID(7);
    Result result = data.OnOperation(nullptr, 1, operation);
    ASSERT_FALSE(result.IsTrue());
    EXPECT_EQ(result.GetLastCode(), -2);
    EXPECT_EQ(result.GetMessageEntries()[0].second, "Script operation for classid [X], command id [7] was not handled.");
    EXPECT_NE(result.GetDetails().find("[DataContext::OnOperation](-2)"), std::string::npos);
}

TEST(DataContextListener, OnlyChannelZeroBecomesADataChange)
{
    DataContext data;
    data.CreateConnectionPoint(Datum_Data::Value());
    DataChanges onZero;
    DataChanges onOne;
    onZero.SetContext(&data);
    onOne.SetContext(&data);
    onZero.ListenTo(Datum_Data::Value());
    onOne.ContextListener::ListenTo(Datum_Data::Value(), 1, false, false);

    data.UpdateListeners(Datum_Data::Value());
    EXPECT_EQ(onZero.changes, std::vector<std::string>{"Datum_Data::Value"});
    EXPECT_TRUE(onOne.changes.empty());
    EXPECT_EQ(onZero.GetContext(), &data);
}

TEST(SelectionRequest, ModesAnswerTheirQueries)
{
    struct Case {
        int mode;
        bool select, unselect, toggle;
    };
    for (const Case& c : {Case{9, true, false, false}, Case{3, false, false, true}, Case{0, false, false, false},
                          Case{1, true, false, false}, Case{2, false, true, false}}) {
        SelectionRequest request(SelectionSet("SelectionSet_T::S", "", 0), 4, c.mode);
        EXPECT_EQ(request.IsSelect(), c.select) << c.mode;
        EXPECT_EQ(request.IsUnselect(), c.unselect) << c.mode;
        EXPECT_EQ(request.IsToggle(), c.toggle) << c.mode;
        EXPECT_EQ(request.GetItem(), 4);
    }
}

TEST(OperationInformation, SidesTypesAndCopies)
{
    for (int type : {1, 2, 3, 4})
        EXPECT_TRUE(OperationInformation::IsDoType(type));
    for (int type : {0, 5, 6, -1})
        EXPECT_FALSE(OperationInformation::IsDoType(type));
    EXPECT_TRUE(OperationInformation::IsUndoType(0));
    EXPECT_TRUE(OperationInformation::IsUndoType(5));
    EXPECT_FALSE(OperationInformation::IsUndoType(6));

    OperationInformation record;
    EXPECT_EQ(record.GetFlags(), -1);
    EXPECT_EQ(record.GetCommandID(), -1);
    EXPECT_TRUE(record.GetClassID() == BaseID());
    EXPECT_EQ(&record.GetSide(2).stream, &record.GetFirstStream());
    EXPECT_EQ(&record.GetSide(-1).stream, &record.GetSecondStream());

    record.GetFirstStream().WriteInt(1234, "value");
    OperationInformation copy(record);
    copy.RewindStreams();
    int32_t read = 0;
    ASSERT_TRUE(copy.GetFirstStream().ReadInt(read));
    EXPECT_EQ(read, 1234);

    record.SetDescription("kept");
    record.Reset();
    EXPECT_EQ(record.GetFirstStream().GetLength(), 0u);
    EXPECT_EQ(record.GetDescription(), "kept");
}
