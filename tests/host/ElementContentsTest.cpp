// The project's elements as a project file keeps them: taken from the
// database, put back, and checked when they come from outside.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"
#include "SimParams.h"

namespace LV_TEST_UNIT {

namespace {

using sim::ElementDatabase;
using Contents = ElementDatabase::Contents;

// Adds to the database fixture the means to switch between windows and to make an object with
// parameters. New elements go into the database that is current, so a test calls Enter before it
// creates anything.
class ElementContentsTest : public ElementDatabaseFixture {
protected:
    ElementDatabase& Db() { return host.Elements(); }

    // Makes the database of the window current: the floor plan, a worksheet
    // or a section view by index, or a section window without a view.
    void Enter(Int32 type, Int32 index = 0)
    {
        API_DatabaseInfo info{};
        info.typeID = type;
        info.index = index;
        // A failed ASSERT leaves this helper but not the calling test, which would go on in the
        // previous database.
        ASSERT_EQ(Db().Database(APIDb_ChangeDatabase, &info, nullptr), NoError);
    }

    // The elements listed where the database of the window is current.
    std::vector<API_Guid> ListedIn(Int32 type, Int32 index = 0)
    {
        Enter(type, index);
        std::vector<API_Guid> listed = Listed(API_ZombieElemID);
        // Goes back to the floor plan whatever was current before, so a caller working in another
        // view must enter it again.
        Enter(APIWind_FloorPlan);
        return listed;
    }

    // An object whose parameters are a row of two numbers.
    API_Element ObjectWithHeights(double first, double second)
    {
        API_Element object = Zeroed(API_ObjectID);
        object.header.layer = 1;
        object.object.mirrored = true;
        // One row of two columns needs exactly two numbers.
        sim::PartParam heights;
        heights.name = "heights";
        heights.rows = 1;
        heights.columns = 2;
        heights.numbers = {first, second};
        API_ElementMemo memo;
        // Fields that are not set below must be null, since the memo goes as a whole to
        // CreateElement and DisposeElementMemo.
        std::memset(&memo, 0, sizeof memo);
        memo.params =
            reinterpret_cast<API_AddParType**>(sim::BuildParamHandle(host.Mem(), {heights}));
        // The element is passed by address and comes back with its identity filled in; callers use
        // the guid of the returned copy.
        EXPECT_EQ(Db().CreateElement(&object, &memo), NoError);
        // The parameter handle was built in the host's memory for this memo, and is released here
        // once the element has been created.
        Db().DisposeElementMemo(&memo);
        return object;
    }
};

// Compares two sets of contents part by part. Sizes are asserted before the loops because a
// shorter second list would otherwise be read past its end.
void ExpectSameContents(const Contents& a, const Contents& b)
{
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const auto& x = a.elements[i];
        const auto& y = b.elements[i];
        // This compares raw bytes, so any field of the record that changes on the way is noticed,
        // even one no test names.
        EXPECT_EQ(std::memcmp(&x.record, &y.record, sizeof x.record), 0);
        EXPECT_EQ(x.view, y.view);
        EXPECT_EQ(x.memoParts, y.memoParts);
        EXPECT_EQ(x.parts, y.parts);
        EXPECT_EQ(x.hasUserData, y.hasUserData);
        EXPECT_EQ(x.userBytes, y.userBytes);
        EXPECT_EQ(x.userSize, y.userSize);
    }
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        EXPECT_EQ(a.layers[i].name, b.layers[i].name);
        EXPECT_EQ(a.layers[i].flags, b.layers[i].flags);
    }
    EXPECT_EQ(a.nextLayerIndex, b.nextLayerIndex);
    EXPECT_EQ(a.firstStory, b.firstStory);
    EXPECT_EQ(a.storyLevels, b.storyLevels);
    EXPECT_EQ(a.currentStory, b.currentStory);
    // Both kinds of view have the same type and share this loop. The pairs hold pointers, so the
    // lists are not copied.
    for (const auto& [views, others] :
         {std::pair(&a.worksheets, &b.worksheets), std::pair(&a.sectionViews, &b.sectionViews)}) {
        ASSERT_EQ(views->size(), others->size());
        for (size_t i = 0; i < views->size(); ++i) {
            EXPECT_EQ((*views)[i].index, (*others)[i].index);
            EXPECT_EQ((*views)[i].ref, (*others)[i].ref);
            EXPECT_EQ((*views)[i].name, (*others)[i].name);
        }
    }
}

TEST_F(ElementContentsTest, WhatIsSavedComesBackWithEachElementInItsView)
{
    // A point with the add-on's tag on a layer of its own, an object with
    // parameters, stories; a worksheet with a point, a section marker with a
    // point in its view.
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Survey");
    ASSERT_EQ(Db().CreateAttribute(&layer), NoError);
    Db().SetStories(-1, {-3.0, 0.0, 3.5});
    const API_Element tagged = Hotspot(512.25, 37.5, layer.header.index);
    // The length is given because a string built from the bare literal would stop at the first
    // zero byte.
    SetUserBytes(tagged, std::string("TAG\0\0", 5));
    const API_Element object = ObjectWithHeights(1.5, 2.5);
    const Int32 sheet = Db().AddWorksheet(u"LV-01", u"Sheet \u00e6");
    Enter(APIWind_Worksheet, sheet);
    const API_Element inSheet = Hotspot(1, 2);
    Enter(APIWind_FloorPlan);
    // The marker belongs on the floor plan, so that has to be current again. Adding it also makes
    // a section view, which is the last in the list.
    ASSERT_TRUE(Db().AddSectionMarker({0, 0}, {10, 0}));
    const Int32 view = Db().SectionViews().back().index;
    Enter(APIWind_Section, view);
    const API_Element inView = Hotspot(3, 4);
    Enter(APIWind_FloorPlan);

    const Contents saved = Db().Saved();
    std::string fault;
    ASSERT_TRUE(ElementDatabase::Check(saved, &fault)) << fault;
    // The elements stand in the order they were made: tagged point, object, worksheet point,
    // section marker, point in the section. That is why index 2 belongs to the worksheet, 3 is the
    // marker and 4 belongs to the section view.
    ASSERT_EQ(saved.elements.size(), 5u);
    EXPECT_EQ(saved.elements[2].view, sheet);
    EXPECT_EQ(saved.elements[4].view, view);

    // Emptied, the project has no views; restored, it is as it was.
    Db().Restore({});
    EXPECT_EQ(Db().ElementCount(), 0u);
    EXPECT_TRUE(Db().Worksheets().empty());
    EXPECT_TRUE(Db().SectionViews().empty());
    // Starting from the emptied project means that whatever is found afterwards came from the
    // saved contents.
    Db().Restore(saved);
    ExpectSameContents(saved, Db().Saved());

    // Each view lists its own elements, the floor plan the rest.
    EXPECT_EQ(Listed(API_ZombieElemID),
              (std::vector<API_Guid>{tagged.header.guid, object.header.guid,
                                     Db().Saved().elements[3].record.header.guid}));
    EXPECT_EQ(ListedIn(APIWind_Worksheet, sheet), std::vector<API_Guid>{inSheet.header.guid});
    EXPECT_EQ(ListedIn(APIWind_Section, view), std::vector<API_Guid>{inView.header.guid});

    // The parameters read back as they were made, the tag as it was set;
    // new elements come after the stored ones.
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    ASSERT_EQ(Db().GetElementMemo(&object.header.guid, &memo, APIMemoMask_Params), NoError);
    ASSERT_NE(memo.params, nullptr);
    // The parameters are read into a vector of their own before the memo, and the handle in it, is
    // disposed of.
    const std::vector<sim::PartParam> params =
        sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(memo.params));
    Db().DisposeElementMemo(&memo);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].numbers, (std::vector<double>{1.5, 2.5}));
    // Three letters are enough here, as the user bytes were already compared in full above.
    EXPECT_EQ(UserBytes(tagged.header.guid).substr(0, 3), "TAG");
    const API_Element later = Hotspot(7, 8);
    // Stamps must go on from the highest restored one. A counter starting over would give a new
    // element a stamp that an old one has or exceeds.
    for (const auto& element : saved.elements)
        EXPECT_GT(later.header.stamp, element.record.header.stamp);
    EXPECT_TRUE(Db().UndoStepNames().empty());
}

TEST_F(ElementContentsTest, ContentsThatKeptNoViewsGetAnEmptyViewOfEachMarker)
{
    Contents contents;
    // Two markers share view 4, and view 2 is already in the list below. One view is therefore
    // added, not three.
    for (const UInt16 mid : {4, 2, 4}) {
        ElementDatabase::SavedElement& marker = contents.elements.emplace_back();
        marker.record.header.type = API_CutPlaneID;
        // The size already counts the new element, so the guids run 1, 2, 3 and stay distinct.
        marker.record.header.guid.time = UInt32(contents.elements.size());
        marker.record.viewMarker.databaseGuid.mid = mid;
    }
    contents.sectionViews = {{2, {}, {}}};
    ElementDatabase::AddMarkerViews(&contents);
    ASSERT_EQ(contents.sectionViews.size(), 2u);
    EXPECT_EQ(contents.sectionViews[0].index, 2);
    EXPECT_EQ(contents.sectionViews[1].index, 4);
    std::string fault;
    EXPECT_TRUE(ElementDatabase::Check(contents, &fault)) << fault;
}

TEST_F(ElementContentsTest, ViewsTheProjectCannotHaveAreRefused)
{
    // Two points, one in a worksheet, and a section marker with its view.
    Contents base;
    // View 0 is the floor plan and needs no entry in the lists; view 3 is the worksheet added
    // below.
    for (Int32 view : {0, 3}) {
        ElementDatabase::SavedElement& point = base.elements.emplace_back();
        point.record.header.type = API_HotspotID;
        point.record.header.guid.time = UInt32(base.elements.size());
        point.view = view;
    }
    ElementDatabase::SavedElement& marker = base.elements.emplace_back();
    marker.record.header.type = API_CutPlaneID;
    // The points have 1 and 2, so 9 keeps this guid distinct.
    marker.record.header.guid.time = 9;
    // This number ties the marker to its section view, so it must equal the index 5 in the list
    // below.
    marker.record.viewMarker.databaseGuid.mid = 5;
    base.worksheets = {{3, u"LV-01", u"Sheet"}};
    base.sectionViews = {{5, {}, {}}};
    std::string fault;
    // The base has to pass, or a refusal further down could come from something other than the
    // change.
    ASSERT_TRUE(ElementDatabase::Check(base, &fault)) << fault;

    // Each case makes a change to the valid contents and names the exact message expected.
    // Messages count elements from 1, so elements[1] is "element 2".
    const struct {
        const char* fault;
        std::function<void(Contents&)> change;
    } cases[] = {
        {"element 2 stands in a view the project lacks",
         [](Contents& c) { c.elements[1].view = 4; }},
        {"element 1 stands in a view the project lacks",
         [](Contents& c) { c.elements[0].view = -1; }},
        {"element 3 marks a section view the project lacks",
         [](Contents& c) { c.sectionViews.clear(); }},
        {"element 3 marks a section view the project lacks",
         [](Contents& c) { c.sectionViews[0].index = 6, c.elements[2].view = 0; }},
        {"the view 3 is no view of its own",
         [](Contents& c) {
             // The worksheet already has index 3: worksheets and section views draw from one set
             // of numbers.
             c.sectionViews.push_back({3, {}, {}});
         }},
        {"the view 0 is no view of its own", [](Contents& c) { c.worksheets[0].index = 0; }},
        {"the view 65536 is no view of its own",
         [](Contents& c) {
             // 65536 is one more than 16 bits can hold, and 0 stands for the floor plan, which
             // leaves 1 to 65535 for views.
             c.worksheets.push_back({65536, {}, {}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh copy for each case keeps the changes from adding up.
        Contents changed = base;
        c.change(changed);
        // Cleared so that the message of the previous case cannot pass for this one's.
        fault.clear();
        EXPECT_FALSE(ElementDatabase::Check(changed, &fault));
        EXPECT_EQ(fault, c.fault);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
