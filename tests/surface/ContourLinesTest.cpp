// The contour-lines object of a terrain, placed, edited and regenerated on a
// terrain mesh of the simulated host with the shipped "LV_CONTOURLINES".

#include "surface/ContourLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "ProjectFile.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimNotify.h"
#include "SimProjectData.h"
#include "TextUnits.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/OperatorEngine.h"
#include "terrain/TerrainResultObject.h"

namespace LV_TEST_UNIT {

namespace {

// Runs the contour-lines object through its life on the simulated host: placing, editing in place,
// regenerating, copying, saving and failing. The fixture builds one tagged mesh, and the tests act
// on it through the command, the terrain dialog's calls or the element events, then read
// parameters, tags, undo steps and files back from the host. PlaceOne gives the usual starting
// point and SetParam puts recognisable values on the object before the step under test. Dialog
// answers and failures have to be queued before the call that meets them. The numbers here are the
// dialog items that those scripted answers click, type into or read.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kRange = 7,
    kFirst = 11,
    kFinal = 13,
    kStep = 15,
    kPenPicker = 19,
    kLayer = 36,
};

// Holds the terrain and the helpers that the tests share. Settings and flags live in globals, so
// the constructor puts the contour defaults in place and the destructor clears the flags, which
// keeps one test's leavings out of the next.
class ContourLinesTest : public HostTest {
protected:
    // Setup uses EXPECT rather than ASSERT because a fatal assertion returns a value and cannot
    // compile in a constructor. A failed step is therefore reported, and the steps after it still
    // run.
    ContourLinesTest()
    {
        EXPECT_TRUE(LoadAddonLibrary(host));
        // The project's embedded library, holding a part of the temporary name.
        EXPECT_TRUE(AddEmbeddedLibrary(host, "tmpCL.gsm", kTemporaryContourPart));
        gAppData->contourLineSettings.SetDefaults();
        gAppData->gEditedElementCount = 0;

        MeshShape shape;
        // The footprint is 20 by 10, which is what the tests expect back as parameters A and B and
        // as sizeA and sizeB. Each corner has its own height, so the terrain has a real altitude
        // range.
        shape.contours = {{{0, 0, 100}, {20, 0, 110}, {20, 10, 130}, {0, 10, 120}}};
        terrain = CreateMesh(shape);
        EXPECT_EQ(terrain.header.type, API_MeshID);
        ElementTag tag;
        tag.meshGuid = terrain.header.guid;
        tag.meshStamp = terrain.header.stamp;
        EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, terrain));
        // Read back from the mesh because meshRef is not filled in above. The value kept in the
        // fixture is thus the one stored with the terrain, the same one a contour object's tag
        // must name as its source.
        EXPECT_TRUE(tag.ReadFields(TagKind::TerrainMesh, terrain, true));
        meshRef = Utf8(tag.meshRef);
        // Drops the entries made by the setup, so the log starts empty for the test body.
        host.Log().Clear();
    }
    // GoogleTest calls this before the destructor, while the host member is still alive to be
    // inspected.
    void TearDown() override { ExpectNoLeaks(); }
    ~ContourLinesTest() override
    {
        gOwnElementCreation = false;
        gSettingsMode = 0;
        gAppData->gEditedElementCount = 0;
    }

    // Asks the host anew on each call, so the count shows placements and deletions at once. The
    // elements returned are copies: their header and object fields keep the state of the moment
    // and must be collected again after a change.
    std::vector<API_Element> ContourObjects()
    {
        TQ_List<API_Element> list;
        EXPECT_TRUE(CollectTaggedElements(TagKind::ContourLine, API_ObjectID, true, list));
        std::vector<API_Element> out;
        for (Int32 i = 0; i < list.Count(); ++i) out.push_back(list[i]);
        return out;
    }

    // Goes by the element's GUID, so an older copy of the element still gives the current
    // parameter text. A missing memo or parameter comes back as a marker in angle brackets, which
    // fails a comparison and shows in the message which step went wrong.
    static std::string Text(const API_Element& element, const char* name)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (HostGetElementMemo(element.header.guid, &memo) != NoError) return "<no memo>";
        ContourLineLP view;
        view.Bind(memo.params);
        TQ_String text;
        const bool read = view.AccessStringByName(text, TQ_String(name), 0);
        HostDisposeElementMemo(&memo);
        return read ? Utf8(text) : "<none>";
    }

    // What the user changes on the object by hand (its settings dialog).
    static void SetParam(const API_Element& element, const char* name, double value)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // A failure here leaves only this helper. The calling test carries on, so its later checks
        // may fail as a consequence.
        ASSERT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
        ContourLineLP view;
        view.Bind(memo.params);
        // A negative answer counts as a parameter that was not set. The check is not fatal, so the
        // memo is still disposed of below.
        EXPECT_GE(view.SetDoubleByName(name, value), 0) << name;
        EXPECT_EQ(ChangeElementParameters(element, &memo), NoError);
        HostDisposeElementMemo(&memo);
    }

    // The contour command on the terrain with the user's hands in the dialog.
    template <class Hands>
    Int32 Command(Hands hands)
    {
        // Queued first because the command opens the dialog while it runs, and the script has to
        // be waiting by then.
        host.UI().ExpectDialog(kContourLineSettingsDialogId, hands);
        ContourLineCls contour;
        // Hands on the command's own code. The tests see 0 for a confirmed and for a cancelled
        // dialog alike, and 43 for a failure, so 0 alone does not prove that an object exists.
        return CreateContourLines(contour, terrain);
    }

    // One object placed by the command, confirmed as proposed.
    API_Element PlaceOne()
    {
        // Suits only a terrain without an object: on one that already has its object, the command
        // edits that object instead of placing another.
        EXPECT_EQ(Command([](sim::DialogDriver& d) { d.Click(kOk); }), 0);
        const std::vector<API_Element> objects = ContourObjects();
        EXPECT_EQ(objects.size(), 1u);
        // An empty element stands in when nothing was placed, which avoids indexing an empty
        // vector after the failed check above.
        return objects.empty() ? API_Element{} : objects[0];
    }

    // What the shell does after a change of the terrain.
    bool Regenerate(TQ_List<CalculationVolume>* volumes)
    {
        // Repeats the steps in the order they depend on each other: library part, terrain data,
        // linked objects, their settings, then placing. The settings are loaded before placing
        // because the old object, which carries the user's choices, is replaced there.
        ContourLineCls contour;
        EXPECT_TRUE(FindLibPartOrAskFolder(TQ_String("LV_CONTOURLINES"), &contour.libPartIndex,
                                           false, TQ_String(""), APILib_ObjectID));
        if (!contour.FillTerrainData(terrain, true)) return false;
        bool found = false;
        contour.FindLinkedObjects(&found);
        bool hasContourLine = false;
        Int16 choice = 0;
        if (!contour.LoadLinkedSettings(&hasContourLine, false, &choice)) return false;
        // Points into the contour's own list, so it is valid only while that object lives and its
        // list is unchanged. It is null exactly when found is false, which keeps the two arguments
        // below in agreement.
        API_Element* existing = found ? &contour.linkedObjects[0] : nullptr;
        const bool placed = PlaceTerrainObject(contour, Int32(TagKind::ContourLine), found,
                                               ContourPlaceMode::Slopes, 0, volumes, existing);
        // Runs whether or not placing succeeded, and its outcome does not enter the result, which
        // is that of the placing alone.
        contour.SetLanguageParam();
        return placed;
    }

    // The mesh as it was when created. Commands receive this copy, and its GUID is what an
    // object's terrainRef is compared with.
    API_Element terrain{};
    // The terrain's reference as read from its tag. A contour object is linked when its
    // contourSourceRef equals this text.
    std::string meshRef;
};

TEST_F(ContourLinesTest, ACommandOnATerrainWithoutContoursPlacesOneObject)
{
    // A pen chosen to be recognised later: the dialog is confirmed without touching it, so the 21
    // found in penna_2 can only have come through these settings.
    gAppData->contourLineSettings.pen = 21;
    std::string range;
    const Int32 result = Command([&](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kHeader), "Creation");
        range = d.Text(kRange);
        d.Click(kOk);
    });
    EXPECT_EQ(result, 0);
    const std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    const API_Element& object = objects[0];

    // Proposed and confirmed: the terrain's range.
    ContourLineCls loaded;
    // A second, independent load supplies the expected altitudes, so the test does not fix the
    // range in numbers of its own.
    ASSERT_TRUE(loaded.FillTerrainData(terrain, true));
    // Without this check, two equal bounds, such as a range left at zero, could satisfy the
    // comparisons below.
    EXPECT_LT(loaded.terrainMinZ, loaded.terrainMaxZ);
    EXPECT_EQ(ParamNumber(object, "quota_minima"), loaded.terrainMinZ);
    EXPECT_EQ(ParamNumber(object, "quota_massima"), loaded.terrainMaxZ);
    EXPECT_NE(range.find(" min: "), std::string::npos);

    // The display switch of the contour command, and what the object is shown from.
    EXPECT_EQ(ParamNumber(object, "contour_line"), 1.0);
    EXPECT_EQ(ParamNumber(object, "scarpate"), 0.0);
    EXPECT_EQ(ParamNumber(object, "gradiente"), 0.0);
    EXPECT_EQ(ParamNumber(object, "penna_2"), 21.0);
    EXPECT_EQ(ParamNumber(object, "IDterrain"), 0.0);
    EXPECT_EQ(ParamNumber(object, "A"), 20.0);
    EXPECT_EQ(ParamNumber(object, "B"), 10.0);
    // The parameter is one higher than the index: index 0 is stored as 1.
    EXPECT_EQ(ParamNumber(object, "language"), double(gLanguageIndex + 1));
    TQ_String partName;
    // The name is made again from the separately loaded terrain data. It has to match the one the
    // command stored, so it must come out the same for the same terrain.
    MakeGeneratedPartName(loaded, partName);
    EXPECT_EQ(Text(object, "macro_name"), Utf8(partName));
    EXPECT_EQ(object.object.sizeA, 20.0);
    EXPECT_EQ(object.object.sizeB, 10.0);
    EXPECT_EQ(object.header.layer, 1);
    EXPECT_EQ(object.object.lineType, 1);
    EXPECT_EQ(object.object.pen, terrain.mesh.contourPen);
    EXPECT_EQ(Utf8(GetElementInfoString(object)), "Lomvand");

    // Linked to its terrain by the tag.
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::ContourLine, object));
    EXPECT_EQ(Utf8(tag.contourSourceRef), meshRef);
    EXPECT_EQ(Utf8(tag.terrainRef), Utf8(GuidToTQString(terrain.header.guid)));
    // Writing the part, placing the object and tagging it must all fall into one step, so that a
    // single undo takes the whole command back.
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    EXPECT_EQ(gAppData->contourLineSettings.pen, 21);
}

// The parts the command writes into the project's embedded library wait on
// no disk; a save then holds them, and a save after its undo or its redo is
// byte for byte the save before the command or after it.
TEST_F(ContourLinesTest, TheCommandsPartsWaitOnNoDiskAndTheSavesHoldThem)
{
    // A folder apart from the embedded library, so the saves themselves do not add to the disk
    // calls counted there.
    ASSERT_TRUE(host.Files().MakeFolders(GS::UniString(u"C:\\Saved")));
    // Writes to the same path each time and returns the file's content, so two results can be
    // compared byte for byte.
    const auto save = [&] {
        const GS::UniString path(u"C:\\Saved\\project.lvp");
        std::string bytes;
        EXPECT_EQ(host.Project().SaveProject(path), NoError);
        EXPECT_TRUE(host.Files().FileBytes(path, &bytes));
        return bytes;
    };
    // The dialog looks the object's part up, cancelled or not.
    EXPECT_EQ(Command([](sim::DialogDriver& d) { d.Click(kCancel); }), 0);
    // Taken after the cancelled run, so anything the look-up leaves behind is already in the
    // baseline. The comparison after the undo then concerns the placing alone.
    const std::string before = save();
    // Counting starts just before the placing and is not restarted, so the last check of the test
    // also covers the saves, the undo and the redo.
    host.Files().CountDiskCallsIn(GS::UniString(u"C:\\Project\\Embedded"));
    const API_Element object = PlaceOne();
    EXPECT_EQ(host.Files().DiskCallsCounted(), 0u);
    const std::string after = save();

    sim::ProjectContents saved;
    std::string fault;
    ASSERT_TRUE(sim::ReadProjectFile(after, &saved, &fault)) << fault;
    const std::string part = Text(object, "macro_name");
    // The whole map is compared, so a surplus file fails as well as a missing one. The generated
    // part is filed under the name held in macro_name plus the extension, and the same name stands
    // inside its text.
    EXPECT_EQ(saved.embeddedFiles, (std::map<std::string, std::string>{
                                       {part + ".gsm", "libpart \"" + part + "\" object\nend\n"},
                                       {"tmpCL.gsm", kTemporaryContourPart}}));

    // The undo has to take back the embedded part together with the object; a part left behind
    // would make this save differ from the baseline.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(save(), before);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(save(), after);
    EXPECT_EQ(host.Files().DiskCallsCounted(), 0u);
}

// The object is given values that differ from both the terrain and the defaults. Only the step and
// the layer are changed in the dialog, so every other value must survive the edit as it stood.
TEST_F(ContourLinesTest, ACommandOnAnExistingObjectWritesOnlyWhatTheUserChanged)
{
    const API_Element placed = PlaceOne();
    // Changed by hand on the object since: kept unless the user changes it.
    SetParam(placed, "quota_media", 7.0);
    // The altitude the dialog must show below. If it proposed the terrain's range again, as it
    // does on creation, the first level would not read 104.
    SetParam(placed, "quota_minima", 104.0);
    SetParam(placed, "penna_2", 33.0);

    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Contours");
    // The host fills in the new layer's index, which the dialog script picks and the object's
    // header is compared with.
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);

    host.Log().Clear();
    const Int32 result = Command([&](sim::DialogDriver& d) {
        // The heading tells the two paths apart: it reads "Creation" when the terrain has no
        // object yet.
        EXPECT_EQ(d.Text(kHeader), "Editing 1 entities");
        // The object's own altitudes; its pen as changed by hand.
        EXPECT_EQ(d.Real(kFirst), 104.0);
        EXPECT_EQ(d.Value(kPenPicker), 33);
        d.Type(kStep, 2.5);
        d.Pick(kLayer, layer.header.index);
        d.Click(kOk);
    });
    EXPECT_EQ(result, 0);
    const std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    const API_Element& object = objects[0];
    EXPECT_EQ(object.header.guid, placed.header.guid);  // changed in place
    EXPECT_EQ(ParamNumber(object, "passo"), 2.5);
    EXPECT_EQ(object.header.layer, layer.header.index);
    EXPECT_EQ(ParamNumber(object, "quota_media"), 7.0);
    EXPECT_EQ(ParamNumber(object, "quota_minima"), 104.0);
    EXPECT_EQ(ParamNumber(object, "penna_2"), 33.0);
    EXPECT_EQ(ParamNumber(object, "contour_line"), 1.0);
    EXPECT_EQ(object.object.lineType, 1);
    // One step for the placing and one for the edit. The three changes made through SetParam in
    // between add none.
    EXPECT_EQ(host.Elements().UndoStepNames(),
              (std::vector<std::string>{"External command", "External command"}));
    // A confirmed step is also kept in the application's settings, although it was entered for an
    // existing object.
    EXPECT_EQ(gAppData->contourLineSettings.step, 2.5);
}

TEST_F(ContourLinesTest, ACancelledCommandChangesNothing)
{
    // Differs from the 9 typed below, so a value that leaked through in spite of the cancel would
    // show.
    gAppData->contourLineSettings.step = 3.0;
    EXPECT_EQ(Command([](sim::DialogDriver& d) {
                  d.Type(kStep, 9.0);
                  d.Click(kCancel);
              }),
              0);
    EXPECT_TRUE(ContourObjects().empty());
    EXPECT_EQ(gAppData->contourLineSettings.step, 3.0);
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
}

// Regeneration replaces the object instead of changing it, so everything the user set has to be
// carried over from the old one: switches, pen, info text and volume lists.
TEST_F(ContourLinesTest, RegenerationKeepsTheUsersDisplayChoicesAndVolumes)
{
    const API_Element old = PlaceOne();
    SetParam(old, "scarpate", 0.0);
    // Set against what the command wrote: contour_line goes from 1 to 0, and gradiente below from
    // 0 to 1. A new object with plain defaults could not pass the checks.
    SetParam(old, "contour_line", 0.0);
    SetParam(old, "gradiente", 1.0);
    SetParam(old, "auto_update", 0.0);
    SetParam(old, "penna3D", 17.0);
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(HostGetElementMemo(old.header.guid, &memo), NoError);
        ASSERT_TRUE(SetMemoInfoText(memo, TQ_String("North slope")));
        ASSERT_EQ(ChangeElementParameters(old, &memo), NoError);
        HostDisposeElementMemo(&memo);
    }
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(HostGetElementMemo(old.header.guid, &memo), NoError);
        ContourLineLP view;
        view.Bind(memo.params);
        TQ_List<CalculationVolume> volumes;
        volumes.Insert(CalculationVolume{1.5, 2.5, 0, {}, TQ_String("cut")}, -1);
        // The last argument gives the direction: 1 writes the list into the parameters, and 0,
        // used further down, reads it from them.
        ASSERT_TRUE(TransferVolumeLists(view, volumes, 1));
        ASSERT_EQ(ChangeElementParameters(old, &memo), NoError);
        HostDisposeElementMemo(&memo);
    }

    // Without a volume list the old object's lists stay.
    ASSERT_TRUE(Regenerate(nullptr));
    std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    const API_Element renewed = objects[0];
    // A new GUID proves that the object was placed afresh. The old element can no longer be used
    // to read parameters after this.
    EXPECT_NE(renewed.header.guid, old.header.guid);
    EXPECT_EQ(ParamNumber(renewed, "scarpate"), 0.0);
    EXPECT_EQ(ParamNumber(renewed, "contour_line"), 0.0);
    EXPECT_EQ(ParamNumber(renewed, "gradiente"), 1.0);
    EXPECT_EQ(ParamNumber(renewed, "auto_update"), 0.0);
    EXPECT_EQ(ParamNumber(renewed, "penna3D"), 17.0);
    EXPECT_EQ(Utf8(GetElementInfoString(renewed)), "North slope");
    // Flattens the volumes into first and second of each in turn, so one volume gives two numbers
    // and a lost or doubled one changes the length.
    auto quantities = [](const API_Element& element) {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
        ContourLineLP view;
        view.Bind(memo.params);
        TQ_List<CalculationVolume> read;
        EXPECT_TRUE(TransferVolumeLists(view, read, 0));
        std::vector<double> values;
        for (Int32 i = 0; i < read.Count(); ++i) {
            values.push_back(read[i].first);
            values.push_back(read[i].second);
        }
        HostDisposeElementMemo(&memo);
        return values;
    };
    EXPECT_EQ(quantities(renewed), (std::vector<double>{1.5, 2.5}));
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::ContourLine, renewed));
    EXPECT_EQ(Utf8(tag.contourSourceRef), meshRef);

    // A volume list given replaces them.
    TQ_List<CalculationVolume> fresh;
    fresh.Insert(CalculationVolume{4.0, 5.0, 0, {}, TQ_String("fill")}, -1);
    ASSERT_TRUE(Regenerate(&fresh));
    objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    // Two numbers, not four: the new list takes the place of 1.5 and 2.5 and is not added to them.
    EXPECT_EQ(quantities(objects[0]), (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(ParamNumber(objects[0], "gradiente"), 1.0);
}

TEST_F(ContourLinesTest, TheTerrainDialogsChoiceReachesGradienteOnlyWhenChanged)
{
    // Created with the terrain: the choice is the display switch.
    {
        // The terrain dialog hands over the contour defaults.
        ContourLineCls contour;
        contour.settings = gAppData->contourLineSettings;
        // Choice 0 is a success that places nothing, so the return code has to be read together
        // with the object count.
        contour.contourChoice = 0;
        EXPECT_EQ(CreateTerrainContourObject(contour, terrain), 0);
        EXPECT_TRUE(ContourObjects().empty());
        contour.contourChoice = 1;
        EXPECT_EQ(CreateTerrainContourObject(contour, terrain), 0);
    }
    std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(ParamNumber(objects[0], "gradiente"), 1.0);
    EXPECT_EQ(ParamNumber(objects[0], "contour_line"), 1.0);  // the part's default
    SetParam(objects[0], "penna_2", 40.0);

    // Each case starts from a loaded choice of 1. Choosing 1 again leaves gradiente at 1, while
    // choosing 0 differs from the loaded value and writes 0.
    struct Case {
        Int16 choice;
        double gradient;
    };
    // The object as loaded has gradiente 1: an unchanged choice writes nothing.
    const Case cases[] = {{1, 1.0}, {0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // Put back on each pass, before loading, so that both cases start from the same object
        // whatever the pass before wrote.
        SetParam(objects[0], "gradiente", 1.0);
        ContourLineCls contour;
        ASSERT_EQ(contour.LoadTerrain(terrain), 0);
        EXPECT_EQ(contour.contourChoiceLoaded, 1);
        EXPECT_EQ(contour.linkedObjects.Count(), 1);
        // The settings come from the object, where the pen was changed by hand to 40, and not from
        // the application's defaults.
        EXPECT_EQ(contour.settings.pen, 40);
        contour.contourChoice = c.choice;
        EXPECT_EQ(UpdateLinkedContourObjects(contour), 0);
        EXPECT_EQ(ParamNumber(objects[0], "gradiente"), c.gradient);
        EXPECT_EQ(ParamNumber(objects[0], "penna_2"), 40.0);
        // One object per terrain: it is not placed twice.
        EXPECT_EQ(PlaceTerrainContourObject(contour), 0);
        EXPECT_EQ(ContourObjects().size(), 1u);
    }
}

TEST_F(ContourLinesTest, ACopiedObjectIsRemovedAndTheOriginalStays)
{
    const API_Element original = PlaceOne();
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::ContourLine, original));
    // An element of another kind, listed beside the copy below, to show that the check deletes the
    // copied contour object only.
    const API_Element other = CreateTagged(API_LineID, 2);

    // Runs with the plan and then the 3D window in front, because the removal must work from
    // either and leave the same window in front.
    for (Int32 window : {APIWind_FloorPlan, APIWind_3DModel}) {
        SCOPED_TRACE(window);
        // The user's copy: the same object and tag under a new GUID.
        BringToFront(APIWind_FloorPlan);
        API_Element copy = original;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(HostGetElementMemo(original.header.guid, &memo), NoError);
        ASSERT_EQ(HostCreateElement(&copy, &memo), NoError);
        HostDisposeElementMemo(&memo);
        // The copy carries the original's tag unchanged, so the two differ by GUID alone and both
        // count as contour objects of the same terrain.
        ASSERT_TRUE(tag.Write(TagKind::ContourLine, copy));
        // Makes sure the copy is really there; otherwise the single object found after the check
        // would prove nothing.
        ASSERT_EQ(ContourObjects().size(), 2u);

        BringToFront(window);
        TQ_List<API_Elem_Head> heads;
        heads.Insert(copy.header, -1);
        heads.Insert(other.header, -1);
        EXPECT_TRUE(CheckNewContourObjects(nullptr, &heads));
        EXPECT_EQ(host.Elements().FrontWindow(), window);
        const std::vector<API_Element> objects = ContourObjects();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].header.guid, original.header.guid);
        // The original still names its generated part after the copy is gone.
        EXPECT_EQ(Text(objects[0], "macro_name").substr(0, 2), "CL");
        API_Element read{};
        read.header.guid = other.header.guid;
        EXPECT_EQ(HostGetElement(&read), NoError);
    }
}

// Here the test calls no check itself. It registers the element event handler, and the copy has to
// disappear through the events of the copying alone.
TEST_F(ContourLinesTest, ACopyIsGoneAtTheEndOfTheUsersBatch)
{
    ResetPendingElementEvents(*gPendingElementEvents);
    HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
    HostInstallElementObserver(ElementEventHandler);
    const API_Element original = PlaceOne();
    // The object's own creation is no copy.
    EXPECT_EQ(ContourObjects().size(), 1u);
    // Cleared so that a value left by the placing cannot affect how the handler treats the copy
    // that follows.
    gOwnElementCreation = false;

    std::vector<API_Guid> copies;
    ASSERT_EQ(host.Notify().Copy({original.header.guid}, &copies), NoError);
    // Shows that a copy was made, so the single object below means that it was removed again.
    ASSERT_EQ(copies.size(), 1u);
    const std::vector<API_Element> objects = ContourObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].header.guid, original.header.guid);
    EXPECT_EQ(Text(objects[0], "macro_name").substr(0, 2), "CL");
}

TEST_F(ContourLinesTest, DefaultsAreEditedWithoutATerrainRange)
{
    // Has no terrain loaded, so the levels come from the settings and the typed values instead of
    // a mesh.
    ContourLineCls contour;
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kHeader), "Default");
        d.Type(kFinal, 55.0);
        d.Type(kFirst, 5.0);
        d.Click(kOk);
    });
    EditContourLineDefaults(contour);
    EXPECT_EQ(gAppData->contourLineSettings.minLevel, 5.0);
    EXPECT_EQ(gAppData->contourLineSettings.maxLevel, 55.0);

    // The second round is cancelled after typing 70, so the 55 confirmed in the first must remain.
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kFinal, 70.0);
        d.Click(kCancel);
    });
    EditContourLineDefaults(contour);
    EXPECT_EQ(gAppData->contourLineSettings.maxLevel, 55.0);
    EXPECT_TRUE(ContourObjects().empty());
}

// Separates failures, which answer 43, from work the user gave up, which answers 0. The part
// without the library comes last because the ones before it need the library loaded.
TEST_F(ContourLinesTest, FailuresGiveTheirCodes)
{
    // No terrain tag: the terrain cannot be loaded.
    MeshShape shape;
    shape.contours = {Square(30, 0, 40, 10, 1.0)};
    const API_Element plain = CreateMesh(shape);
    ContourLineCls first;
    EXPECT_EQ(CreateContourLines(first, plain), 43);
    ContourLineCls second;
    EXPECT_EQ(second.LoadTerrain(plain), 43);

    // An object whose update the host refuses.
    const API_Element placed = PlaceOne();
    // Set after the placing, so that it is the update which meets the refusal and not the creation
    // of the object.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_EQ(Command([](sim::DialogDriver& d) {
                  d.Type(kStep, 4.0);
                  d.Click(kOk);
              }),
              43);
    // The step it was placed with, not the 4 typed into the dialog.
    EXPECT_EQ(ParamNumber(placed, "passo"), 1.0);

    // Without the story's level nothing is placed.
    ContourLineCls direct;
    ASSERT_TRUE(FindLibPartOrAskFolder(TQ_String("LV_CONTOURLINES"), &direct.libPartIndex, false,
                                       TQ_String(""), APILib_ObjectID));
    // The part index and the terrain data are made ready first, so the refused level is the one
    // thing that stops the placing.
    ASSERT_TRUE(direct.FillTerrainData(terrain, true));
    host.Failures().FailNthCall("HostEnvironment GSTO", 1, APIERR_GENERAL);
    EXPECT_FALSE(direct.PlaceGeneratedObject(TQ_String("CLx"), 0, 0, nullptr, nullptr));
    // The one object is that placed earlier in this test.
    EXPECT_EQ(ContourObjects().size(), 1u);

    // Without the library part nothing is done.
    host.Libs().SetLoaded({"C:\\Project\\Embedded"});
    host.UI().QueueFolderCancel();
    ContourLineCls third;
    EXPECT_EQ(CreateContourLines(third, terrain), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
