#include "SimNotify.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "HostFixture.h"

namespace {

int gEvents = 0;

GSErrCode CountEvents(const API_NotifyElementType*)
{
    ++gEvents;
    return NoError;
}

class SimNotifyTest : public HostTest {
protected:
    SimNotifyTest()
    {
        gEvents = 0;
        HostCatchNewElements(API_ZombieElemID, CountEvents);
        HostInstallElementObserver(CountEvents);
    }

    API_Guid Object(double x, Int32 layer = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_ObjectID;
        element.header.layer = layer;
        element.object.position = {x, 0.0};
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        HostAttachElementObserver(element.header.guid, 0);
        return element.header.guid;
    }

    static GS::Array<API_Neig> Neigs(std::initializer_list<API_Guid> guids)
    {
        GS::Array<API_Neig> neigs;
        for (const API_Guid& guid : guids) {
            API_Neig neig{};
            neig.guid = guid;
            neigs.Push(neig);
        }
        return neigs;
    }

    double X(const API_Guid& guid) { return host.Elements().StoredRecord(guid)->object.position.x; }
};

TEST_F(SimNotifyTest, TheAddOnsEditMovesOrCopiesWithoutANotification)
{
    const API_Guid a = Object(1.0);
    const API_Guid b = Object(2.0);
    const API_EditPars drag = sim::Notifications::Drag(10.0, 0.0);

    EXPECT_EQ(HostEditElements(Neigs({a, b}), drag, true), NoError);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
    EXPECT_DOUBLE_EQ(X(b), 12.0);
    EXPECT_EQ(host.Elements().ElementCount(), 2u);

    EXPECT_EQ(HostEditElements(Neigs({a}), drag, false), NoError);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
    EXPECT_EQ(host.Elements().ElementCount(), 3u);
    EXPECT_EQ(gEvents, 0);

    // A missing element refuses the whole edit before anything moves.
    GS::Array<API_Neig> withMissing = Neigs({a});
    API_Neig missing{};
    missing.guid = {1, 2, 3, {4}};
    withMissing.Push(missing);
    EXPECT_EQ(HostEditElements(withMissing, drag, true), APIERR_BADID);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
}

}  // namespace
