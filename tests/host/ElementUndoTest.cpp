// The host's undo steps: a command is one step, rolled back on an error,
// and undo and redo put back what it changed.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "IOFiles.h"
#include "SimLibraries.h"
#include "SimSections.h"

namespace LV_TEST_UNIT {

using ElementUndoTest = ElementDatabaseFixture;

// Each kind of change the failing body makes (a new element, user data, a deletion, a new layer)
// has its own check after the command, so a rollback that forgets one of them is caught.
TEST_F(ElementUndoTest, UndoableCommandsAreOneStepAndRollBackOnError)
{
    // Made outside a command, so it adds no undo step: the list of names is still empty after the
    // failed command, and the second undo at the end finds nothing.
    const API_Element kept = Hotspot(0, 0);
    SetUserBytes(kept, "before");

    // A body that fails leaves the project as it was.
    const GSErrCode failed = HostUndoableCommand("External command", [&]() -> GSErrCode {
        Hotspot(5, 5);
        // The element is changed first and deleted afterwards. The rollback must therefore bring
        // it back with "before", not with the data it had when it was deleted.
        SetUserBytes(kept, "after");
        GS::Array<API_Guid> guids;
        guids.Push(kept.header.guid);
        EXPECT_EQ(HostDeleteElements(guids), NoError);
        API_Attribute layer = LayerAttribute("Temporary");
        EXPECT_EQ(HostCreateAttribute(&layer), NoError);
        // The host calls above are expected to succeed. This return code alone makes the command
        // fail, and the caller gets the same code back.
        return APIERR_GENERAL;
    });
    EXPECT_EQ(failed, APIERR_GENERAL);
    EXPECT_EQ(Listed(API_ZombieElemID), std::vector<API_Guid>{kept.header.guid});
    EXPECT_EQ(UserBytes(kept.header.guid), "before");
    API_Attribute temporary = LayerAttribute("Temporary");
    EXPECT_EQ(HostGetAttribute(&temporary), APIERR_BADINDEX);
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());

    // A nested command is refused; the outer one goes on.
    GSErrCode nested = NoError;
    // The refusal is stored in nested and not returned, so the outer body still ends with NoError
    // and its step is kept.
    const GSErrCode done = HostUndoableCommand("External command", [&] {
        Hotspot(1, 1);
        nested = HostUndoableCommand("Inner", [] { return NoError; });
        Hotspot(2, 2);
        return NoError;
    });
    EXPECT_EQ(done, NoError);
    EXPECT_EQ(nested, APIERR_NESTEDCOMMAND);
    EXPECT_TRUE(
        host.Log().Contains("HostUndoableCommand \"Inner\": refused inside \"External command\""));
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    // The kept point and the two of this command make three. A point left over from the failed
    // command would make it four.
    EXPECT_EQ(host.Elements().ElementCount(), 3u);

    // Undo takes back the whole command.
    EXPECT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), std::vector<API_Guid>{kept.header.guid});
    // The step just undone was the sole one, so a further undo reports false.
    EXPECT_FALSE(host.Elements().UndoLastStep());
    ExpectNoLeaks();
}

// The state before the command is saved as raw record bytes and as the listed order, then compared
// after a single undo. That catches a field, a byte of padding or a place in the order that did
// not come back.
TEST_F(ElementUndoTest, UndoRestoresEachChangedElementAsBeforeTheCommand)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 1);
    const API_Element untouched = Hotspot(2, 2);
    SetUserBytes(changed, "first");
    // Returns the whole record as a string built with an explicit length, because records contain
    // zero bytes. Comparing two such strings compares every byte.
    auto record = [](const API_Guid& guid) {
        API_Element element = Zeroed(0);
        element.header.guid = guid;
        EXPECT_EQ(HostGetElement(&element), NoError);
        return std::string(reinterpret_cast<const char*>(&element), sizeof element);
    };
    // The point to be deleted is the second of three, so an undo that merely appended it would
    // give a different list.
    const std::vector<API_Guid> order = Listed(API_ZombieElemID);
    const std::string changedRecord = record(changed.header.guid);
    const std::string deletedRecord = record(deleted.header.guid);
    // Declared outside the command because its GUID is needed after the undo, to show that the
    // element is gone.
    API_Element made{};

    ASSERT_EQ(HostUndoableCommand(
                  "Several changes",
                  [&] {
                      // Changed twice: the first state comes back.
                      for (double x : {5.0, 6.0}) {
                          API_Element values = changed;
                          values.hotspot.position = {x, x};
                          // The mask has its bits set just over the position, the one field in
                          // which values differs from the element as it was made.
                          API_Element mask = ZeroMask();
                          std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
                          EXPECT_EQ(HostChangeElement(&values, &mask, nullptr, 0, true), NoError);
                      }
                      SetUserBytes(changed, "second");
                      GS::Array<API_Guid> guids;
                      guids.Push(deleted.header.guid);
                      EXPECT_EQ(HostDeleteElements(guids), NoError);
                      made = Hotspot(3, 3);
                      SetUserBytes(made, "new");  // made, then changed
                      API_Guid copy{};
                      // The copy gets a GUID of its own and counts as one more element made by
                      // this command, which the undo must remove as well.
                      EXPECT_EQ(host.Elements().CopyElement(changed.header.guid, &copy), NoError);
                      return NoError;
                  }),
              NoError);
    // Three points to start with, less the deleted one, plus the new one and the copy: 3 - 1 + 1 +
    // 1 = 4.
    EXPECT_EQ(host.Elements().ElementCount(), 4u);

    ASSERT_TRUE(host.Elements().UndoLastStep());
    // The same GUIDs in the same order also prove that the made point and the copy have left the
    // list.
    EXPECT_EQ(Listed(API_ZombieElemID), order);
    EXPECT_EQ(record(changed.header.guid), changedRecord);
    EXPECT_EQ(record(deleted.header.guid), deletedRecord);
    EXPECT_EQ(UserBytes(changed.header.guid), "first");
    API_Element gone = Zeroed(0);
    gone.header.guid = made.header.guid;
    EXPECT_EQ(HostGetElement(&gone), APIERR_BADID);
    // record expects HostGetElement to succeed, so this call also checks that the element the
    // command left alone can still be read.
    EXPECT_EQ(record(untouched.header.guid).size(), sizeof(API_Element));
    ExpectNoLeaks();
}

// The embedded library is part of the project: a step takes back the parts
// its command wrote there (a part made anew goes, a part written over comes
// back with its sections), and redo writes them again; a part of another
// library is the library's, not the project's.
TEST_F(ElementUndoTest, UndoTakesBackThePartsACommandWroteIntoTheEmbeddedLibrary)
{
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Embedded")), NoError);
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Lib")), NoError);
    host.Libs().SetLoaded({"C:\\Lib", "C:\\Embedded"});
    // Counted from zero in the list just loaded, index 1 is C:\Embedded. C:\Lib is thereby an
    // ordinary library, whose parts an undo leaves alone.
    host.Libs().SetEmbeddedIndex(1);
    const UInt32 model = HostRequestCode("3DBN");
    // Writes a part with a single section of one byte and returns the part's index. The letter
    // later tells which write is in force.
    const auto write = [&](const std::string& folder, const std::string& name, char byte) {
        sim::SectionService::NewSection section;
        section.type = model;
        section.data = {byte};
        return host.Sections().WritePart(folder, name, {section});
    };
    // Written before the command, so 'a' is the content that the undo has to bring back.
    const Int32 old = write("C:\\Embedded", "CLterrain", 'a');
    // Gives the bytes of the section type that write uses, or "none" where the part has no such
    // section, as after the undo of a part made anew.
    const auto bytes = [&](Int32 index) {
        const auto written = host.Sections().WrittenBytes(index, model);
        return written ? std::string(written->begin(), written->end()) : std::string("none");
    };
    Int32 added = 0, other = 0;
    ASSERT_EQ(HostUndoableCommand("External command",
                                  [&] {
                                      // Writing over a part keeps its index, so old serves to read
                                      // it before and after the undo.
                                      EXPECT_EQ(write("C:\\Embedded", "CLterrain", 'b'), old);
                                      added = write("C:\\Embedded", "tmpCL", 'c');
                                      // The same command also writes outside the embedded library.
                                      // After the undo this part must still hold 'd'.
                                      other = write("C:\\Lib", "Shared", 'd');
                                      return NoError;
                                  }),
              NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(bytes(old), "a");
    EXPECT_EQ(bytes(added), "none");
    EXPECT_EQ(bytes(other), "d");
    Int32 type = 0;
    // Asking for a missing item is not an error here: the call returns NoError and the answer is
    // in type.
    EXPECT_EQ(host.Files().GetItemType(GS::UniString(u"C:\\Embedded\\tmpCL.gsm"), &type), NoError);
    EXPECT_EQ(type, IO::Folder::Missing);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(bytes(old), "b");
    // The index from the first run still finds the part, so the redo has put it back under the
    // same one.
    EXPECT_EQ(bytes(added), "c");
    // A command that wrote only outside the project leaves no step.
    const size_t steps = host.Elements().UndoStepNames().size();
    ASSERT_EQ(HostUndoableCommand("External command",
                                  [&] {
                                      write("C:\\Lib", "Shared", 'e');
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps);
}

// A lookup gives a part an index the project keeps: an undo takes back the
// indexes its command gave, as long as no later index lies above them, and
// a redo gives them back, or a new one to a part whose index another took.
TEST_F(ElementUndoTest, UndoTakesBackThePartIndexesACommandGave)
{
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Lib")), NoError);
    for (const char* name : {"Kept", "Tree", "Lamp", "Bench"})
        ASSERT_TRUE(host.Files().PutFile(("C:\\Lib\\" + std::string(name) + ".gsm").c_str(),
                                         "libpart \"" + std::string(name) + "\" object\nend\n"));
    host.Libs().SetLoaded({"C:\\Lib"});
    // Looked up before the first snapshot of the indexes, outside a command. The undos below must
    // leave this index alone, which the last line of the test checks.
    const Int32 kept = LoadedObjectPart("Kept");
    const auto indexes = [&] { return host.Libs().Saved().partIndexes; };
    const auto named = [&](Int32 index) {
        sim::Libraries::PartRef part;
        return host.Libs().PartOfIndex(index, &part) ? part.name : std::string("none");
    };
    // The part is looked up inside the command, so the index it gets belongs to that command and
    // can be taken back with it. A lookup before the command would leave the undo no index to
    // take.
    const auto placeTree = [&] {
        API_Element tree{};
        EXPECT_EQ(HostUndoableCommand("External command",
                                      [&] {
                                          tree = PlaceObjectOfPart(LoadedObjectPart("Tree"), 0.0,
                                                                   nullptr);
                                          return NoError;
                                      }),
                  NoError);
        return tree;
    };
    // Reads the element anew by its GUID, because a redo may have given it another part index than
    // the one in placed.
    const auto partOf = [&](const API_Element& placed) {
        API_Element element{};
        element.header.guid = placed.header.guid;
        EXPECT_EQ(HostGetElement(&element), NoError);
        return named(element.object.libPartIndex);
    };
    const auto before = indexes();
    const API_Element tree = placeTree();
    const auto after = indexes();
    // The command gave exactly one index, the tree's. The counts further down build on this.
    ASSERT_EQ(after.size(), before.size() + 1);

    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(indexes(), before);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(indexes(), after);
    EXPECT_EQ(partOf(tree), "Tree");

    // Another part took the index meanwhile: the redone tree names its own
    // part by the index it has now.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // Looked up while the tree is undone, and outside a command, so the lamp takes the index that
    // the undo freed.
    LoadedObjectPart("Lamp");
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(partOf(tree), "Tree");
    // The lamp has the tree's former index and the tree a new one, so there are two more than
    // before. With one index at the start, the lamp would have 2 and the tree 3.
    EXPECT_EQ(indexes().size(), before.size() + 2);
    // Its undo takes the tree's index back, the lamp's staying.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(indexes().size(), before.size() + 1);
    // Indexes count from one, so the first one after those in before is before.size() + 1. That it
    // still names the lamp shows the undo took back the tree's new index and not the lamp's.
    EXPECT_EQ(named(Int32(before.size()) + 1), "Lamp");

    // A part indexed after the command holds a higher index: the command's
    // index stays, and so does every other.
    const API_Element again = placeTree();
    // The bench's index lies above the tree's. Taking the tree's back now would leave a gap below
    // the bench, so the undo is expected to leave the table unchanged.
    LoadedObjectPart("Bench");
    const auto all = indexes();
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(indexes(), all);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    // The tree's index was still in place, so the redo uses it again and adds none.
    EXPECT_EQ(indexes(), all);
    EXPECT_EQ(partOf(again), "Tree");
    EXPECT_EQ(named(kept), "Kept");
}

TEST_F(ElementUndoTest, RedoBringsBackWhatUndoTookUntilANewStep)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 1);
    SetUserBytes(changed, "first");
    // Joins the record bytes and user data of the listed elements in their order, so one
    // comparison covers the fields, the data, the order and which elements exist.
    auto state = [&] {
        std::string text;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            text += std::string(reinterpret_cast<const char*>(&element), sizeof element) +
                    UserBytes(guid);
        }
        return text;
    };
    const std::string before = state();
    ASSERT_EQ(HostUndoableCommand("Edit",
                                  [&] {
                                      API_Element values = changed;
                                      values.hotspot.position = {7.0, 7.0};
                                      API_Element mask = ZeroMask();
                                      std::memset(&mask.hotspot.position, 0xFF,
                                                  sizeof mask.hotspot.position);
                                      HostChangeElement(&values, &mask, nullptr, 0, true);
                                      SetUserBytes(changed, "second");
                                      GS::Array<API_Guid> guids;
                                      guids.Push(deleted.header.guid);
                                      HostDeleteElements(guids);
                                      SetUserBytes(Hotspot(3, 3), "made");
                                      return NoError;
                                  }),
              NoError);
    const std::string after = state();
    // Had the command changed nothing, the comparisons below would hold without proving anything.
    ASSERT_NE(after, before);

    // Back and forth, each time the exact state of the project.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(host.Elements().RedoStepNames(), std::vector<std::string>{"Edit"});
        // The history is at its start. The failed undo must also leave the redo list alone, since
        // the redo on the next line has to succeed.
        EXPECT_FALSE(host.Elements().UndoLastStep());
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(state(), after);
        EXPECT_FALSE(host.Elements().RedoLastStep());
    }

    // A new step after an undo leaves nothing to redo.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // The comma expression makes the point first and then returns NoError as the result of the
    // body.
    ASSERT_EQ(HostUndoableCommand("Other", [&] { return Hotspot(9, 9), NoError; }), NoError);
    EXPECT_TRUE(host.Elements().RedoStepNames().empty());
    EXPECT_FALSE(host.Elements().RedoLastStep());
    // "Edit" was undone before the new step came, so it is in neither list now.
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Other"});
    ExpectNoLeaks();
}

// A command deleting here and there, each time before or after what it
// deleted earlier, with new elements between: undo brings back the order it
// started with and redo the order it left, whatever the deletions' places,
// and so does the whole chain of such steps undone and redone.
TEST_F(ElementUndoTest, TheOrderComesBackAfterDeletionsAnywhereInOneCommand)
{
    // With a fixed seed the generator gives the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 random(4711);
    // Holds the order after each step, starting with the one before the first. Two states are
    // added per round, so 20 rounds give 41 states with 40 steps between them, and neighbours lie
    // exactly one step apart.
    std::vector<std::vector<API_Guid>> states{Listed(API_ZombieElemID)};
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(HostUndoableCommand("Add",
                                      [&] {
                                          for (int i = 0; i < 12; ++i) Hotspot(i, round);
                                          return NoError;
                                      }),
                  NoError);
        const std::vector<API_Guid> before = Listed(API_ZombieElemID);
        states.push_back(before);
        ASSERT_EQ(HostUndoableCommand("Thin out",
                                      [&] {
                                          for (int call = 0; call < 4; ++call) {
                                              // Listed again for each call, so elements made
                                              // earlier in this command can be deleted too, and
                                              // those already gone are not picked again.
                                              std::vector<API_Guid> now = Listed(API_ZombieElemID);
                                              std::shuffle(now.begin(), now.end(), random);
                                              GS::Array<API_Guid> guids;
                                              // The limit is drawn anew for each k: 0 passes for
                                              // any draw, 2 needs a draw of 2, and 3 cannot pass,
                                              // so one to three elements go. After three calls at
                                              // most 9 of at least 12 are gone, so now[2] still
                                              // exists in the fourth.
                                              for (size_t k = 0; k <= random() % 3; ++k)
                                                  guids.Push(now[k]);
                                              EXPECT_EQ(HostDeleteElements(guids), NoError);
                                              if (random() % 2 == 0) Hotspot(50 + call, round);
                                          }
                                          return NoError;
                                      }),
                  NoError);
        const std::vector<API_Guid> after = Listed(API_ZombieElemID);
        ASSERT_TRUE(host.Elements().UndoLastStep());
        ASSERT_EQ(Listed(API_ZombieElemID), before) << "round " << round;
        // The redo leaves the project in the state after, from which the next round goes on, so
        // the chain of steps stays whole for the passes below.
        ASSERT_TRUE(host.Elements().RedoLastStep());
        ASSERT_EQ(Listed(API_ZombieElemID), after) << "round " << round;
        states.push_back(after);
    }
    // The second pass shows that redone steps can be undone again just like fresh ones.
    for (int pass = 0; pass < 2; ++pass) {
        // The test compares at and then lowers it, so with 41 states the body runs from 39 down to
        // 0. State 40 is where the project already stands.
        for (size_t at = states.size() - 1; at-- > 0;) {
            ASSERT_TRUE(host.Elements().UndoLastStep());
            ASSERT_EQ(Listed(API_ZombieElemID), states[at]) << "undone to state " << at;
        }
        EXPECT_FALSE(host.Elements().UndoLastStep());
        for (size_t at = 1; at < states.size(); ++at) {
            ASSERT_TRUE(host.Elements().RedoLastStep());
            ASSERT_EQ(Listed(API_ZombieElemID), states[at]) << "redone to state " << at;
        }
        EXPECT_FALSE(host.Elements().RedoLastStep());
    }
}

TEST_F(ElementUndoTest, ALayersElementsComeBackInTheirPlacesWhenItsDeletionIsUndone)
{
    API_Attribute layer = LayerAttribute("Survey");
    // The index in the header is read after this call, both for placing points on the layer and
    // for deleting it.
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    std::vector<API_Guid> all;
    // Points 1, 4, 7 and 10 go on the new layer and the other eight on layer 1. The doomed ones
    // thus lie scattered among those that stay, and restoring them in one block would show.
    for (int i = 0; i < 12; ++i)
        all.push_back(Hotspot(i, 0, i % 3 == 1 ? layer.header.index : 1).header.guid);
    ASSERT_EQ(HostUndoableCommand("Drop layer",
                                  [&] {
                                      GS::Array<Int32> indices;
                                      indices.Push(layer.header.index);
                                      // The command names just the layer, and its elements go with
                                      // it. The code returned here becomes the result of the
                                      // command.
                                      return HostDeleteAttributes(API_LayerAttrID, indices);
                                  }),
              NoError);
    std::vector<API_Guid> left;
    for (int i = 0; i < 12; ++i)
        if (i % 3 != 1) left.push_back(all[size_t(i)]);
    EXPECT_EQ(Listed(API_ZombieElemID), left);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), all);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), left);
}

TEST_F(ElementUndoTest, AnOpenedProjectLeavesNothingToRedo)
{
    ASSERT_EQ(HostUndoableCommand("Place", [&] { return Hotspot(1, 1), NoError; }), NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // Makes sure there is something to redo, so that the empty list below is the work of Restore.
    ASSERT_EQ(host.Elements().RedoStepNames(), std::vector<std::string>{"Place"});
    // Empty contents take the place of the project's, as if another project were opened.
    host.Elements().Restore(sim::ElementDatabase::Contents{});
    // A redo would bring an element of the other project into this one.
    EXPECT_TRUE(host.Elements().RedoStepNames().empty());
    EXPECT_FALSE(host.Elements().RedoLastStep());
    EXPECT_EQ(host.Elements().ElementCount(), 0u);
}

TEST_F(ElementUndoTest, UserCommandsKeepAStepOnlyWhenTheyChangeSomething)
{
    const API_Element point = Hotspot(0, 0);
    // The result tells that the command ran, not that a step was kept: it is true here although
    // the step list stays empty.
    EXPECT_TRUE(host.Elements().UserCommand("Look", [] {}));
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());

    EXPECT_TRUE(host.Elements().UserCommand("Move", [&] {
        host.Elements().EditStored(point.header.guid,
                                   [](API_Element& e, const sim::ElementDatabase::PlanParts&) {
                                       e.hotspot.position.x = 4.0;
                                   });
    }));
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Move"});

    // An add-on command inside the user's is refused, and the other way round.
    GSErrCode inner = NoError;
    EXPECT_TRUE(host.Elements().UserCommand(
        "Drag", [&] { inner = HostUndoableCommand("External command", [] { return NoError; }); }));
    EXPECT_EQ(inner, APIERR_NESTEDCOMMAND);
    bool ran = true;
    // ran starts as true, so false afterwards can come only from the refused call.
    HostUndoableCommand("External command", [&] {
        ran = host.Elements().UserCommand("Drag", [] {});
        return NoError;
    });
    EXPECT_FALSE(ran);
    // Neither the drags nor the add-on command changed an element, so "Move" is still the sole
    // step and the one that the undo takes back.
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Move"});
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // The point was made at 0 and moved to 4.0 by "Move", so 0.0 shows that the stored record
    // itself was restored.
    EXPECT_EQ(host.Elements().StoredRecord(point.header.guid)->hotspot.position.x, 0.0);
}

TEST_F(ElementUndoTest, AddOnCommandsKeepAStepOnlyWhenTheyChangeSomething)
{
    const API_Element point = Hotspot(0, 0);
    ASSERT_EQ(HostUndoableCommand("Place", [&] { return Hotspot(1, 1), NoError; }), NoError);
    // Leaves one step to redo as a marker: a command that keeps a step clears it, one that keeps
    // none must not.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    struct Case {
        const char* what;
        std::function<void()> body;
        bool kept;
    };
    // The case that keeps a step has to come last. It empties the redo list, and the cases before
    // it expect the marker to be there still.
    const Case cases[] = {
        {"reads only",
         [&] {
             API_Element read = Zeroed(0);
             read.header.guid = point.header.guid;
             EXPECT_EQ(HostGetElement(&read), NoError);
         },
         false},
        // A probe made and deleted again within the command.
        {"makes and deletes a probe",
         [&] {
             GS::Array<API_Guid> probe;
             probe.Push(Hotspot(9, 9).header.guid);
             EXPECT_EQ(HostDeleteElements(probe), NoError);
         },
         false},
        {"makes an element", [&] { Hotspot(2, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = host.Elements().UndoStepNames();
        ASSERT_EQ(HostUndoableCommand("External command", [&] { return c.body(), NoError; }),
                  NoError);
        // The expected list is built from the names before the command, so a case also fails if a
        // step is kept twice or an earlier one is lost.
        std::vector<std::string> after = before;
        if (c.kept) after.push_back("External command");
        EXPECT_EQ(host.Elements().UndoStepNames(), after);
        // What the user undid before stays to redo until a step is kept.
        EXPECT_EQ(host.Elements().RedoStepNames().size(), c.kept ? 0u : 1u);
    }
}

}  // namespace LV_TEST_UNIT
