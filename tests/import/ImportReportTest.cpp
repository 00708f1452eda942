/*
 * Checks that what the import readers report comes from the localized text list and not from words
 * fixed in the code. The fixture replaces the German list by marks made of an entry's number and
 * its filled places, then switches the language to German. A table of cases runs one reader each
 * on small hand-made input, with dialog and alert answers queued beforehand, and compares the
 * report lines shown with the marks expected. A word written directly into a reader would stand
 * out, as it has no mark.
 */
#include "import/ImportReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "SimResources.h"
#include "dialogs/import/AscImportDialog.h"
#include "dialogs/import/TextImportDialog.h"
#include "foundation/Localization.h"
#include "import/dxf/DxfImport.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapefileImport.h"
#include "import/shapefile/ShapefileReader.h"
#include "import/text/AscImport.h"
#include "import/text/TextPointImport.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// A general text in the marked list: its number, then the values its "%s"
// places took.
std::string Mark(Int32 entry, const std::vector<std::string>& values = {})
{
    // Marks nest, because a value may itself be a mark: entry 12 with the values 3 and <40 NROWS>
    // gives <12 3 <40 NROWS>>.
    std::string text = "<" + std::to_string(entry);
    for (const std::string& value : values) text += " " + value;
    return text + ">";
}

std::string Mark(ReaderText entry, const std::vector<std::string>& values = {})
{
    // The enum's value is the entry's number in the general list, so the cast is enough; the cast
    // also selects the other overload instead of calling this one again.
    return Mark(Int32(entry), values);
}

// Builds binary test data: first the big-endian numbers, then the little-endian ones, four bytes
// apiece. Bytes({1}, {1}) gives 00 00 00 01 01 00 00 00.
std::string Bytes(std::initializer_list<Int32> bigs, std::initializer_list<Int32> littles)
{
    std::string out;
    for (const Int32 value : bigs) {
        // The swap gives big-endian bytes only on a little-endian machine; the second loop relies
        // on the same by copying memory as it is.
        const UInt32 be = __builtin_bswap32(UInt32(value));
        out.append(reinterpret_cast<const char*>(&be), 4);
    }
    for (const Int32 value : littles) out.append(reinterpret_cast<const char*>(&value), 4);
    return out;
}

// The readers in another language whose general texts are marks: every
// word a reader shows must come from its list.
class ReaderTextsTest : public HostTest {
protected:
    void SetUp() override
    {
        // Each English entry becomes its mark, with as many places.
        std::map<Int32, std::string> marked;
        // Reads the English texts, so this loop has to run before the language is switched below.
        // Numbers without a text are skipped and get no mark.
        for (Int32 entry = 1; entry < 1000; ++entry) {
            const std::string english = LocalizedText(TQ_StrGeneral, entry);
            if (english == TQ_MissingText) continue;
            std::string mark = "<" + std::to_string(entry);
            // Goes on two characters after a find, past the whole "%s". An entry 12 with two
            // places becomes <12 %s %s>, so the readers can fill it just like the real text.
            for (size_t at = english.find("%s"); at != std::string::npos;
                 at = english.find("%s", at + 2))
                mark += " %s";
            marked[entry] = mark + ">";
        }
        // A language's list has the general list's number plus the language index, so the marks
        // take the place of the German texts and the English ones stay as they are.
        host.Res().SetList(TQ_StrGeneral + TQ_LangGerman, marked);
        gLanguageIndex = TQ_LangGerman;
    }

    // The language is a global that outlives the fixture; left at German, it would change the
    // texts of later tests in the same process.
    void TearDown() override { gLanguageIndex = TQ_LangEnglish; }

    // Leaves out lines the host recorded but didn't show, and keeps the others in the order they
    // were written.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) lines.push_back(line.text);
        return lines;
    }
};

TEST_F(ReaderTextsTest, EveryReaderTellsInTheUsersLanguage)
{
    const std::string folder = "C:\\Survey\\";
    const auto put = [this](const std::string& path, const std::string& bytes) {
        // An ASSERT in a lambda leaves only the lambda; the case that called it still goes on.
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path.c_str()), bytes));
    };
    const auto answerOk = [this](Int32 dialog) {
        host.UI().ExpectDialog(dialog, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    };
    // After the options dialog, when a reader has one.
    const auto alertOk = [this] {
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
    };
    // A shapefile of one record whose type the format does not have.
    const std::string shapes =
        Bytes({9994, 0, 0, 0, 0, 0, 56}, {1000, 1}) + std::string(64, '\0') + Bytes({1, 2}, {99});

    // Many short lines: ten told by line, the rest counted.
    std::string shortLines = "1\t2\t3\n";
    std::vector<std::string> shortReport;
    for (Int32 line = 2; line <= 13; ++line) {
        shortLines += "7\t8\n";
        if (line <= 11)
            shortReport.push_back(folder + "p.txt: " +
                                  Mark(ReaderText::AtLine,
                                       {std::to_string(line), Mark(ReaderText::TextFewerFields)}));
    }
    shortReport.push_back(folder + "p.txt: " + Mark(ReaderText::MoreLinesLeftOut, {"2"}));

    // The lambdas capture by reference and run later in the loop, so the helpers and texts above
    // must outlive the table.
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> report;
        std::string alertSmall;  // of the last alert, when given
    } cases[] = {
        {"text points left out, by line and counted",
         [&] {
             put(folder + "p.txt", shortLines);
             // The dialog's answer is queued before the alert's, in the order the reader asks for
             // them.
             host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
                 d.Select(ItemNamed(d, "column-layout"), 1);
                 d.Click(ItemNamed(d, "ok"));
             });
             alertOk();
             TextFileCls reader;
             reader.path = TQ_String((folder + "p.txt").c_str());
             reader.pointSettings.layer = 1;
             bool cancelled = true;
             ReadTextFile(reader, cancelled, AskTextImportOptions);
         },
         shortReport, ""},
        {"a grid header refused at its line",
         [&] {
             // The third line repeats nrows in capitals: keywords match in either case, and the
             // report quotes the word as the file spells it. The report line carries the file's
             // path, while the alert's small text has the message alone.
             put(folder + "g.asc",
                 "ncols 3\nnrows 2\nNROWS 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n");
             answerOk(kAscImportDialogId);
             alertOk();
             ASCFile::ASCFileCls reader;
             reader.path = TQ_String((folder + "g.asc").c_str());
             reader.pointSettings.layer = 1;
             bool cancelled = true;
             ReadAscFile(reader, cancelled, AskAscImportOptions);
         },
         {folder +
          "g.asc: " + Mark(ReaderText::AtLine, {"3", Mark(ReaderText::GridGivenTwice, {"NROWS"})})},
         Mark(ReaderText::AtLine, {"3", Mark(ReaderText::GridGivenTwice, {"NROWS"})})},
        {"a binary DXF file",
         [&] {
             // The length is given because the text ends in a zero byte, which a plain C string
             // would lose: 18 letters and spaces, CR, LF, 1A and 00 make 22.
             const std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "x";
             DXFFileCls reader;
             reader.path = TQ_String((folder + "b.dxf").c_str());
             reader.SetBytes(bytes.data(), bytes.size());
             Int32 result = 0;
             OpenDxfBytes(reader, result);
         },
         {folder + "b.dxf: " + Mark(ReaderText::DxfBinary)},
         ""},
        {"DXF entities that end early",
         [&] {
             const std::string text =
                 "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\nP\n 10\n1\n 20\n1\n 30\n1\n";
             DXFFileCls reader;
             reader.path = TQ_String((folder + "e.dxf").c_str());
             reader.SetBytes(text.data(), text.size());
             Int32 result = 0;
             // Opening must succeed first; the missing end is told only when the layers are read,
             // so the alert's answer is queued after this.
             ASSERT_TRUE(OpenDxfBytes(reader, result));
             alertOk();
             ReadDxfLayers(reader, result);
         },
         {folder + "e.dxf: " + Mark(ReaderText::AtLine, {"14", Mark(ReaderText::DxfNoEndsec)})},
         ""},
        {"a shape record of no type",
         [&] {
             // The header takes 36 + 64 = 100 bytes and the record 12, so the file has 112 bytes,
             // which are the 56 two-byte words its length field states. The record's own length of
             // 2 words covers just the type, 99.
             put(folder + "s.shp", shapes);
             alertOk();
             ShpFileData data;
             data.path = TQ_String((folder + "s.shp").c_str());
             data.Read();
         },
         {folder + "s.shp: " + Mark(ReaderText::AtRecord, {"1", Mark(ReaderText::ShpUnknownType)})},
         ""},
        {"no table beside the shapefile",
         [&] {
             TQ_List<DBFFieldData> fields;
             DbfTable table;
             alertOk();
             // The shapefile's path is passed in, and the reader itself swaps the ending: the
             // report names none.dbf. Neither file was put on the disk.
             ReadDbfFile(TQ_String((folder + "none.shp").c_str()), fields, table);
         },
         {folder + "none.dbf: " + Mark(ReaderText::DbfCannotOpen)},
         ""},
        {"shapes thinned",
         [&] {
             ShpImportData data;
             data.shpFile.path = TQ_String((folder + "s.shp").c_str());
             data.options.minDistance = 0.5;
             // The counts are set by hand, so only the wording is tested: one line for points and
             // one for vertices, both with the distance 0.5.
             data.thinnedPoints = 1;
             data.thinnedVertices = 2;
             TellThinning(data);
         },
         {folder + "s.shp: " + Mark(ReaderText::ShpThinnedPoint, {"1", "0.5"}),
          folder + "s.shp: " + Mark(ReaderText::ShpThinnedVertices, {"2", "0.5"})},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the comparison below would also see the lines of the cases before.
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        c.run();
        EXPECT_EQ(Shown(), c.report);
        // An empty text here means the alert isn't checked, not that none was shown.
        if (!c.alertSmall.empty()) {
            ASSERT_FALSE(host.UI().Alerts().empty());
            EXPECT_EQ(host.UI().Alerts().back().smallText, c.alertSmall);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
