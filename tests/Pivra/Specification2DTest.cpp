/*
 * Checks a layout made of numbered configurations: how ids are handed out, how the order changes,
 * how data access follows a selection, and how a layout survives storing and copying. Build makes
 * a layout of two configurations, and Routed pairs it with a selection context whose sets have to
 * exist before an id can be selected. Stored records pass through a MemoryFile that Fill writes
 * and the layout then reads. Where announcements are counted, the connection points are created
 * first and the listener is attached afterwards.
 */
#include "LayoutStreams.h"
#include "Pivra/Specification2D.h"
#include "RecordingListener.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

using namespace Tessarin::Pivra;
using LumivaneTest::Fill;
using LumivaneTest::Rectangles;
using LumivaneTest::RecordingListener;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::Vector2D;
using Tessarin::Workflow::SelectionContext;

namespace {

// Lists the ids by position, so one comparison checks both which configurations exist and in which
// order they stand.
std::vector<int32_t> Ids(const Specification2D& specification)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < specification.GetNumberOfConfigurations(); ++i)
        ids.push_back(specification.GetConfigurationAt(i)->GetID());
    return ids;
}

// Two configurations; the second has a 2 x 2 region with a region nested in one of its cells.
void Build(Specification2D& specification)
{
    specification.SetName("screen");
    // AddConfiguration returns an id, not an object, so FindConfiguration is needed to reach the
    // new configuration.
    Configuration2D* first = specification.FindConfiguration(specification.AddConfiguration(Attributes("first")));
    first->SetReferenceSizes(Vector2D<float>(244, 236), Vector2D<float>(800, 600));
    first->AddRegion(1, 1, Rectangles(Box2D<float>(10, 10, 100, 20)).boxes, Attributes("button"));
    Configuration2D* second = specification.FindConfiguration(specification.AddConfiguration(Attributes("second")));
    second->AddRegion(2, 2, Rectangles(Box2D<float>(0, 0, 400, 300)).boxes, Attributes("grid"));
    // The 400 x 300 grid has cells of 200 x 150. This box spans x 210 to 360 and y 10 to 110,
    // which lies wholly in the top right cell (x 200 to 400, y 0 to 150).
    second->AddRegion(3, 1, Rectangles(Box2D<float>(210, 10, 150, 100)).boxes, Attributes("nested"));
    specification.Finalize();
}

// The configuration set of a layout beneath a tab set, as a workflow makes them.
struct Routed {
    Routed()
    {
        // The tab set comes first because the layout's own sets are created beneath it in the next
        // step.
        selection.CreateSelectionSet(tab, true, -1, true, true).IsTrue();
        Specification2D::CreateSelectionSets(&selection, tab);
        Build(specification);
    }
    Tessarin::Type::SelectionSet tab{"SelectionSet_Test::Tab", "", 0};
    SelectionContext selection;
    Specification2D specification;
};

}  // namespace

TEST(Specification2D, IdsStartAtOneAndNeverGoBack)
{
    Specification2D specification;
    // A new layout counts as changed before anything has been added or written.
    EXPECT_TRUE(specification.IsChanged());
    EXPECT_EQ(specification.GetNumberOfConfigurations(), 0);
    EXPECT_EQ(specification.AddConfiguration(Attributes("a")), 1);
    EXPECT_EQ(specification.AddConfiguration(Attributes("b")), 2);
    // Removing the highest id is the telling case: a counter worked out from the ids still present
    // would hand out 2 again, but the next addition has to get 3.
    specification.RemoveConfiguration(2);
    // Id 9 was never handed out, and removing it must leave the others alone.
    specification.RemoveConfiguration(9);
    EXPECT_EQ(specification.AddConfiguration(Attributes("c")), 3);
    EXPECT_EQ(Ids(specification), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(specification.FindConfiguration("c")->GetID(), 3);
    // Names are matched with their case, and a name that isn't found gives null.
    EXPECT_EQ(specification.FindConfiguration("C"), nullptr);
    EXPECT_EQ(specification.GetConfigurationAt(-1), nullptr);
    // Ids and positions have drifted apart: id 3 stands at position 1, and position 2 is already
    // past the end.
    EXPECT_EQ(specification.GetConfigurationAt(2), nullptr);
    // Every configuration is attached to its specification.
    EXPECT_EQ(specification.GetConfigurationAt(1)->GetContainer(), &specification);
}

TEST(Specification2D, ADuplicateGetsANewIdAndTheGivenAttributesOnTopOfItsOwn)
{
    Specification2D specification;
    Attributes attributes("original");
    // Only the source is given a tab order, so finding it in a duplicate shows that the attributes
    // were carried over.
    attributes.Set(Datum_Configuration2D::TabOrder(), "4");
    const int32_t source = specification.AddConfiguration(attributes);
    const int32_t copy = specification.DuplicateConfiguration(source, Attributes());
    EXPECT_EQ(copy, 2);
    std::string text;
    // The qualified name picks the Get of the Attributes base, which gives the stored value as
    // text.
    EXPECT_TRUE(specification.FindConfiguration(copy)->Attributes::Get(Datum_Configuration2D::TabOrder(), text));
    EXPECT_EQ(text, "4");
    EXPECT_EQ(specification.FindConfiguration(copy)->GetName(), "original");
    // A duplicate of the duplicate: the given name wins over the copied one, while the tab order,
    // which isn't given here, still comes through.
    const int32_t renamed = specification.DuplicateConfiguration(copy, Attributes("renamed"));
    EXPECT_EQ(specification.FindConfiguration(renamed)->GetName(), "renamed");
    EXPECT_TRUE(specification.FindConfiguration(renamed)->Attributes::Get(Datum_Configuration2D::TabOrder(), text));
    // An unknown source gives -1 and adds nothing, so the count stays at the original plus two
    // duplicates.
    EXPECT_EQ(specification.DuplicateConfiguration(42, Attributes()), -1);
    EXPECT_EQ(specification.GetNumberOfConfigurations(), 3);
}

TEST(Specification2D, MovingAnnouncesTheOrderEvenWhenItStays)
{
    Specification2D specification;
    EXPECT_FALSE(specification.CanMoveConfiguration(1, true));
    for (const char* name : {"a", "b", "c"})
        specification.AddConfiguration(Attributes(name));
    // The flag true means towards the front: the first can't go further up, nor the last further
    // down.
    EXPECT_FALSE(specification.CanMoveConfiguration(1, true));
    EXPECT_FALSE(specification.CanMoveConfiguration(3, false));
    EXPECT_TRUE(specification.CanMoveConfiguration(2, true));
    // The unknown id 17 gets true as well, so this answer doesn't prove that a configuration
    // exists. Moving it, at the end of this test, does nothing.
    EXPECT_TRUE(specification.CanMoveConfiguration(17, false));

    Specification2D::CreateConnectionPoints(&specification);
    RecordingListener listener;
    listener.SetContext(&specification);
    listener.ListenTo(Datum_Specification2D::Configuration(), 0, false, false).IsTrue();
    MemoryFile file;
    // Writing clears the changed state, so the flag seen after the next move comes from that move
    // alone.
    Fill(file, [&](MemoryFile& out) { specification.Write(out); });
    EXPECT_FALSE(specification.IsChanged());

    // The first configuration is already at the front, so the order stays, yet the move is
    // announced once and marks the layout changed.
    specification.MoveConfiguration(1, true);
    EXPECT_EQ(Ids(specification), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(listener.Ids(), (std::vector<std::string>{"Datum_Specification2D::Configuration"}));
    EXPECT_TRUE(specification.IsChanged());
    // Moving 3 up turns 1, 2, 3 into 1, 3, 2; moving 1 down then gives 3, 1, 2.
    specification.MoveConfiguration(3, true);
    specification.MoveConfiguration(1, false);
    EXPECT_EQ(Ids(specification), (std::vector<int32_t>{3, 1, 2}));
    // Drops the announcements of the earlier moves, so the count of zero below belongs to the
    // unknown id.
    listener.Clear();
    specification.MoveConfiguration(17, true);
    EXPECT_EQ(Ids(specification), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(listener.Count(), 0u);
}

TEST(Specification2D, DataAccessFollowsTheSelectedConfiguration)
{
    Routed routed;
    // Starts as a non-null pointer to something that is no configuration, so it must not be
    // followed until a Get has succeeded.
    Configuration2D* current = reinterpret_cast<Configuration2D*>(&routed);
    EXPECT_FALSE(routed.specification.Get(routed.selection, Datum_Specification2D::Configuration(), current));
    std::string name;
    EXPECT_FALSE(routed.specification.Get(routed.selection, Datum_Configuration2D::Name(), name));
    // The layout's own name needs no selected configuration, unlike the two reads before it.
    EXPECT_TRUE(routed.specification.Get(routed.selection, Datum_Specification2D::Name(), name));
    EXPECT_EQ(name, "screen");

    // The set holds ids, not positions: 2 selects the second configuration, which stands at
    // position 1.
    routed.selection.Select(SelectionSet_Specification2D::Configuration(), 2, false).IsTrue();
    ASSERT_TRUE(routed.specification.Get(routed.selection, Datum_Specification2D::Configuration(), current));
    EXPECT_EQ(current, routed.specification.FindConfiguration(2));
    // The selected configuration can be read as a whole but not replaced through Set.
    EXPECT_FALSE(routed.specification.Set(routed.selection, Datum_Specification2D::Configuration(), current));
    EXPECT_TRUE(routed.specification.Get(routed.selection, Datum_Configuration2D::Name(), name));
    EXPECT_EQ(name, "second");
    EXPECT_TRUE(routed.specification.Set(routed.selection, Datum_Configuration2D::Name(), std::string("renamed")));
    EXPECT_EQ(routed.specification.FindConfiguration(2)->GetName(), "renamed");

    // The entry already in the list shows that GetSelectionItems appends and doesn't clear first.
    std::vector<std::pair<int, std::string>> items{{99, "kept"}};
    EXPECT_TRUE(routed.specification.GetSelectionItems(routed.selection, SelectionSet_Specification2D::Configuration(),
                                                       items));
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{99, "kept"}, {1, "first"}, {2, "renamed"}}));
    items.clear();
    EXPECT_TRUE(
        routed.specification.GetSelectionItems(routed.selection, SelectionSet_Configuration2D::Region(), items));
    // The regions are those of the selected configuration: the grid and its nested region. The
    // first configuration would have given one.
    EXPECT_EQ(items.size(), 2u);
}

TEST(Specification2D, RenamingAnnouncesEveryIdentifier)
{
    Routed routed;
    Specification2D::CreateConnectionPoints(&routed.specification);
    RecordingListener listener;
    listener.SetContext(&routed.specification);
    // The listener waits for the configuration identifier, not the name, so its count shows that a
    // new layout name is announced to listeners of other data too.
    listener.ListenTo(Datum_Specification2D::Configuration(), 0, false, false).IsTrue();
    EXPECT_TRUE(routed.specification.Set(routed.selection, Datum_Specification2D::Name(), std::string("other")));
    EXPECT_EQ(routed.specification.GetName(), "other");
    EXPECT_EQ(listener.Count(), 1u);
}

TEST(Specification2D, ARecordReadsBackAsTheSameLayout)
{
    Specification2D written;
    Build(written);
    // Ids with gaps, 3 and 7, would expose a reader that numbers the configurations afresh.
    written.FindConfiguration(1)->SetID(3);
    written.FindConfiguration(2)->SetID(7);
    MemoryFile file;
    Fill(file, [&](MemoryFile& out) { EXPECT_TRUE(written.Write(out)); });
    Specification2D read;
    // Reading replaces what is there, so this configuration must be gone afterwards.
    read.AddConfiguration(Attributes("dropped"));
    ASSERT_TRUE(read.Read(file));
    EXPECT_FALSE(read.IsChanged());
    EXPECT_EQ(read.GetName(), "screen");
    EXPECT_EQ(Ids(read), (std::vector<int32_t>{3, 7}));
    // The next id follows the highest one read: 7 + 1 = 8.
    EXPECT_EQ(read.GetNextConfigurationID(), 8);
    EXPECT_EQ(read.AddConfiguration(Attributes()), 8);
    for (int32_t i = 0; i < 2; ++i) {
        const Configuration2D& a = *written.GetConfigurationAt(i);
        const Configuration2D& b = *read.GetConfigurationAt(i);
        EXPECT_EQ(a.GetName(), b.GetName());
        // A fatal check, since the loop below uses the count of one side to index the other.
        ASSERT_EQ(a.GetNumberOfRegions(), b.GetNumberOfRegions());
        for (int r = 0; r < a.GetNumberOfRegions(); ++r)
            EXPECT_TRUE(*a.GetRegionAt(r) == *b.GetRegionAt(r)) << i << " " << r;
    }
    EXPECT_EQ(read.GetConfigurationAt(1)->GetContainer(), &read);
}

TEST(Specification2D, ANewerOrDamagedRecordLeavesItEmpty)
{
    Specification2D written;
    Build(written);
    MemoryFile file;
    Fill(file, [&](MemoryFile& out) {
        // The count that follows is a plain zero, so the version alone can cause the refusal.
        out.WriteInt(Specification2D::kVersion + 1, "");
        out.WriteInt(0, "");
    });
    Specification2D read;
    // The target is filled first, because an empty one couldn't show that a failed read clears it.
    // Table2D::Read behaves differently and keeps the old content on failure.
    Build(read);
    EXPECT_FALSE(read.Read(file));
    EXPECT_EQ(read.GetNumberOfConfigurations(), 0);

    // A count far beyond the bytes that follow makes nothing.
    MemoryFile huge;
    Fill(huge, [&](MemoryFile& out) {
        out.WriteInt(Specification2D::kVersion, "");
        out.WriteInt(INT32_MAX, "");
    });
    EXPECT_FALSE(read.Read(huge));
    EXPECT_EQ(read.GetNumberOfConfigurations(), 0);

    MemoryFile whole;
    Fill(whole, [&](MemoryFile& out) { written.Write(out); });
    std::vector<char> bytes(static_cast<size_t>(whole.GetLength()));
    ASSERT_TRUE(whole.ReadRaw(bytes.data(), bytes.size()));
    // Four bytes hold just the version, nine end inside a later value, half stops midway, and the
    // last case lacks a single byte. Each of them has to be refused, whatever the read before left
    // in the target.
    for (size_t cut : {size_t(4), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        MemoryFile shortened;
        Fill(shortened, [&](MemoryFile& out) { out.WriteRaw(bytes.data(), cut); });
        EXPECT_FALSE(read.Read(shortened)) << cut;
    }
}

TEST(Specification2D, ACopyHasItsOwnConfigurationsWithTheSameIds)
{
    Specification2D source;
    Build(source);
    Specification2D copy(source);
    EXPECT_EQ(Ids(copy), Ids(source));
    EXPECT_NE(copy.GetConfigurationAt(0), source.GetConfigurationAt(0));
    // The copied configurations must point to their new owner, or they would still refer to the
    // source.
    EXPECT_EQ(copy.GetConfigurationAt(0)->GetContainer(), &copy);
    EXPECT_EQ(copy.GetName(), "screen");
    // The copy carries on numbering after its ids 1 and 2.
    EXPECT_EQ(copy.AddConfiguration(Attributes()), 3);
    const auto& itself = copy;
    // Assigning a layout to itself must not drop the configurations before they are copied: the
    // two from the source and the added one remain.
    copy = itself;
    EXPECT_EQ(copy.GetNumberOfConfigurations(), 3);
}
