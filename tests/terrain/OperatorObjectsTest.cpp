// Operator sets in the simulated project: what becomes of a road's set of
// three and of a ditch pair when the user copies, moves and deletes their
// members. The user's operations send their batches through the shell's
// element handler to the real operator engine.

#include "terrain/OperatorObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "ParamRecords.h"
#include "SimNotify.h"
#include "params/BaseLP.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"

namespace LV_TEST_UNIT {

namespace {

// Members as placed: the index in the set is the role (result, cut, fill).
struct Set {
    // A road or digging has three members. A ditch has two and no fill, so Guid(2) must not be
    // asked of it.
    std::vector<API_Element> members;
    const API_Guid& Guid(size_t i) const { return members[i].header.guid; }
};

class OperatorObjectsTest : public HostTest {
public:
    OperatorObjectsTest()
    {
        // Loaded before anything else, because Object looks its parts up in this library.
        EXPECT_TRUE(LoadAddonLibrary(host));
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        gOwnElementCreation = false;
        MeshShape shape;
        shape.contours = {Square(0, 0, 100, 100, 0.0)};
        terrain = CreateMesh(shape);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, terrain));
        // The owner carries the terrain that Place writes into the tags and links the operators
        // to. A test can point it at another mesh before placing a set.
        owner = std::make_unique<BaseCls>();
        owner->terrainElement = terrain;
    }
    ~OperatorObjectsTest() override { gOwnElementCreation = false; }
    void TearDown() override
    {
        ResetPendingElementEvents(*gPendingElementEvents);
        // Released before the leak count, since a member of the fixture would otherwise still be
        // alive at that moment.
        owner.reset();
        ExpectNoLeaks();
    }

    // An object of the part with its default parameters; the role is set
    // through "operatore" (sets of three) or "onlyCut" (ditches).
    API_Element Object(const char* part, Int32 kind, const char* role, double x)
    {
        Int32 index = LoadedObjectPart(part);
        API_AddParType** params = nullptr;
        EXPECT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        BaseIDLP view(kind);
        // The view works on the handle itself, so the role written below is already in the
        // parameters when the object is placed from them.
        view.Bind(params);
        if (kind == 22) {
            // A ditch knows only cut or not cut: "cut" gives 1, and "result" gives 0.
            Int16 onlyCut = std::strcmp(role, "cut") == 0 ? 1 : 0;
            EXPECT_TRUE(view.AccessShort(onlyCut, 42, 1));
        } else {
            TQ_String text;
            text.AssignAnsi(role);
            EXPECT_TRUE(view.AccessString(text, 7, 1));
        }
        API_Element element = PlaceObjectOfPart(index, x, params);
        // The parameters are still ours after placing and have to be freed here, or the leak check
        // fails.
        HostDisposeLibPartParams(&params);
        // Without an observer the user's later moves and deletions of this object would not reach
        // the engine.
        HostAttachElementObserver(element.header.guid, 0);
        return element;
    }

    // Places a set as the tools do: the members, their tags and identifier
    // parameters, then the solid links of a set of three.
    Set Place(TagKind kind, double x)
    {
        const bool ditch = kind == TagKind::Ditch;
        const char* part = ditch ? "LV_DITCH" : kind == TagKind::Digging ? "LV_PLATEAU" : "LV_ROAD";
        Set set;
        // The members stand one unit apart, so a later position tells whether a member moved. A
        // set placed at 10 has its cut at 11 and its fill at 12.
        set.members.push_back(Object(part, Int32(kind), "result", x));
        set.members.push_back(Object(part, Int32(kind), "cut", x + 1));
        if (!ditch) set.members.push_back(Object(part, Int32(kind), "fill", x + 2));
        ElementTag tag;
        // Every member gets the same references, so all objects must exist before the first tag is
        // written. Any one member then leads to the whole set.
        tag.resultRef = GuidToTQString(set.Guid(0));
        tag.cutRef = GuidToTQString(set.Guid(1));
        if (!ditch) tag.fillRef = GuidToTQString(set.Guid(2));
        tag.terrainRef = GuidToTQString(owner->terrainElement.header.guid);
        // For a ditch the null GUID stands for the fill, and the writer leaves "IDfill" alone.
        const API_Guid fill = ditch ? APINULLGuid : set.Guid(2);
        for (const API_Element& member : set.members) {
            EXPECT_TRUE(tag.Write(kind, member));
            EXPECT_TRUE(
                WriteOperatorIdParams(*owner, member, set.Guid(0), set.Guid(1), fill, Int16(kind)));
        }
        if (!ditch) {
            EXPECT_TRUE(LinkCutAndFillToTerrain(*owner, set.Guid(1), set.Guid(2)));
        }
        return set;
    }

    bool Exists(const API_Guid& guid) { return host.Elements().StoredRecord(guid).has_value(); }
    // Reads through an optional without checking it, so the element must exist; ask Exists first
    // where it may be gone.
    API_Element Stored(const API_Guid& guid) { return *host.Elements().StoredRecord(guid); }
    bool Intact(const Set& set)
    {
        for (const API_Element& member : set.members)
            if (!Exists(member.header.guid)) return false;
        return true;
    }

    // Sets numeric parameters of the element directly, as set-up.
    void SetParams(const API_Guid& guid, const std::vector<std::pair<const char*, double>>& values)
    {
        API_ElementMemo memo;
        // The memo is a copy of the element's parameters. The values are changed in that copy and
        // reach the project only with ChangeElementParameters, after which the memo is freed.
        ASSERT_EQ(HostGetElementMemo(guid, &memo, kPlacedObjectMemoMask), NoError);
        BaseLP view;
        view.Bind(memo.params);
        for (const auto& [name, value] : values) ASSERT_GE(view.SetDoubleByName(name, value), 0);
        API_Element element = Stored(guid);
        EXPECT_EQ(ChangeElementParameters(element, &memo), NoError);
        HostDisposeElementMemo(&memo);
    }

    static double Param(const API_Guid& guid, const char* name)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        // Only the GUID is filled in; the parameter is found from that alone.
        element.header.guid = guid;
        return ParamNumber(element, name);
    }

    ElementTag Tag(const API_Guid& guid, TagKind kind)
    {
        ElementTag tag;
        EXPECT_TRUE(tag.ReadFields(kind, Stored(guid), true));
        return tag;
    }

    size_t LinksOf(const API_Guid& guid)
    {
        size_t n = 0;
        // Counts the element at either end of a link, so a mesh is counted for each operator on
        // it.
        for (const auto& link : host.Models().Links())
            if (link.operatorGuid == guid || link.target == guid) ++n;
        return n;
    }

    // The rows' functions are lambdas outside the class and cannot reach the protected host, so it
    // is handed out here.
    sim::HostSim& Sim() { return host; }

    API_Element terrain{};
    std::unique_ptr<BaseCls> owner;
};

const char* const kIds[] = {"IDresult", "IDcut", "IDfill", "IDterrain"};

TEST_F(OperatorObjectsTest, PlacingASetWritesItsIdsAndLinksCutAndFillToTheTerrain)
{
    const Set road = Place(TagKind::Road, 10);
    for (const API_Element& member : road.members)
        for (const char* id : {"IDresult", "IDcut", "IDfill"})
            EXPECT_EQ(Param(member.header.guid, id), 0.0) << id;
    const auto links = host.Models().Links();
    // The cut is subtracted before the fill is added, and the order of the links is checked along
    // with their operations.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].operation, APISolid_Substract);
    EXPECT_EQ(links[0].operatorGuid, road.Guid(1));
    EXPECT_EQ(links[1].operation, APISolid_Add);
    EXPECT_EQ(links[1].operatorGuid, road.Guid(2));
    // Linking again counts the existing links as made.
    EXPECT_TRUE(LinkCutAndFillToTerrain(*owner, road.Guid(1), road.Guid(2)));

    // A ditch has no fill: its "IDfill" stays as the part has it.
    const Set ditch = Place(TagKind::Ditch, 50);
    EXPECT_EQ(Param(ditch.Guid(0), "IDcut"), 0.0);
    EXPECT_EQ(Param(ditch.Guid(0), "IDfill"), -1.0);

    EXPECT_TRUE(RemoveElementSolidLinks(terrain));
    EXPECT_TRUE(host.Models().Links().empty());
    // A terrain without links is no failure: the second removal has nothing to do and still
    // answers true.
    EXPECT_TRUE(RemoveElementSolidLinks(terrain));
}

// The life of a set, one row per operation on a fresh set beside a
// bystander set that must never change.
class OperatorSetLife;
// Each row gets the fixture passed in, because its lambdas capture nothing. The class is declared
// ahead of its definition for that reason.
struct LifeRow {
    const char* what;
    TagKind kind;
    std::function<void(OperatorSetLife&, const Set&)> act;
    std::function<void(OperatorSetLife&, const Set&)> check;
};

class OperatorSetLife : public OperatorObjectsTest {
public:
    void Run(const LifeRow& row)
    {
        SCOPED_TRACE(row.what);
        // The bystander is of the same kind and on the same terrain. An engine that chose partners
        // by kind instead of by reference would touch it too.
        const Set bystander = Place(row.kind, 200);
        const Set set = Place(row.kind, 10);
        const API_Element bystanderResult = Stored(bystander.Guid(0));
        row.act(*this, set);
        row.check(*this, set);
        EXPECT_TRUE(Intact(bystander));
        EXPECT_EQ(Stored(bystander.Guid(0)).object.position.x, bystanderResult.object.position.x);
        EXPECT_TRUE(Exists(terrain.header.guid));
    }

    // The copy the user made of the member.
    API_Guid CopyOf(const API_Guid& guid)
    {
        std::vector<API_Guid> copies;
        // The batch has been handled by the time this returns, so the GUID may name a copy the
        // engine has already deleted.
        host.Notify().Copy({guid}, &copies);
        EXPECT_EQ(copies.size(), 1u);
        return copies.empty() ? APINULLGuid : copies[0];
    }

    void ExpectDetached(const API_Guid& copy, TagKind kind)
    {
        ASSERT_TRUE(Exists(copy));
        // -1 is the value the part starts with, so a detached copy looks like an object that never
        // belonged to a set.
        for (const char* id : kIds) EXPECT_EQ(Param(copy, id), -1.0) << id;
        const ElementTag tag = Tag(copy, kind);
        for (const TQ_String* ref : {&tag.resultRef, &tag.cutRef, &tag.fillRef, &tag.terrainRef})
            EXPECT_TRUE(GuidFromTQString(*ref) == APINULLGuid);
        // Nothing follows the detached copy any more.
        API_Guid pos = copy;
        // Moving the copy sends it through the engine once more. With its references empty there
        // is no partner to fetch, and that must not cost the copy its place in the project.
        host.Notify().Edit({pos}, sim::Notifications::Drag(0, 7));
        EXPECT_TRUE(Exists(copy));
    }

    // Carries the GUIDs from a row's act to its check.
    std::vector<API_Guid> copies;
};

TEST_F(OperatorSetLife, ASetOfThree)
{
    const TagKind road = TagKind::Road;
    const LifeRow rows[] = {
        {"a copied result is detached", road,
         [](OperatorSetLife& life, const Set& s) { life.copies = {life.CopyOf(s.Guid(0))}; },
         [](OperatorSetLife& life, const Set& s) {
             life.ExpectDetached(life.copies[0], TagKind::Road);
             EXPECT_TRUE(life.Intact(s));
             EXPECT_EQ(life.Param(s.Guid(0), "IDterrain"), -1.0);  // as placed
         }},
        {"a copied cut is deleted", road,
         [](OperatorSetLife& life, const Set& s) { life.copies = {life.CopyOf(s.Guid(1))}; },
         [](OperatorSetLife& life, const Set& s) {
             EXPECT_FALSE(life.Exists(life.copies[0]));
             EXPECT_TRUE(life.Intact(s));
         }},
        {"a cut the add-on creates itself is kept", road,
         [](OperatorSetLife& life, const Set& s) {
             API_Guid copy = APINULLGuid;
             // Copied in the database itself, which sends no event. The batch that follows then
             // presents the copy as new, with the flag marking it as the add-on's own.
             ASSERT_EQ(life.Sim().Elements().CopyElement(s.Guid(1), &copy), NoError);
             life.copies = {copy};
             gOwnElementCreation = true;
             life.Sim().Notify().SendNew({copy});
         },
         [](OperatorSetLife& life, const Set&) {
             EXPECT_TRUE(life.Exists(life.copies[0]));
             EXPECT_FALSE(gOwnElementCreation);
         }},
        {"a moved result moves its partners with its parameters", road,
         [](OperatorSetLife& t, const Set& s) {
             // "IDterrain" is set to 0 here so that it differs from the partners' -1; if it were
             // handed on with the rest, the check below would see it.
             t.SetParams(s.Guid(0), {{"A", 4.5}, {"penna_2D", 9}, {"IDterrain", 0}});
             // The look the user gave the result in the host's settings.
             API_Element look = t.Stored(s.Guid(0));
             API_Element mask;
             std::memset(&mask, 0, sizeof mask);
             look.object.lineType = 7;
             look.object.sizeA = 2.25;
             // Bytes of 0xff in the mask choose the fields to change; everything left at zero
             // keeps its stored value.
             std::memset(&mask.object.lineType, 0xff, sizeof mask.object.lineType);
             std::memset(&mask.object.sizeA, 0xff, sizeof mask.object.sizeA);
             ASSERT_EQ(HostChangeElement(&look, &mask, nullptr, 0, true), NoError);
             t.Sim().Notify().Edit({s.Guid(0)}, sim::Notifications::Drag(5, 3));
         },
         [](OperatorSetLife& t, const Set& s) {
             const API_Element result = t.Stored(s.Guid(0));
             EXPECT_DOUBLE_EQ(result.object.position.x, 15.0);
             for (size_t i : {1u, 2u}) {
                 const API_Element partner = t.Stored(s.Guid(i));
                 // The partners take the result's position instead of being shifted by the drag.
                 // The cut stood at 11 and would be at 16 if shifted, but both land on 15, where
                 // the result now is.
                 EXPECT_DOUBLE_EQ(partner.object.position.x, 15.0) << i;
                 EXPECT_DOUBLE_EQ(partner.object.position.y, 3.0) << i;
                 EXPECT_EQ(partner.object.lineType, 7) << i;
                 EXPECT_DOUBLE_EQ(partner.object.sizeA, 2.25) << i;
                 EXPECT_EQ(t.Param(s.Guid(i), "A"), 4.5) << i;
                 EXPECT_EQ(t.Param(s.Guid(i), "penna_2D"), 9.0) << i;
                 // The identifiers and the operator stay each member's own.
                 EXPECT_EQ(t.Param(s.Guid(i), "IDterrain"), -1.0) << i;
                 TQ_String name;
                 BaseIDLP view(6);
                 EXPECT_TRUE(ReadOperatorName(view, partner, name));
                 // Had the operator been copied too, both partners would now read "result".
                 EXPECT_EQ(name.Compare(TQ_String(i == 1 ? "cut" : "fill")), 0) << i;
             }
         }},
        {"a deleted fill takes its set", road,
         [](OperatorSetLife& t, const Set& s) { t.Sim().Notify().Delete({s.Guid(2)}); },
         [](OperatorSetLife& t, const Set& s) {
             for (const API_Element& member : s.members) EXPECT_FALSE(t.Exists(member.header.guid));
             // The links have to go with the objects, or the terrain would keep an operator that
             // no longer exists.
             EXPECT_EQ(t.LinksOf(s.Guid(1)), 0u);
         }},
        {"deleting all three leaves nothing else changed", road,
         [](OperatorSetLife& t, const Set& s) {
             // All three arrive in one batch, so for each of them the engine looks for partners
             // that are already gone.
             t.Sim().Notify().Delete({s.Guid(0), s.Guid(1), s.Guid(2)});
         },
         [](OperatorSetLife& t, const Set& s) {
             EXPECT_FALSE(t.Exists(s.Guid(0)));
             EXPECT_EQ(t.Sim().Elements().ElementCount(), 4u);  // terrain and bystanders
         }},
    };
    for (const LifeRow& row : rows) {
        Run(row);
        // Each row starts from an empty project but for the terrain.
        GS::Array<API_Guid> rest;
        HostGetElementList(API_ObjectID, &rest);
        // Deleted directly, without a user's batch, so the engine does not take part in the
        // clean-up. The terrain is a mesh and so is not in the list of objects.
        if (rest.GetSize() > 0) HostDeleteElements(rest);
        EXPECT_FALSE(gOwnElementCreation);
    }
}

TEST_F(OperatorSetLife, ADitchPair)
{
    const TagKind ditch = TagKind::Ditch;
    const LifeRow rows[] = {
        {"a copied result is detached", ditch,
         [](OperatorSetLife& life, const Set& s) { life.copies = {life.CopyOf(s.Guid(0))}; },
         [](OperatorSetLife& life, const Set& s) {
             life.ExpectDetached(life.copies[0], TagKind::Ditch);
             EXPECT_TRUE(life.Intact(s));
         }},
        {"a copied cut is deleted", ditch,
         [](OperatorSetLife& life, const Set& s) { life.copies = {life.CopyOf(s.Guid(1))}; },
         [](OperatorSetLife& life, const Set& s) {
             EXPECT_FALSE(life.Exists(life.copies[0]));
             EXPECT_TRUE(life.Intact(s));
         }},
        {"a moved cut brings the result along with IDfill but not onlyCut", ditch,
         [](OperatorSetLife& t, const Set& s) {
             // The three values sort out what is handed on: "IDfill" and the slope must arrive at
             // the result, while "onlyFloorPlan" must stay 0 there.
             t.SetParams(s.Guid(1), {{"IDfill", 0}, {"slope_inc_cut", 3.5}, {"onlyFloorPlan", 1}});
             t.Sim().Notify().Edit({s.Guid(1)}, sim::Notifications::Drag(-1, 2));
         },
         [](OperatorSetLife& t, const Set& s) {
             const API_Element result = t.Stored(s.Guid(0));
             // The cut goes from 11 to 10 and from 0 to 2, and the result takes that place.
             // Shifted by the drag instead, it would stand at 9.
             EXPECT_DOUBLE_EQ(result.object.position.x, 10.0);
             EXPECT_DOUBLE_EQ(result.object.position.y, 2.0);
             EXPECT_EQ(t.Param(s.Guid(0), "IDfill"), 0.0);
             EXPECT_EQ(t.Param(s.Guid(0), "slope_inc_cut"), 3.5);
             EXPECT_EQ(t.Param(s.Guid(0), "onlyCut"), 0.0);
             EXPECT_EQ(t.Param(s.Guid(0), "onlyFloorPlan"), 0.0);
         }},
        {"a deleted cut takes its result", ditch,
         [](OperatorSetLife& t, const Set& s) { t.Sim().Notify().Delete({s.Guid(1)}); },
         [](OperatorSetLife& t, const Set& s) { EXPECT_FALSE(t.Exists(s.Guid(0))); }},
        {"deleting both leaves nothing else changed", ditch,
         [](OperatorSetLife& t, const Set& s) {
             t.Sim().Notify().Delete({s.Guid(0), s.Guid(1)});
         },
         [](OperatorSetLife& t, const Set&) {
             // One terrain and the two members of the bystander pair make three.
             EXPECT_EQ(t.Sim().Elements().ElementCount(), 3u);  // terrain and bystanders
         }},
    };
    for (const LifeRow& row : rows) {
        Run(row);
        GS::Array<API_Guid> rest;
        HostGetElementList(API_ObjectID, &rest);
        if (rest.GetSize() > 0) HostDeleteElements(rest);
    }
}

TEST_F(OperatorObjectsTest, AForeignPartnerIsLeftAloneAndAnUnreadableOneEndsTheChain)
{
    // A partner gone without the engine knowing: the move cannot be handed
    // on, and the rest of the batch's chain does not run.
    const Set broken = Place(TagKind::Road, 10);
    GS::Array<API_Guid> fill;
    fill.Push(broken.Guid(2));
    // A direct deletion sends no event, so the cut and the result stay behind with a reference to
    // a fill that is gone.
    ASSERT_EQ(HostDeleteElements(fill), NoError);
    Sim().Notify().Edit({broken.Guid(0)}, sim::Notifications::Drag(5, 0));
    // The host itself has moved the result, but the cut keeps its placed position of 11: with one
    // partner missing, the other is not moved either.
    EXPECT_DOUBLE_EQ(Stored(broken.Guid(1)).object.position.x, 11.0);

    // A cut that names another result is not this set's: nothing is copied,
    // and the chain goes on.
    const Set set = Place(TagKind::Road, 40);
    // Only the cut's reference to the result is turned to the other set; the result still names
    // this cut. A partner has to name the set back to be followed.
    ElementTag foreign = Tag(set.Guid(1), TagKind::Road);
    foreign.resultRef = GuidToTQString(broken.Guid(0));
    ASSERT_TRUE(foreign.Write(TagKind::Road, Stored(set.Guid(1))));
    Sim().Notify().Edit({set.Guid(0)}, sim::Notifications::Drag(5, 0));
    EXPECT_DOUBLE_EQ(Stored(set.Guid(0)).object.position.x, 45.0);
    EXPECT_DOUBLE_EQ(Stored(set.Guid(1)).object.position.x, 41.0);
    // The fill's own references are right, yet it stays at 42 as well: one foreign partner holds
    // back the whole set.
    EXPECT_DOUBLE_EQ(Stored(set.Guid(2)).object.position.x, 42.0);
}

TEST_F(OperatorObjectsTest, TheDeletionPassPassesOverADitchThatNamesNoCollectedObject)
{
    const Set pair = Place(TagKind::Ditch, 10);
    // A ditch object whose references name objects that are gone.
    const Set gone = Place(TagKind::Ditch, 40);
    API_Element stray = Object("LV_DITCH", 22, "result", 70);
    ElementTag tag;
    tag.resultRef = GuidToTQString(gone.Guid(0));
    tag.cutRef = GuidToTQString(gone.Guid(1));
    ASSERT_TRUE(tag.Write(TagKind::Ditch, stray));
    GS::Array<API_Guid> both;
    both.Push(gone.Guid(0));
    both.Push(gone.Guid(1));
    // The pair is deleted behind the engine's back, which leaves the stray's references pointing
    // at nothing.
    ASSERT_EQ(HostDeleteElements(both), NoError);

    // Called directly, so the pass can be checked without a user's deletion setting it off.
    EXPECT_TRUE(DeleteOrphanOperatorObjects(TagKind::Ditch));
    EXPECT_TRUE(Exists(stray.header.guid));
    EXPECT_TRUE(Intact(pair));
}

TEST_F(OperatorObjectsTest, LinkedMembersAreAddedOnceWithTheKindOfTheEntryThatNamedThem)
{
    const Set road = Place(TagKind::Road, 10);
    const Set ditch = Place(TagKind::Ditch, 40);
    TQ_List<ElemData> list;
    // Position -1 adds at the end, so the entries found by the call follow these three from index
    // 3 on.
    list.Insert({road.members[1], 6}, -1);
    list.Insert({road.members[2], 6}, -1);
    list.Insert({ditch.members[0], 22}, -1);

    // The road's result once for its two members; the ditch names itself
    // and its cut, so only the cut is new.
    EXPECT_TRUE(AddLinkedOperatorObjects(list));
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[3].element.header.guid, road.Guid(0));
    // The added result takes over kind 6 from the entries that led to it; the kind is not left
    // open for the caller.
    EXPECT_EQ(list[3].kind, 6);
    EXPECT_EQ(list[4].element.header.guid, ditch.Guid(1));
    EXPECT_EQ(list[4].kind, 22);
}

TEST_F(OperatorObjectsTest, SelectingResultObjectsSelectsAllOfThemAndNothingIsFalse)
{
    const Set first = Place(TagKind::Road, 10);
    const Set second = Place(TagKind::Road, 40);
    TQ_List<API_Element> list;
    list.Insert(first.members[1], -1);   // a cut
    list.Insert(first.members[2], -1);   // and the fill of the same set
    list.Insert(second.members[2], -1);  // a fill

    EXPECT_TRUE(SelectOperatorObjectsOfKind(list, TagKind::Road));
    // The list is rewritten in place: three members go in, and the two results of their sets come
    // out, in the order their sets first appeared.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].header.guid, first.Guid(0));
    EXPECT_EQ(list[1].header.guid, second.Guid(0));
    const auto& selected = host.Elements().Selected();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].guid, first.Guid(0));
    EXPECT_EQ(selected[1].guid, second.Guid(0));

    // A cut object that names no set has no result to select.
    const API_Element loose = Object("LV_ROAD", 6, "cut", 90);
    // An empty tag marks the object as a road member but names no partner.
    ASSERT_TRUE(ElementTag().Write(TagKind::Road, loose));
    TQ_List<API_Element> none;
    none.Insert(loose, -1);
    EXPECT_FALSE(SelectOperatorObjectsOfKind(none, TagKind::Road));
    // The call that finds nothing still empties the list and drops the selection made above, so no
    // earlier result stays selected.
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(host.Elements().Selected().empty());
}

TEST_F(OperatorObjectsTest, DeletingADiggingSetsTheSkirtOfItsTerrainToTheDiggingsLeft)
{
    // The diggings lie on a second terrain; the first, linked to nothing, is
    // passed over and keeps its skirt.
    MeshShape shape;
    shape.contours = {Square(200, 0, 300, 100, 0.0)};
    // The skirt starts at the level of the deeper digging, so the -2 expected below can only come
    // from the deletion.
    shape.skirtLevel = -5.0;
    const API_Element site = CreateMesh(shape);
    ASSERT_TRUE(ElementTag().Write(TagKind::TerrainMesh, site));
    // From here on Place refers its sets to this mesh, and the first terrain stays without links.
    owner->terrainElement = site;
    const Set shallow = Place(TagKind::Digging, 210);
    const Set deep = Place(TagKind::Digging, 250);
    for (const API_Element& member : shallow.members)
        SetParams(member.header.guid, {{"livello", -2}});
    for (const API_Element& member : deep.members) SetParams(member.header.guid, {{"livello", -5}});

    // Removing the fill alone takes the whole deep set with it. The level must be worked out from
    // what is left after that, which is the shallow digging at -2.
    Sim().Notify().Delete({deep.Guid(2)});
    EXPECT_FALSE(Exists(deep.Guid(0)));
    EXPECT_TRUE(Intact(shallow));
    EXPECT_DOUBLE_EQ(Stored(site.header.guid).mesh.skirtLevel, -2.0);
    // The first terrain keeps the level it was created with.
    EXPECT_DOUBLE_EQ(Stored(terrain.header.guid).mesh.skirtLevel, 1.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
