#include "SimWindow3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

#include "API3D.h"
#include "APIElements.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimLibraries.h"
#include "SimSections.h"

namespace LV_TEST_UNIT {

namespace {

GSErrCode Read(Int32 kind, Int32 index, API_Component3D* c)
{
    std::memset(c, 0, sizeof *c);
    c->header.typeID = kind;
    c->header.index = index;
    return HostGet3DComponent(c);
}

// Reads the saved section's numbers in order.
struct Cursor {
    const std::vector<char>& bytes;
    size_t at = 0;
    template <typename T>
    T Next()
    {
        T value{};
        if (at + sizeof value > bytes.size()) {
            ADD_FAILURE() << "the model ends at " << at;
            return value;
        }
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
};

}  // namespace

class Window3DTest : public HostTest {
protected:
    Window3DTest()
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Project\\Embedded\\read.me"), ""));
        host.Libs().SetLoaded({"C:\\Project\\Embedded"});
        host.Libs().SetEmbeddedIndex(0);
    }
    // Links a slab whose effect raises the first listed vertex of the mesh's
    // model: every component of it is then listed.
    void RaiseFirstVertex(const API_Element& mesh)
    {
        API_Element slab;
        std::memset(&slab, 0, sizeof slab);
        slab.header.type = API_SlabID;
        ASSERT_EQ(HostGetElementDefaults(&slab, nullptr), NoError);
        ASSERT_EQ(HostCreateElement(&slab, nullptr), NoError);
        host.Models().SetOperatorEffect(slab.header.guid, [](sim::ElementModel& model) {
            for (sim::Body3D& body : model.bodies) body.vertices.front().z += 0.5;
        });
        ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, slab.header.guid, APISolid_Substract, 1),
                  NoError);
    }
};

// The saved model holds each shown body as the component interface reads
// it: a mesh's body read in place from its surface, and one whose every
// component is listed (an operator's effect changed it).
TEST_F(Window3DTest, TheSavedModelIsEachBodyAsItsComponentsRead)
{
    host.Elements().SetStories(0, {10.1});
    MeshShape shape;
    shape.contours = {{{0, 0, 1.3}, {12, 0, 2.1}, {12, 9, 0.7}, {0, 9, 3.9}},
                      {{4, 3, 0}, {4, 5, 0}, {6, 5, 0}, {6, 3, 0}}};  // a hole
    shape.levelLines = {{{2, 7, 5.5}, {9, 7, 4.25}}, {{10, 2, 0.3}}, {{2, 1, 1.1}}};
    shape.level = 0.37;
    const API_Element plain = CreateMesh(shape);
    shape.contours = {Square(20, 0, 30, 10, 1.0)};
    shape.levelLines = {{{25, 5, 2.5}}};
    const API_Element changed = CreateMesh(shape);
    ASSERT_EQ(plain.header.type, API_MeshID);
    ASSERT_EQ(changed.header.type, API_MeshID);

    RaiseFirstVertex(changed);

    IO::Location location(GS::UniString("C:\\Project\\Embedded\\saved.gsm"));
    API_FileSavePars file{APIFType_ObjectFile, &location};
    API_SavePars options{};
    options.kind = APISave_Object;
    options.blocks[APISave_Object - 1].object = {true, true};
    ASSERT_EQ(HostAutomate(APIDo_SaveID, &file, &options), NoError);
    const auto bytes = host.Sections().WrittenBytes(
        host.Libs().PartFileIndex("C:\\Project\\Embedded\\saved.gsm"), sim::kSectModel3D);
    ASSERT_TRUE(bytes);

    Cursor saved{*bytes};
    for (char c : {'M', 'D', 'L', '3'}) EXPECT_EQ(saved.Next<char>(), c);
    ASSERT_EQ(saved.Next<Int32>(), 2);
    for (const API_Element* mesh : {&plain, &changed}) {
        API_ElemInfo3D info{};
        ASSERT_EQ(HostGetElement3DInfo(mesh->header, &info), NoError);
        ASSERT_EQ(info.firstBody, info.lastBody);
        // The plain mesh's top is its surface; the changed one's is listed.
        EXPECT_EQ(host.Models().BodyAt(info.firstBody)->top != nullptr, mesh == &plain);
        API_Component3D c;
        ASSERT_EQ(Read(API_BodyID, info.firstBody, &c), NoError);
        const API_BodyType counts = c.body;
        ASSERT_EQ(saved.Next<Int32>(), counts.vertexCount);
        for (Int32 v = 1; v <= counts.vertexCount; ++v) {
            ASSERT_EQ(Read(API_VertID, v, &c), NoError);
            EXPECT_EQ(saved.Next<double>(), c.vert.x);
            EXPECT_EQ(saved.Next<double>(), c.vert.y);
            EXPECT_EQ(saved.Next<double>(), c.vert.z);
        }
        ASSERT_EQ(saved.Next<Int32>(), counts.edgeCount);
        for (Int32 e = 1; e <= counts.edgeCount; ++e) {
            ASSERT_EQ(Read(API_EdgeID, e, &c), NoError);
            EXPECT_EQ(saved.Next<Int32>(), c.edge.vertex1);
            EXPECT_EQ(saved.Next<Int32>(), c.edge.vertex2);
        }
        ASSERT_EQ(saved.Next<Int32>(), counts.polygonCount);
        for (Int32 p = 1; p <= counts.polygonCount; ++p) {
            ASSERT_EQ(Read(API_PgonID, p, &c), NoError);
            const API_PgonType pgon = c.pgon;
            ASSERT_EQ(saved.Next<Int32>(), pgon.lastPedge - pgon.firstPedge + 1);
            for (Int32 k = pgon.firstPedge; k <= pgon.lastPedge; ++k) {
                ASSERT_EQ(Read(API_PedgID, k, &c), NoError);
                EXPECT_EQ(saved.Next<Int32>(), c.pedg.edgeIndex);
            }
        }
    }
    EXPECT_EQ(saved.at, bytes->size());
}

// A saved model reads as it was saved however the model changes after, and
// so does a part written from its section's bytes (read whole, as a result
// object's part is written from the part saved first).
TEST_F(Window3DTest, ASavedModelReadsAsSavedAfterItsModelChangesAndInAPartWrittenFromIt)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 40, 40, 1.0)};
    // Enough points for the section to be read in place rather than copied.
    for (int i = 1; i < 40; ++i)
        for (int j = 1; j < 40; ++j)
            shape.levelLines.push_back({{i + 0.1 * j, j + 0.07 * i, 1.0 + 0.01 * i * j}});
    const API_Element mesh = CreateMesh(shape);
    ASSERT_EQ(mesh.header.type, API_MeshID);
    const auto save = [&](const char* path) {
        IO::Location location{GS::UniString(path)};
        API_FileSavePars file{APIFType_ObjectFile, &location};
        API_SavePars options{};
        options.kind = APISave_Object;
        options.blocks[APISave_Object - 1].object = {true, true};
        EXPECT_EQ(HostAutomate(APIDo_SaveID, &file, &options), NoError);
        return host.Libs().PartFileIndex(path);
    };
    const auto model = [&](Int32 index) {
        const auto bytes = host.Sections().WrittenBytes(index, sim::kSectModel3D);
        return bytes ? *bytes : std::vector<char>();
    };
    const Int32 first = save("C:\\Project\\Embedded\\first.gsm");
    const std::vector<char> before = model(first);
    ASSERT_GT(before.size(), size_t(1) << 16);

    RaiseFirstVertex(mesh);
    const Int32 second = save("C:\\Project\\Embedded\\second.gsm");
    const std::vector<char> after = model(second);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    EXPECT_EQ(model(first), before);

    API_LibPartSection header{};
    header.sectType = sim::kSectModel3D;
    GSHandle data = nullptr;
    ASSERT_EQ(HostGetLibPartSection(first, &header, &data, nullptr), NoError);
    IO::Location folder{GS::UniString("C:\\Project\\Embedded")};
    API_LibPart part{};
    part.typeId = APILib_ObjectID;
    const std::u16string name = u"copy";
    std::copy(name.begin(), name.end(), part.name);
    part.location = &folder;
    ASSERT_EQ(HostCreateLibPart(&part), NoError);
    ASSERT_EQ(HostAddLibPartSection(&header, data, nullptr), NoError);
    ASSERT_EQ(HostSaveLibPart(&part), NoError);
    // The part keeps what made the bytes, not the bytes: they go once read
    // and another model's are made, or hold those in their room.
    const std::weak_ptr<const std::vector<char>> lent =
        host.Sections().WrittenBytes(first, sim::kSectModel3D);
    BMKillHandle(&data);
    EXPECT_EQ(model(second), after);
    const auto still = lent.lock();
    EXPECT_TRUE(!still || *still == after);
    EXPECT_EQ(model(part.index), before);
    EXPECT_EQ(model(first), before);
}

}  // namespace LV_TEST_UNIT
