/*
 * Runs the terrain layer helpers against a test host and checks what they leave in its layer
 * attributes. The tests create layers through HostCreateAttribute, call a helper, then read the
 * flags back with HostGetAttribute, so expectations rest on host state as well as on return
 * values. Refusals are injected through host.Failures() just before the call that should meet
 * them. Both fixtures finish with a leak check, which has to come after the lists used by a test
 * are gone.
 */
#include "terrain/LayerHelpers.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// Passed to FailNthCall as the injected error, so a test can recognise this very code when a
// helper hands it back.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);

class LayerHelpersTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    // The layer's flags; -1 when there is no such layer.
    Int32 Flags(const char* name)
    {
        // A failed read gives -1 rather than 0, because 0 is a valid flags word for an existing
        // layer.
        API_Attribute layer = LayerAttribute(name);
        return HostGetAttribute(&layer) == NoError ? layer.header.flags : -1;
    }
};

TEST_F(LayerHelpersTest, TheFirstNamedLayerIsCreatedHiddenOrGivenTheFlags)
{
    TQ_List<TQ_String> names;
    names.Insert(TQ_String("LV_Operators"), -1);
    names.Insert(TQ_String("Other"), -1);
    // Only the first name counts: "LV_Operators" appears and "Other" must still be absent.
    CreateHiddenLayerFromList(names);
    EXPECT_EQ(Flags("LV_Operators"), TQ_HiddenLayerFlags);
    EXPECT_EQ(Flags("Other"), -1);

    // Starts out locked, so the comparison of the whole word below shows that the flags are
    // replaced, not merged with the old ones.
    API_Attribute existing = LayerAttribute("Kept", API_LayerFlag_Locked);
    ASSERT_EQ(HostCreateAttribute(&existing), NoError);
    TQ_List<TQ_String> kept;
    kept.Insert(TQ_String("Kept"), -1);
    CreateHiddenLayerFromList(kept);
    EXPECT_EQ(Flags("Kept"), TQ_HiddenLayerFlags);
}

TEST_F(LayerHelpersTest, NothingHappensWithoutANameOrWhenTheHostRefuses)
{
    TQ_List<TQ_String> none;
    CreateHiddenLayerFromList(none);
    TQ_List<TQ_String> names;
    names.Insert(TQ_String("LV_Operators"), -1);
    // Armed after the empty-list call, so the refusal is meant for the creation of "LV_Operators".
    host.Failures().FailNthCall("HostCreateAttribute", 1, kRefused);
    CreateHiddenLayerFromList(names);
    EXPECT_EQ(Flags("LV_Operators"), -1);
}

}  // namespace

namespace {

class LayerStatesTest : public HostTest {
protected:
    void SetUp() override
    {
        list = std::make_unique<TQ_List<TQ_String>>();
        list->Insert(TQ_String("LV_Operators"), -1);
    }
    void TearDown() override
    {
        // The list is a fixture member and would outlive the test body, so it is released here
        // before the leak check; lists local to a test are already destroyed by then.
        list.reset();
        ExpectNoLeaks();
    }

    // Returns the index the host wrote into the record. The check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    Int32 NewLayer(const char* name, Int32 flags)
    {
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        layer.header.flags = flags;
        std::strcpy(layer.header.name, name);
        EXPECT_EQ(HostCreateAttribute(&layer), NoError);
        return layer.header.index;
    }

    Int32 FlagsOf(Int32 index)
    {
        API_Attribute layer;
        // Zeroing leaves the name empty, so the index alone identifies the layer; the overload
        // below does the reverse and leaves the index at 0.
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        layer.header.index = index;
        return HostGetAttribute(&layer) == NoError ? layer.header.flags : -1;
    }

    Int32 FlagsOf(const char* name)
    {
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        std::strcpy(layer.header.name, name);
        return HostGetAttribute(&layer) == NoError ? layer.header.flags : -1;
    }

    static ElemData OnLayer(Int32 layer)
    {
        ElemData data;
        std::memset(&data, 0, sizeof data);
        data.element.header.type = API_HotspotID;
        data.element.header.layer = layer;
        return data;
    }

    std::unique_ptr<TQ_List<TQ_String>> list;
    // Valid only between SetUp and TearDown, while the list exists.
    const TQ_List<TQ_String>& names() const { return *list; }
};

TEST_F(LayerStatesTest, LayersAreOpenedOnceAndGetTheirWholeFlagsWordBack)
{
    struct Case {
        const char* name;
        Int32 flags;
    };
    const Case cases[] = {
        {"Hidden", API_LayerFlag_Hidden},
        {"Locked", API_LayerFlag_Locked},
        {"Four", 4},
        {"Sixteen", 16},
        {"Other bits", API_LayerFlag_Hidden | 8 | 32 | 0x40000},
        {"Plain", 0},
    };
    TQ_List<ElemData> elements;
    std::vector<Int32> indexes;
    for (const Case& c : cases) {
        indexes.push_back(NewLayer(c.name, c.flags));
        elements.Insert(OnLayer(indexes.back()), -1);
    }
    elements.Insert(OnLayer(indexes[0]), -1);  // a second element on the first layer

    TQ_List<LayerState> states;
    // A leftover entry that SaveAndOpenLayers must discard: seven elements on six layers have to
    // give exactly six states, in order of first appearance.
    states.Insert(LayerState{}, -1);
    SaveAndOpenLayers(names(), elements, states, true);
    ASSERT_EQ(states.Count(), Int32(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(states[Int32(i)].layer, indexes[i]);
        EXPECT_EQ(states[Int32(i)].flags.Word(), cases[i].flags);
        // Opening clears the low 16 bits and keeps the rest. For "Other bits" the hidden bit, 8
        // and 32 go while 0x40000 stays, yet the saved word above still holds them all.
        EXPECT_EQ(FlagsOf(indexes[i]), cases[i].flags & ~0xFFFF);
    }

    RestoreLayerStates(names(), states);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FlagsOf(indexes[i]), cases[i].flags) << cases[i].name;
}

TEST_F(LayerStatesTest, ElementListsAppendAndUnreadableLayersRecordClearFlags)
{
    const Int32 hidden = NewLayer("Hidden", API_LayerFlag_Hidden);
    TQ_List<API_Element> elements;
    elements.Insert(OnLayer(hidden).element, -1);
    // No layer has index 99, so its state is recorded with a flags word of 0.
    elements.Insert(OnLayer(99).element, -1);

    TQ_List<LayerState> states;
    SaveAndOpenElementLayers(names(), elements, states, true);
    // The hidden layer is already open here. Recording it again would save 0 in place of its real
    // flags, and the restore below would leave it visible.
    SaveAndOpenElementLayers(names(), elements, states, false);  // nothing new
    ASSERT_EQ(states.Count(), 2);
    EXPECT_EQ(states[1].layer, 99);
    EXPECT_EQ(states[1].flags.Word(), 0);
    EXPECT_EQ(FlagsOf(hidden), 0);

    // A stray bit set after opening shows that restoring overwrites the word: 64 must not survive
    // beside the hidden flag.
    host.Elements().SetLayerFlags(hidden, 64);
    RestoreLayerStates(names(), states);  // the missing layer is passed over
    EXPECT_EQ(FlagsOf(hidden), API_LayerFlag_Hidden);
}

TEST_F(LayerStatesTest, OperatorLayerIsCreatedHiddenAndLeftAloneWhenItExists)
{
    // A nonzero index that matches no layer falls back to 1 without creating the named layer;
    // index 0 below goes by name.
    EXPECT_EQ(FindOrCreateOperatorLayer(names(), 5), 1);
    EXPECT_EQ(FlagsOf("LV_Operators"), -1);

    EnsureOperatorLayer(names());
    EXPECT_EQ(FlagsOf("LV_Operators"), TQ_HiddenLayerFlags);
    const Int32 index = FindOrCreateOperatorLayer(names(), 0);
    EXPECT_GT(index, 1);

    // With the flags cleared, EnsureOperatorLayer must not hide the existing layer again, unlike
    // CreateHiddenLayerFromList.
    host.Elements().SetLayerFlags(index, 0);
    EnsureOperatorLayer(names());
    EXPECT_EQ(FlagsOf(index), 0);

    // The palette's reset gives the existing layer the flags 17 again.
    CreateHiddenLayerFromList(names());
    EXPECT_EQ(FlagsOf(index), TQ_HiddenLayerFlags);

    // Deleted by the user, it comes back hidden.
    ASSERT_EQ(host.Elements().DeleteAttributes(API_LayerAttrID, &index, 1), NoError);
    EnsureOperatorLayer(names());
    EXPECT_EQ(FlagsOf("LV_Operators"), TQ_HiddenLayerFlags);

    // Neither found nor created: layer 1.
    TQ_List<TQ_String> other;
    other.Insert(TQ_String("Elsewhere"), -1);
    host.Failures().FailNthCall("HostCreateAttribute", 1, kRefused);
    EXPECT_EQ(FindOrCreateOperatorLayer(other, 0), 1);
}

TEST_F(LayerStatesTest, SwapAndSetGiveTheLayerItsFlagsBack)
{
    const Int32 index = NewLayer("LV_Operators", TQ_HiddenLayerFlags | 8);
    // Index 5 matches no layer, so the result is a clear word and the layer named in the list
    // stays untouched.
    EXPECT_EQ(SwapLayerFlags(names(), 5, nullptr, nullptr).Word(), 0);
    EXPECT_EQ(FlagsOf(index), TQ_HiddenLayerFlags | 8);

    const bool off = false, on = true;
    // The layer goes from 17 | 8 = 25 to 16, losing bit 8 along with the hidden bit. The returned
    // value still carries bit 8, which is why setting it below brings back 25.
    const LayerFlags old = SwapLayerFlags(names(), 0, &off, &off, nullptr, &on);
    EXPECT_TRUE(old.hidden && old.flag16 && !old.locked && !old.flag4);
    EXPECT_EQ(FlagsOf(index), 16);

    EXPECT_EQ(SetLayerFlags(names(), 0, old), NoError);  // by the list's first name
    EXPECT_EQ(FlagsOf(index), TQ_HiddenLayerFlags | 8);
    LayerFlags locked;
    locked.locked = true;
    EXPECT_EQ(SetLayerFlags(names(), index, locked), NoError);
    EXPECT_EQ(FlagsOf(index), API_LayerFlag_Locked);
    EXPECT_NE(SetLayerFlags(names(), 77, locked), NoError);

    EXPECT_TRUE(GetLayerFlagsByName(TQ_String("LV_Operators")).locked);
    EXPECT_EQ(GetLayerFlagsByName(TQ_String("None")).Word(), 0);
    TQ_List<TQ_String> missing;
    missing.Insert(TQ_String("None"), -1);
    EXPECT_EQ(SwapLayerFlags(missing, 0, &on).Word(), 0);
}

TEST_F(LayerStatesTest, CreateOrUpdateLayerSendsUtf8AndReturnsTheIndex)
{
    // A value no layer can have, so the check below proves the index was written.
    Int32 index = -5;
    API_Attribute record;
    const TQ_String name("Höhe", TQ_Enc_Utf8);
    ASSERT_EQ(CreateOrUpdateLayer(name, 4, &index, &record), NoError);
    EXPECT_GT(index, 1);
    EXPECT_STREQ(record.header.name, "Höhe");
    Int32 again = 0;
    // The same name updates the existing layer: the index stays and the flags change from 4 to 2.
    ASSERT_EQ(CreateOrUpdateLayer(name, 2, &again), NoError);
    EXPECT_EQ(again, index);
    EXPECT_EQ(FlagsOf(index), 2);
    host.Failures().FailNthCall("HostCreateAttribute", 1, kRefused);
    EXPECT_EQ(CreateOrUpdateLayer(TQ_String("New"), 0, &again), kRefused);
    // The earlier valid index must be reset to 0 on failure, not left for the caller to use.
    EXPECT_EQ(again, 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
