// The simulated 2D symbols: scripted primitive streams, and the nesting
// guard that turns a circle of references into a fault.

#include "SimPrimitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "APIErrors.h"
#include "ElementDatabase.h"
#include "HostSim.h"

namespace LV_TEST_UNIT {

namespace {

// Record is a plain function with no context argument, so it reaches the host and its list through
// these two globals. The fixture sets them again for each test.
std::vector<Int32> gTypes;
sim::HostSim* gHost = nullptr;

// Follows every reference, as a careless caller would.
GSErrCode Record(const API_Prim_Head* primitive, const void* par1, const void*, const void*)
{
    // Noted before the type is looked at, so references are counted along with drawn primitives.
    gTypes.push_back(primitive->typeID);
    if (primitive->typeID != API_PrimElemRefID) return NoError;
    API_Elem_Head head{};
    head.guid = static_cast<const API_PrimElemRef*>(par1)->guid;
    // Returning the inner result passes an error from any depth up to the outermost Draw.
    return gHost->Prims().Draw(&head, Record);
}

class SimPrimitivesTest : public ::testing::Test {
protected:
    SimPrimitivesTest()
    {
        gHost = &host;
        gTypes.clear();
        // Clears the whole record, so fields not set below are zero when the element is created.
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HatchID;
        element.header.layer = 1;
        EXPECT_EQ(host.Elements().CreateElement(&element, nullptr), NoError);
    }

    sim::HostSim host;
    API_Element element;
};

TEST_F(SimPrimitivesTest, StreamsArePlayedAndUnknownElementsRefused)
{
    // A copy, because its guid is changed below while the stored element must stay as it is.
    API_Elem_Head head = element.header;
    EXPECT_EQ(host.Prims().Draw(&head, Record), NoError);
    EXPECT_TRUE(gTypes.empty());

    API_PrimPoint point{};
    point.head.typeID = API_PrimPointID;
    host.Prims().SetStream(head.guid, {sim::ShapePrim::Of(point), sim::ShapePrim::Of(point)});
    EXPECT_EQ(host.Prims().Draw(&head, Record), NoError);
    EXPECT_EQ(gTypes, (std::vector<Int32>{API_PrimPointID, API_PrimPointID}));

    // Flipping one bit gives a guid that belongs to no element. That is an ordinary error for the
    // caller and must not be counted as a fault.
    head.guid.time ^= 1;
    EXPECT_EQ(host.Prims().Draw(&head, Record), APIERR_BADID);
    EXPECT_TRUE(host.Prims().Faults().empty());
}

TEST_F(SimPrimitivesTest, ACircleOfReferencesIsAFault)
{
    // The element refers to itself, the shortest possible circle. Record would call Draw without
    // end, so the guard has to break it off.
    API_PrimElemRef reference{};
    reference.guid = element.header.guid;
    API_Prim_Head control{};
    control.typeID = API_PrimElemRefID;
    host.Prims().SetStream(element.header.guid, {sim::ShapePrim::Of(control).With(
                                                    1, std::vector<API_PrimElemRef>{reference})});
    EXPECT_EQ(host.Prims().Draw(&element.header, Record), APIERR_GENERAL);
    // One fault, although the error passes through every nested Draw on its way out.
    EXPECT_EQ(host.Prims().Faults().size(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
