#include "terrain/LayerHelpers.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "HostFixture.h"

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);

class LayerHelpersTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    API_Attribute Layer(const char* name, Int32 flags = 0)
    {
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        layer.header.flags = flags;
        std::strcpy(layer.header.name, name);
        return layer;
    }

    // The layer's flags; -1 when there is no such layer.
    Int32 Flags(const char* name)
    {
        API_Attribute layer = Layer(name);
        return HostGetAttribute(&layer) == NoError ? layer.header.flags : -1;
    }
};

TEST_F(LayerHelpersTest, TheFirstNamedLayerIsCreatedHiddenOrGivenTheFlags)
{
    TQ_List<TQ_String> names;
    names.Insert(TQ_String("LV_Operators"), -1);
    names.Insert(TQ_String("Other"), -1);
    CreateHiddenLayerFromList(names);
    EXPECT_EQ(Flags("LV_Operators"), TQ_HiddenLayerFlags);
    EXPECT_EQ(Flags("Other"), -1);

    API_Attribute existing = Layer("Kept", API_LayerFlag_Locked);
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
    host.Failures().FailNthCall("HostCreateAttribute", 1, kRefused);
    CreateHiddenLayerFromList(names);
    EXPECT_EQ(Flags("LV_Operators"), -1);
}

}  // namespace
