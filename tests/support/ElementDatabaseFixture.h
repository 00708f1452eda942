// The fixture of the tests of the host's element database and its rooms
// (store, undo, field copies, memo parts): a host with helpers that make
// hotspots and read and write user data through the add-on's calls.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "HostFixture.h"

// The static helpers build records and handles or list guids; the protected ones act on the host's
// current database. A refused call fails the test, except in UserBytes, which reports it in its
// result.
class ElementDatabaseFixture : public HostTest {
public:
    static API_Element Zeroed(Int32 type)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        return element;
    }

    // Type 0 leaves the whole record zero, so a test sets just the fields it means to select.
    static API_Element ZeroMask() { return Zeroed(0); }

    static std::vector<API_Guid> Listed(Int32 type)
    {
        GS::Array<API_Guid> guids;
        EXPECT_EQ(HostGetElementList(type, &guids), NoError);
        return std::vector<API_Guid>(guids.begin(), guids.end());
    }

    // Copies the items into a new handle, which the caller must free with BMKillHandle. Two 8-byte
    // doubles make a 16-byte handle.
    template <typename T>
    static GSHandle HandleOf(const std::vector<T>& items)
    {
        GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
        // An empty vector's data() may be null, which memcpy must not be given.
        if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
        return handle;
    }

protected:
    // Starts from the tool's defaults and then overrides layer, position and pen; in the other
    // order the defaults would overwrite them. The record returned is the one given to
    // HostCreateElement, so its header can be used in later calls.
    API_Element Hotspot(double x, double y, Int32 layer = 1)
    {
        API_Element element = Zeroed(API_HotspotID);
        EXPECT_EQ(HostGetElementDefaults(&element, nullptr), NoError);
        element.header.layer = layer;
        element.hotspot.position = {x, y};
        element.hotspot.pen = 3;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    void SetUserBytes(const API_Element& element, const std::string& bytes)
    {
        API_ElementUserData record{};
        record.dataVersion = 2;
        record.platformSign = API_PlatformSignWindows;
        record.dataHdl = HandleOf(std::vector<char>(bytes.begin(), bytes.end()));
        EXPECT_EQ(HostSetElementUserData(&element.header, &record), NoError);
        // The handle stays this helper's own, so it is freed here after the host has been called.
        BMKillHandle(&record.dataHdl);
    }

    // The user data's bytes, "<none>" without, "<error>" when the host refuses.
    std::string UserBytes(const API_Guid& guid)
    {
        API_Elem_Head head{};
        head.guid = guid;
        API_ElementUserData record{};
        if (HostGetElementUserData(&head, &record) != NoError) return "<error>";
        if (record.dataHdl == nullptr) return "<none>";
        std::string bytes(*record.dataHdl, size_t(BMGetHandleSize(record.dataHdl)));
        BMKillHandle(&record.dataHdl);
        return bytes;
    }

    // Changing the window is an automation call, while the other codes go to HostDatabase with the
    // same record. ASSERT_EQ leaves only this helper, so the calling test runs on after a failure.
    void SetWindow(UInt32 code, Int32 type)
    {
        API_WindowInfo info{};
        info.typeID = type;
        ASSERT_EQ(
            code == APIDo_ChangeWindow ? HostAutomate(code, &info) : HostDatabase(code, &info),
            NoError);
    }
};
