#include "import/sosi/SosiImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "foundation/ErrorAlert.h"

namespace LV_TEST_UNIT {

namespace {

std::u16string U(const TQ_String& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.Units()), text.Length());
}

// UTF-8 test text to single bytes (every character used here is below 256).
std::string ToLatin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        }
    }
    return out;
}

std::u16string U16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::string ToUtf16LE(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (char c : ToLatin1(utf8)) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

const std::vector<std::string> kTenLines = {
    ".HODE", "...ORIGO-NØ 0 0", "...ENHET 0.01", ".KURVE 1:", "..OBJTYPE Høydekurve", "..HØYDE 100",
    "..NØ",  "700 300",         "800 400",       ".SLUTT"};

class SosiImportTest : public HostTest {
protected:
    Int32 Read(const std::string& bytes)
    {
        import.files.Resize(import.files.Count() + 1, true);
        SurveyBufferSource source(bytes.data(), bytes.size());
        return ReadSosiFile(import, import.files[import.files.Count() - 1], source);
    }

    // Reads the lines as one file and interprets every type.
    void Interpret(const std::vector<std::string>& lines)
    {
        ASSERT_EQ(Read(Lines(lines)), 0);
        ImportAll();
    }

    void ImportAll()
    {
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i) import.objectTypes[i].import = 1;
        InterpretSosiFile(import);
    }

    const SOSIData* Object(const char* serial) const
    {
        for (Int32 i = 0; i < import.objects.Count(); ++i)
            if (U(import.objects[i].serial) == U(TQ_String(serial))) return &import.objects[i];
        return nullptr;
    }

    static std::vector<API_Coord3D> Points(const TQ_List<API_Coord3D>& list)
    {
        return std::vector<API_Coord3D>(list.Data(), list.Data() + list.Count());
    }

    static std::vector<std::u16string> Texts(const TQ_List<TQ_String>& list)
    {
        std::vector<std::u16string> out;
        for (Int32 i = 0; i < list.Count(); ++i) out.push_back(U(list[i]));
        return out;
    }

    SOSIFileCls import;
};

void ExpectPoint(const API_Coord3D& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// The curve of kTenLines: its two points in metres.
void ExpectTheCurvesPoints(const TQ_List<API_Coord3D>& points)
{
    ASSERT_EQ(points.Count(), 2);
    ExpectPoint(points[0], 3, 7, 100);
    ExpectPoint(points[1], 4, 8, 100);
}

TEST_F(SosiImportTest, TenLineFileEndToEnd)
{
    ASSERT_EQ(Read(Lines(kTenLines)), 0);
    const SOSIFileData& file = import.files[0];
    EXPECT_EQ(file.LineCount(), 10);
    EXPECT_EQ(file.originEast, 0.0);
    EXPECT_EQ(file.unit, 0.01);
    ASSERT_EQ(file.groups.Count(), 2);
    const SOSIPrim& curve = file.groups[0];
    EXPECT_EQ(U(curve.name), u".KURVE");
    EXPECT_EQ(U(curve.serial), u"1");
    EXPECT_EQ(curve.kind, SosiKind_Kurve);
    EXPECT_EQ(U(curve.objectType), u"Høydekurve");
    EXPECT_EQ(curve.firstLine, 3);
    EXPECT_EQ(curve.lastLine, 8);
    const SOSIPrim& end = file.groups[1];
    EXPECT_EQ(U(end.name), u".SLUTT");
    EXPECT_EQ(U(end.serial), u"");
    EXPECT_EQ(end.kind, SosiKind_Other);
    EXPECT_EQ(U(end.objectType), u"Høydekurve");  // carried over
    // The last group runs to the last line rather than reading nothing.
    EXPECT_EQ(end.firstLine, 9);
    EXPECT_EQ(end.lastLine, 9);
    ASSERT_EQ(import.objectTypes.Count(), 1);
    EXPECT_EQ(U(import.objectTypes[0].name), u"Høydekurve");
    EXPECT_EQ(import.objectTypes[0].terrainType, 1);

    ImportAll();
    ASSERT_EQ(import.objects.Count(), 2);
    ASSERT_NO_FATAL_FAILURE(ExpectTheCurvesPoints(import.objects[0].points));
    EXPECT_EQ(import.objects[1].kind, SosiKind_Other);
    EXPECT_EQ(import.objects[1].points.Count(), 0);
}

TEST_F(SosiImportTest, LineEndsAndEncodingsGiveTheSameLines)
{
    const std::string utf8 = Lines(kTenLines);
    const std::string declared = [] {
        std::vector<std::string> lines = kTenLines;
        lines.insert(lines.begin() + 1, "..TEGNSETT ISO8859-10");
        return Lines(lines, "\r\n");
    }();
    const struct {
        const char* what;
        std::string bytes;
        UInt32 encoding;
    } cases[] = {
        {"LF, UTF-8 without mark", utf8, TQ_Enc_Utf8},
        {"CR LF", Lines(kTenLines, "\r\n"), TQ_Enc_Utf8},
        {"CR only", Lines(kTenLines, "\r"), TQ_Enc_Utf8},
        {"no line end at the end", utf8.substr(0, utf8.size() - 1), TQ_Enc_Utf8},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, TQ_Enc_Utf8},
        {"declared ISO8859-10", ToLatin1(declared), kSosiEncIso8859_10},
        {"undeclared single bytes", ToLatin1(utf8), TQ_Enc_Ansi},
        // Split only after decoding: its 0x0A bytes are half a character.
        {"UTF-16 with mark", ToUtf16LE(utf8), TQ_Enc_Utf16LE},
        {"UTF-16 without mark, by its zero bytes", ToUtf16LE(utf8).substr(2), TQ_Enc_Utf16LE},
        {"blank and one-character lines", "  \n.\n" + Lines(kTenLines, "  \n"), TQ_Enc_Utf8},
        {"CR LF, blank and one-character lines between", Lines(kTenLines, " \r\n\r\n  x\r\n"),
         TQ_Enc_Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        import.Reset();
        ASSERT_EQ(Read(c.bytes), 0);
        const SOSIFileData& file = import.files[0];
        EXPECT_EQ(file.encoding, c.encoding);
        ASSERT_EQ(file.groups.Count(), 2);
        EXPECT_EQ(U(file.groups[0].objectType), u"Høydekurve");
        EXPECT_EQ(file.unit, 0.01);
        EXPECT_EQ(file.groups[1].firstLine - file.groups[0].firstLine, 6);
        // And the curve reads its own two points, wherever its lines lie.
        ImportAll();
        ASSERT_GE(import.objects.Count(), 1);
        ASSERT_NO_FATAL_FAILURE(ExpectTheCurvesPoints(import.objects[0].points));
    }
}

TEST_F(SosiImportTest, GroupKindsAndSerials)
{
    const struct {
        const char* line;
        const char16_t* name;
        const char16_t* serial;
        UInt16 kind;
    } cases[] = {
        {".KURVE 12:", u".KURVE", u"12", SosiKind_Kurve},
        {".PUNKT 1:  !comment", u".PUNKT", u"1", SosiKind_Punkt},
        {".SVERM 2:", u".SVERM", u"2", SosiKind_Sverm},
        {".LINJE 3:", u".LINJE", u"3", SosiKind_Linje},
        {".BUE 3:", u".BUE", u"3", SosiKind_Bue},
        {".BUEP 3:", u".BUEP", u"3", SosiKind_BueP},
        {".SIRKEL 4:", u".SIRKEL", u"4", SosiKind_Sirkel},
        {".SIRKELP 1:", u".SIRKELP", u"1", SosiKind_SirkelP},
        {".BEZIER 5:", u".BEZIER", u"5", SosiKind_Bezier},
        {".TEKST 6:", u".TEKST", u"6", SosiKind_Tekst},
        {".FLATE 7:", u".FLATE", u"7", SosiKind_Flate},
        {".SLUTT", u".SLUTT", u"", SosiKind_Other},
        {".OBJDEF 8::", u".OBJDEF", u"8:", SosiKind_Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        import.Reset();
        ASSERT_EQ(Read(Lines({c.line, "..KURVE 9:"})), 0);
        const SOSIFileData& file = import.files[0];
        ASSERT_EQ(file.groups.Count(), 1);  // two dots: no group
        EXPECT_EQ(U(file.groups[0].name), c.name);
        EXPECT_EQ(U(file.groups[0].serial), c.serial);
        EXPECT_EQ(file.groups[0].kind, c.kind);
    }
}

TEST_F(SosiImportTest, HeaderKeys)
{
    const struct {
        std::vector<std::string> header;
        double originEast, originNorth, unit, minEast, maxNorth;
    } cases[] = {
        {{"...ORIGO-NØ 660 250"}, 250, 660, 1, 0, 0},
        {{"...ORIGO-EN 660 250"}, 660, 250, 1, 0, 0},
        {{"...ENHET 0,01"}, 0, 0, 0.01, 0, 0},
        {{"...ENHET 0.1", "...ENHET 0.5"}, 0, 0, 0.1, 0, 0},  // the first one counts
        {{"..OMRÅDE", "...MIN-NØ 10 20", "...MAX-NØ 30 40"}, 0, 0, 1, 20, 30},
        {{"noe@noe.her", "!comment", "...ORIGO-NØ 1 2"}, 2, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header[0]);
        import.Reset();
        std::vector<std::string> lines{"!before", ".HODE"};
        lines.insert(lines.end(), c.header.begin(), c.header.end());
        lines.push_back(".PUNKT 1:");
        ASSERT_EQ(Read(Lines(lines)), 0);
        const SOSIFileData& file = import.files[0];
        EXPECT_EQ(file.originEast, c.originEast);
        EXPECT_EQ(file.originNorth, c.originNorth);
        EXPECT_EQ(file.unit, c.unit);
        EXPECT_EQ(file.minEast, c.minEast);
        EXPECT_EQ(file.maxNorth, c.maxNorth);
        EXPECT_EQ(file.groups.Count(), 1);
    }
}

TEST_F(SosiImportTest, BadHeaderValuesRefuseTheFile)
{
    const struct {
        const char* line;
        Int32 why;
    } cases[] = {
        {"...ENHET abc", kSosiRefusalUnit},   {"...ENHET 0", kSosiRefusalUnit},
        {"...ENHET -0.01", kSosiRefusalUnit}, {"...ORIGO-NØ x 5", kSosiRefusalOrigin},
        {"...MIN-NØ 1e5 0", kSosiRefusalMin}, {"...ENHET 1.", kSosiRefusalUnit},
        {"...MAX-NØ 5 --1", kSosiRefusalMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        import.Reset();
        EXPECT_EQ(Read(Lines({".HODE", "", "..TRANSPAR", c.line, ".PUNKT 1:"}, "\r\n")),
                  TQ_ErrReadingFile);
        EXPECT_EQ(import.errorLine, 4);  // the file's line, the empty one counted
        EXPECT_EQ(import.errorText, c.why);
        EXPECT_EQ(import.files[0].groups.Count(), 0);
    }
}

TEST_F(SosiImportTest, OverlongLinesAndHugeFilesAreRefused)
{
    std::string bytes = Lines({".HODE", ".PUNKT 1:"});
    bytes += std::string(kSosiMaxLineUnits + 1, '7');
    EXPECT_EQ(Read(bytes), TQ_ErrReadingFile);
    EXPECT_EQ(import.errorLine, 3);
    EXPECT_EQ(import.errorText, kSosiRefusalLongLine);

    // A source that claims more bytes than a file may have is not read.
    struct HugeSource : SurveyBufferSource {
        HugeSource() : SurveyBufferSource("", 0) {}
        Int32 Size(UInt64& size) override
        {
            size = kSosiMaxFileBytes + 1;
            return 0;
        }
    } huge;
    import.Reset();
    import.files.Resize(1, true);
    EXPECT_EQ(ReadSosiFile(import, import.files[0], huge), TQ_ErrReadingFile);
}

TEST_F(SosiImportTest, ObjectTypeOfAGroupIsItsOwn)
{
    ASSERT_EQ(Read(Lines({".KURVE 1:", "..OBJTYPE Vegdekkekant", ".KURVE 2:", "..NØ", "1 2",
                          ".KURVE 3:", "..OBJTYPE vann", "..OBJTYPE Veg kant",
                          ".KURVE 4:", "..OBJTYPE Veg"})),
              0);
    const SOSIFileData& file = import.files[0];
    // Group 2 has none: it keeps the type met last, not the one of group 3.
    EXPECT_EQ(U(file.groups[1].objectType), u"Vegdekkekant");
    EXPECT_EQ(U(file.groups[2].objectType), u"vann");
    std::vector<std::u16string> names;
    for (Int32 i = 0; i < import.objectTypes.Count(); ++i)
        names.push_back(U(import.objectTypes[i].name));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Veg", u"Vegdekkekant", u"vann"}));
}

TEST_F(SosiImportTest, TerrainTypes)
{
    for (const char* name : {"Høydekurve", "H\xF8ydekurve", "Veggrøpen", "VegkantAvkjørsel",
                             "Innsjøkant", "Kystkontur", "ElvBekk", "Terrenglinje"})
        EXPECT_TRUE(
            IsSosiTerrainType(TQ_String(name, name[1] == '\xF8' ? TQ_Enc_Latin1 : TQ_Enc_Utf8)))
            << name;
    for (const char* name :
         {"Hydekurve", "Hjelpekurve", "KantUtsnitt", "elvBekk", "Terrenglinjer", ""})
        EXPECT_FALSE(IsSosiTerrainType(TQ_String(name, TQ_Enc_Utf8))) << name;
}

TEST_F(SosiImportTest, CoordinatesUnitsAndHeights)
{
    Interpret({".HODE",
               "...ORIGO-NØ 1000 2000",
               "...ENHET 0.01",
               ".LINJE 1:",
               "..OBJTYPE A",
               "..NØH",
               "100 200 300",
               "110 210 310 ...KP 1",
               ".LINJE 2:",
               "..OBJTYPE A",
               "...ENHET 0.001",
               "..HØYDE 7",
               "..NØ",
               "1000 2000",
               "2000 3000",
               ".LINJE 3:",
               "..OBJTYPE A",
               "..HØYDE 5",
               "..NØ",
               "500 600",
               "x y",
               "..KP 1",
               "700 800",
               "..STRENG \"  a  b \"",
               "900 1000"});
    const SOSIData* one = Object("1");
    ASSERT_NE(one, nullptr);
    // Origin added to the plan only; the height in metres from the key's H.
    ExpectPoint(one->points[0], 2002, 1001, 3);
    ExpectPoint(one->points[1], 2002.1, 1001.1, 3.1);
    // Its own unit, and the height line as written.
    const SOSIData* two = Object("2");
    ExpectPoint(two->points[0], 2002, 1001, 7);
    // The next group is back on the header unit; a line that is no point
    // counts, and keys still follow the coordinates.
    const SOSIData* three = Object("3");
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->points.Count(), 3);
    ExpectPoint(three->points[2], 2010, 1009, 5);
    EXPECT_EQ(Texts(three->texts), std::vector<std::u16string>{u"a b"});
    EXPECT_EQ(import.badCoordinateLines, 1);
}

// Coordinate words read as the numbers they write, whatever their sign,
// leading zeros, digit count or decimal separator; a word that is no number
// makes the line bad, a line of one word holds no point.
TEST_F(SosiImportTest, CoordinateWordsAreTheNumbersTheyWrite)
{
    struct Case {
        const char* line;
        bool withHeight;
        bool point;
        bool bad;
    };
    const Case cases[] = {
        {"100 200 300", true, true, false},
        {"-000100 +200 -0", true, true, false},
        {"000001234567890 1 1", true, true, false},
        {"0000000000000001 2 3", true, true, false},
        {"12,5 7.25 1", true, true, false},
        {"1 2 3 4", true, true, false},
        {"100 200 x", false, true, false},
        {"100 200", false, true, false},
        {"1 2", true, false, true},
        {"5", false, false, false},
        {"5 x 1", true, false, true},
        {"5 -", false, false, true},
        {"+ 1 2", true, false, true},
        {"1\t2 3", true, false, true},
        {"1. 2 3", true, false, true},
    };
    // A word as a number: ',' read as '.', then the file's unit.
    const auto number = [](std::string word) {
        std::replace(word.begin(), word.end(), ',', '.');
        return std::stod(word) * 0.01;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        import.Reset();
        const std::string line = c.line;
        Interpret({".HODE", "...ENHET 0.01", ".PUNKT 1:", "..OBJTYPE A", "..HØYDE 7",
                   c.withHeight ? "..NØH" : "..NØ", line});
        EXPECT_EQ(import.badCoordinateLines, c.bad ? 1 : 0);
        if (!c.point) {
            EXPECT_EQ(import.objects.Count(), 0);
            continue;
        }
        ASSERT_EQ(import.objects.Count(), 1);
        std::istringstream words(line);
        std::string north, east, height;
        words >> north >> east >> height;
        ExpectPoint(import.objects[0].points[0], number(east), number(north),
                    c.withHeight ? number(height) : 7.0);
    }
}

TEST_F(SosiImportTest, PointFilter)
{
    for (const double distance : {0.0, 0.5}) {
        SCOPED_TRACE(distance);
        import.Reset();
        import.filterDistance = distance;
        Interpret({".PUNKT 1:", "..OBJTYPE P", "..NØ", "0 0", ".PUNKT 2:", "..NØ", "0.3 0",
                   ".PUNKT 3:", "..NØ", "0 0.5", ".SVERM 4:", "..NØ", "10 10", "10 10.2", "10 11",
                   // Kept first, so it hides the next, then taken away by PUNKT 1.
                   "0 -0.3", "0 -0.7"});
        EXPECT_EQ(Object("2") == nullptr, distance > 0);
        EXPECT_NE(Object("3"), nullptr);
        EXPECT_EQ(Object("4")->points.Count(), distance > 0 ? 2 : 5);
    }
}

TEST_F(SosiImportTest, LineThinning)
{
    import.lineFilterDistance = 0.1;
    Interpret({".LINJE 1:", "..OBJTYPE L", "..NØ", "0 0", "0 0.0625", "0 0.125", "0 0.1875",
               "0 0.25", ".KURVE 2:", "..NØ", "0 0", "0 0.01", "0 10", "10 10", "0 0",
               ".LINJE 3:", "..NØ", "0 0", "0 0.01"});
    // The start of an open line is not protected; its end always stays.
    const auto open = Points(Object("1")->points);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].x, 0.125);
    EXPECT_EQ(open[1].x, 0.1875);
    EXPECT_EQ(open[2].x, 0.25);
    // A closed curve keeps its first point.
    const auto closed = Points(Object("2")->points);
    ASSERT_EQ(closed.size(), 4u);
    ExpectPoint(closed[0], 0, 0, 0);
    ExpectPoint(closed[1], 10, 0, 0);
    EXPECT_NE(Object("3"), nullptr);
}

TEST_F(SosiImportTest, SkipHeights)
{
    import.skipHeights = 1;
    Interpret({".LINJE 1:", "..OBJTYPE L", "..NØH", "0 0 0", "0 1 5", "0 2 0", ".LINJE 2:", "..NØH",
               "0 0 1", "0 1 5", "0 2 4", ".PUNKT 3:", "..HØYDE 0", "..NØ", "5 5"});
    EXPECT_EQ(Object("1"), nullptr);
    EXPECT_NE(Object("2"), nullptr);
    EXPECT_EQ(Object("3"), nullptr);
    EXPECT_EQ(import.shortGroups, 2);
}

TEST_F(SosiImportTest, GroupsWithTooFewPointsOrBadValuesAreDroppedAndCounted)
{
    Interpret({".HODE",       "...ENHET 0.01", ".BUE 1:",   "..OBJTYPE A", "..RADIUS 250",
               "..NØ",        "0 0",           "100 100",   ".BUE 2:",     "..NØ",
               "0 0",         ".BUEP 3:",      "..NØ",      "0 0",         "1 1",
               ".SIRKELP 4:", "..NØ",          ".TEKST 5:", "..STRENG x",  ".PUNKT 6:",
               ".SIRKEL 7:",  "..RADIUS ten",  "..NØ",      "0 0",         ".KURVE 8:",
               "..HØYDE 1e3", "..NØ",          "0 0",       "1 1",         ".LINJE 9:",
               "...ENHET 0",  "..NØ",          "0 0",       "1 1"});
    // The radius in metres, as the end points.
    ASSERT_NE(Object("1"), nullptr);
    EXPECT_DOUBLE_EQ(Object("1")->radius, 2.5);
    for (const char* serial : {"2", "3", "4", "5", "6", "7", "8", "9"})
        EXPECT_EQ(Object(serial), nullptr) << serial;
    EXPECT_EQ(import.shortGroups, 5);
    EXPECT_EQ(import.badValueGroups, 3);
}

TEST_F(SosiImportTest, ReferenceGroupsAndRemoval)
{
    Interpret({".KURVE 1:",
               "..OBJTYPE K",
               "..NØ",
               "0 0",
               "0 1",
               ".KURVE 2:",
               "..NØ",
               "0 1",
               "1 1",
               ".KURVE 3:",
               "..NØ",
               "1 1",
               "0 0",
               ".KURVE 4:",
               "..NØ",
               "5 5",
               "6 6",
               ".FLATE 10:",
               "..REF :1 :-2 :3",
               ".FLATE 11:",
               "..REF :4 (:3",
               ":5)",
               "(:6 :7)",
               "..NØ",
               "0 0"});
    // The references of the first surface remove the curves it names.
    EXPECT_EQ(Object("1"), nullptr);
    EXPECT_EQ(Object("2"), nullptr);
    EXPECT_EQ(Object("3"), nullptr);
    EXPECT_NE(Object("4"), nullptr);
    const SOSIData* first = Object("10");
    ASSERT_EQ(first->references.Count(), 1);
    EXPECT_EQ(Texts(first->references[0].serials),
              (std::vector<std::u16string>{u"1", u"-2", u"3"}));
    const SOSIData* second = Object("11");
    ASSERT_EQ(second->references.Count(), 3);
    EXPECT_EQ(Texts(second->references[0].serials), std::vector<std::u16string>{u"4"});
    EXPECT_EQ(Texts(second->references[1].serials), (std::vector<std::u16string>{u"3", u"5"}));
    EXPECT_EQ(Texts(second->references[2].serials), (std::vector<std::u16string>{u"6", u"7"}));
}

TEST_F(SosiImportTest, ReferencesRemoveObjectsOfTheirOwnFileOnly)
{
    ASSERT_EQ(Read(Lines({".KURVE 1:", "..OBJTYPE K", "..NØ", "0 0", "0 1"})), 0);
    ASSERT_EQ(
        Read(Lines({".KURVE 2:", "..OBJTYPE K", "..NØ", "0 0", "0 1", ".FLATE 3:", "..REF :1 :2"})),
        0);
    ImportAll();
    ASSERT_EQ(import.objects.Count(), 2);
    EXPECT_EQ(U(import.objects[0].serial), u"1");
    EXPECT_EQ(import.objects[0].fileIndex, 0);
    EXPECT_EQ(U(import.objects[1].serial), u"3");
}

TEST_F(SosiImportTest, SurfaceRings)
{
    import.lineFilterDistance = 0;
    // The surface first, so that the curves it names stay objects too.
    Interpret({".HODE",
               "...ORIGO-NØ 100 200",
               ".FLATE 10:",
               "..OBJTYPE F",
               "..REF :1 :-2 (:3)",
               ".FLATE 11:",
               "..REF :4",
               ".FLATE 12:",
               "..REF :1 :99",
               ".KURVE 1:",
               "..NØH",
               "0 0 5",
               "0 10 0",
               "10 10 12",
               ".KURVE 2:",
               "..NØH",
               "0 0 7",
               "10 0 10.5",
               "10 10 12",
               ".KURVE 3:",
               "..NØH",
               "2 2 1",
               "2 3 1",
               "3 3 1",
               "2 2 1",
               ".KURVE 4:",
               "..NØH",
               "0 0 0",
               "0 10 0",
               "10 10 12",
               "10 0 10.5",
               "0 0 0"});
    const SOSIData* surface = Object("10");
    ASSERT_EQ(surface->rings.Count(), 2);
    const auto outer = Points(surface->rings[0].points);
    // 1 forwards, 2 backwards without its shared first point; the closing
    // point's two heights kept apart by moving the higher end a little.
    ASSERT_EQ(outer.size(), 6u);
    ExpectPoint(outer[0], 200, 100, 5);
    ExpectPoint(outer[1], 210, 100, 5);  // the 0.0 takes the lowest height above 0
    ExpectPoint(outer[3], 200, 110, 10.5);
    EXPECT_NEAR(outer[4].x, 200 + 0.0, 1e-9);
    EXPECT_NEAR(outer[4].y, 100 + 10 / 10000.0, 1e-9);
    EXPECT_NEAR(outer[4].z, 7 + (10.5 - 7) / 10000.0, 1e-9);
    ExpectPoint(outer[5], 200, 100, 5);
    EXPECT_EQ(surface->rings[1].points.Count(), 5);
    // A first point at 0.0 leaves the zeros alone.
    const auto zeros = Points(Object("11")->rings[0].points);
    EXPECT_EQ(zeros[1].z, 0.0);
    // A reference the file does not hold is skipped; a ring that does not
    // close is dropped.
    EXPECT_EQ(Object("12")->rings.Count(), 0);
    EXPECT_EQ(import.droppedRings, 1);
}

TEST_F(SosiImportTest, ObjectModeJoinsTouchingCurves)
{
    for (const Int32 mode : {SosiMode_Terrain, SosiMode_Objects}) {
        SCOPED_TRACE(mode);
        import.Reset();
        import.mode = mode;
        import.lineFilterDistance = 0;
        Interpret({".HODE",       "...ORIGO-NØ 1000 1000",
                   ".FLATE 9:",   "..OBJTYPE F",
                   "..REF :5",    ".KURVE 1:",
                   "..OBJTYPE K", "..NØ",
                   "0 0",         "0 1",
                   ".KURVE 2:",   "..NØ",
                   "0 1",         "0 2",
                   ".KURVE 3:",   "..OBJTYPE KantUtsnitt",
                   "..NØ",        "50 50",
                   "51 51",       ".KURVE 4:",
                   "..OBJTYPE K", "..NØ",
                   "60 60",       "61 61",
                   ".KURVE 5:",   "..OBJTYPE K",
                   "..NØ",        "50 50",
                   "50 60",       "60 60",
                   "50 50"});
        if (mode == SosiMode_Terrain) {
            EXPECT_EQ(import.objects.Count(), 6);
            continue;
        }
        ASSERT_NE(Object("1"), nullptr);
        EXPECT_EQ(Object("2"), nullptr);
        const auto joined = Points(Object("1")->points);
        // The piece keeps the point it shares with the curve's end.
        ASSERT_EQ(joined.size(), 5u);
        EXPECT_TRUE(IsSosiRunBreak(joined[2]));  // no origin on the break
        ExpectPoint(joined[3], 1001, 1000, 0);
        ExpectPoint(joined[4], 1002, 1000, 0);
        // A curve touching the outline joins it, unless it is a cut edge.
        EXPECT_NE(Object("3"), nullptr);
        EXPECT_EQ(Object("4"), nullptr);
        EXPECT_EQ(Object("5"), nullptr);
        const auto outline = Points(Object("9")->rings[0].points);
        EXPECT_TRUE(IsSosiRunBreak(outline[outline.size() - 3]));
    }
}

// A curve takes the later curves its own points touch (within a millimetre,
// also across the lines of millimetre cells), in order; not the curves that
// only those touch.
TEST_F(SosiImportTest, ACurveTakesTheLaterCurvesItsOwnPointsTouch)
{
    import.mode = SosiMode_Objects;
    import.lineFilterDistance = 0;
    // Tenths of millimetres, north first.
    std::vector<std::string> lines = {".HODE",       "...ENHET 0.0001",
                                      ".KURVE 1:",   "..OBJTYPE K",
                                      "..NØ",        "0 0",
                                      "0 105",       ".KURVE 2:",
                                      "..OBJTYPE K", "..NØ",
                                      "0 105",       "0 205",
                                      ".KURVE 3:",   "..OBJTYPE K",
                                      "..NØ",        "0 214",
                                      "0 300",       ".KURVE 4:",
                                      "..OBJTYPE K", "..NØ",
                                      "100 99",      "-3 99",
                                      ".KURVE 5:",   "..OBJTYPE K",
                                      "..NØ",        "11 0",
                                      "60 -50",      ".KURVE 6:",
                                      "..OBJTYPE K", "..NØ",
                                      "-50 50",      "-4 2",
                                      ".KURVE 7:",   "..OBJTYPE K",
                                      "..NØ"};
    // A curve among them that touches none (a lattice 2.5 mm off theirs), in
    // a scattered order, and points enough to be sorted in buckets.
    for (int k = 0; k < 9000; ++k) {
        const int at = k * 37 % 9000;
        lines.push_back(std::to_string(25 + 50 * (at / 100 - 45)) + " " +
                        std::to_string(25 + 50 * (at % 100 - 50)));
    }
    lines.push_back(".SLUTT");
    Interpret(lines);
    for (const char* taken : {"2", "4", "6"}) EXPECT_EQ(Object(taken), nullptr) << taken;
    ASSERT_NE(Object("1"), nullptr);
    const auto joined = Points(Object("1")->points);
    ASSERT_EQ(joined.size(), 11u);
    ExpectPoint(joined[1], 0.0105, 0, 0);
    EXPECT_TRUE(IsSosiRunBreak(joined[2]));
    // Its first point lay on the end: kept, the run starts there.
    ExpectPoint(joined[3], 0.0105, 0, 0);
    ExpectPoint(joined[4], 0.0205, 0, 0);
    EXPECT_TRUE(IsSosiRunBreak(joined[5]));
    ExpectPoint(joined[7], 0.0099, -0.0003, 0);
    EXPECT_TRUE(IsSosiRunBreak(joined[8]));
    ExpectPoint(joined[10], 0.0002, -0.0004, 0);
    // 3 touches only 2; 5 lies 1.1 mm off.
    for (const char* apart : {"3", "5"}) {
        ASSERT_NE(Object(apart), nullptr) << apart;
        EXPECT_EQ(Object(apart)->points.Count(), 2) << apart;
    }
}

// The curves and surfaces of a file joined, against a join worked out here
// by plain pairwise search on the file read without joining: each curve
// takes, in the file's order, the later curves its own points touch (within
// a millimetre in x, y and z) unless one was taken before or it was taken
// itself; then each surface's outline takes, in order, the curves left (with
// what they took) that touch it, cut edges aside. Each joined object holds
// its own points and then every piece whole after a run break. A sample's
// surfaces stand at no height and touch no contour, so a small file has a
// surface take two curves, one holding a third, beside a cut edge it leaves.
TEST_F(SosiImportTest, JoinedCurvesAndSurfacesKeepEveryPieceInOrder)
{
    using Run = std::vector<std::array<double, 3>>;
    struct Item {
        bool surface = false, cutEdge = false;
        std::vector<Run> runs;  // a surface's outline
    };
    struct Joins {
        size_t curves = 0, surfaces = 0, apart = 0, joined = 0;
        size_t curvesTaking = 0, surfacesTaking = 0;
    };
    const auto check = [&](const std::string& bytes) {
        const auto read = [&](Int32 mode) {
            import.Reset();
            import.mode = mode;
            import.lineFilterDistance = 0;
            std::vector<Item> items;
            if (Read(bytes) != 0) return items;
            for (Int32 i = 0; i < import.objectTypes.Count(); ++i)
                import.objectTypes[i].import = true;
            InterpretSosiFile(import);
            for (Int32 i = 0; i < import.objects.Count(); ++i) {
                const SOSIData& object = import.objects[i];
                Item item;
                item.surface = object.kind == SosiKind_Flate;
                if (!item.surface && object.kind != SosiKind_Kurve) continue;
                if (item.surface && object.rings.Count() == 0) continue;
                item.cutEdge = U(object.objectType) == u"KantUtsnitt";
                item.runs.emplace_back();
                for (const API_Coord3D& p :
                     Points(item.surface ? object.rings[0].points : object.points)) {
                    if (IsSosiRunBreak(p))
                        item.runs.emplace_back();
                    else
                        item.runs.back().push_back({p.x, p.y, p.z});
                }
                items.push_back(std::move(item));
            }
            return items;
        };
        const std::vector<Item> apart = read(SosiMode_Terrain);
        const std::vector<Item> joined = read(SosiMode_Objects);
        Joins joins;
        for (const Item& item : apart) (item.surface ? joins.surfaces : joins.curves) += 1;

        const auto touch = [](const Item& a, const Item& b) {
            for (const Run& ra : a.runs)
                for (const auto& p : ra)
                    for (const Run& rb : b.runs)
                        for (const auto& q : rb)
                            if (std::fabs(p[0] - q[0]) < 0.001 && std::fabs(p[1] - q[1]) < 0.001 &&
                                std::fabs(p[2] - q[2]) < 0.001)
                                return true;
            return false;
        };
        std::vector<Item> want = apart;
        std::vector<char> gone(want.size(), 0);
        // The curves, each touch found on the curves as the file gives them.
        for (size_t i = 0; i < apart.size(); ++i) {
            if (apart[i].surface) continue;
            for (size_t j = i + 1; j < apart.size(); ++j) {
                if (apart[j].surface || gone[i] || gone[j] || !touch(apart[i], apart[j])) continue;
                want[i].runs.insert(want[i].runs.end(), apart[j].runs.begin(), apart[j].runs.end());
                gone[j] = 1;
            }
        }
        // The surfaces, each touch found on the curves as they now stand.
        const std::vector<Item> curvesJoined = want;
        for (size_t s = 0; s < apart.size(); ++s) {
            if (!apart[s].surface) continue;
            for (size_t c = 0; c < apart.size(); ++c) {
                if (apart[c].surface || apart[c].cutEdge || gone[c] ||
                    !touch(apart[s], curvesJoined[c]))
                    continue;
                want[s].runs.insert(want[s].runs.end(), curvesJoined[c].runs.begin(),
                                    curvesJoined[c].runs.end());
                gone[c] = 1;
            }
        }
        std::vector<Item> kept;
        for (size_t i = 0; i < want.size(); ++i)
            if (!gone[i]) kept.push_back(want[i]);
        EXPECT_EQ(joined.size(), kept.size());
        for (size_t i = 0; i < kept.size() && i < joined.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(joined[i].surface, kept[i].surface);
            EXPECT_EQ(joined[i].runs, kept[i].runs);
            if (kept[i].runs.size() > 1)
                ++(kept[i].surface ? joins.surfacesTaking : joins.curvesTaking);
        }
        joins.apart = apart.size();
        joins.joined = kept.size();
        return joins;
    };

    std::ifstream in(std::string(LV_TEST_DATA_DIR) + "/sosi/1001_Hoyde.sos", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    const Joins sample = check(bytes);
    EXPECT_EQ(sample.curves, 313u);
    EXPECT_EQ(sample.surfaces, 71u);
    // The sample joins curves.
    EXPECT_GT(sample.curvesTaking, 20u);
    EXPECT_LT(sample.joined, sample.apart);

    // Curve 3 takes curve 2, which outlines the surface; the surface then
    // takes curve 3 (with 2) before curve 4, and leaves the cut edge 5.
    const Joins small = check(Lines({".HODE",
                                     "..TEGNSETT UTF-8",
                                     "..TRANSPAR",
                                     "...ENHET 1",
                                     ".FLATE 1:",
                                     "..OBJTYPE Innsjø",
                                     "..REF :2",
                                     "..NØ",
                                     "50 50",
                                     ".KURVE 3:",
                                     "..OBJTYPE Bekk",
                                     "..HØYDE 10",
                                     "..NØ",
                                     "100 100",
                                     "200 200",
                                     ".KURVE 4:",
                                     "..OBJTYPE Bekk",
                                     "..HØYDE 10",
                                     "..NØ",
                                     "0 0",
                                     "-50 -80",
                                     ".KURVE 2:",
                                     "..OBJTYPE Innsjøkant",
                                     "..HØYDE 10",
                                     "..NØ",
                                     "0 0",
                                     "0 100",
                                     "100 100",
                                     "100 0",
                                     "0 0",
                                     ".KURVE 5:",
                                     "..OBJTYPE KantUtsnitt",
                                     "..HØYDE 10",
                                     "..NØ",
                                     "100 0",
                                     "150 -50",
                                     ".SLUTT"}));
    EXPECT_EQ(small.apart, 5u);
    EXPECT_EQ(small.joined, 2u);
    EXPECT_EQ(small.surfacesTaking, 1u);
}

TEST_F(SosiImportTest, SampleFiles)
{
    const struct {
        const char* name;
        UInt32 encoding;
        Int32 groups;  // the closing group included
        const char16_t* surfaceType;
        Int32 surfaces, curves, points, coordinates;
        double unit, originNorth;
    } cases[] = {
        // Counted from the files: groups by kind, and the coordinate lines
        // of the curves and points.
        {"1001_Hoyde.sos", TQ_Enc_Utf8, 399, u"Høydelag", 71, 313, 14, 11920 + 14, 0.01, 0},
        {"valgkretser_ISO8859-10.SOS", kSosiEncIso8859_10, 26, u"Valgkrets", 7, 18, 0, 900, 0.01,
         0},
        {"etorg1.sos", TQ_Enc_Latin1, 2, nullptr, 0, 0, 1, 1, 0.01, 100000},
        {"valid_utf8_with_bom.sos", TQ_Enc_Utf8, 2, nullptr, 0, 1, 0, 13, 0.01, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import.Reset();
        import.lineFilterDistance = 0;
        std::ifstream in(std::string(LV_TEST_DATA_DIR) + "/sosi/" + c.name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(Read(bytes), 0);
        const SOSIFileData& file = import.files[0];
        EXPECT_EQ(file.encoding, c.encoding);
        EXPECT_EQ(file.groups.Count(), c.groups);
        EXPECT_EQ(file.unit, c.unit);
        EXPECT_EQ(file.originNorth, c.originNorth);

        // Everything but the surfaces, which would take their curves away.
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i)
            import.objectTypes[i].import =
                c.surfaceType == nullptr || U(import.objectTypes[i].name) != c.surfaceType;
        InterpretSosiFile(import);
        Int32 counts[11] = {};
        Int32 coordinates = 0;
        for (Int32 i = 0; i < import.objects.Count(); ++i) {
            if (import.objects[i].kind <= SosiKind_Flate) ++counts[import.objects[i].kind];
            coordinates += import.objects[i].points.Count();
        }
        EXPECT_EQ(counts[SosiKind_Kurve], c.curves);
        EXPECT_EQ(counts[SosiKind_Punkt], c.points);
        EXPECT_EQ(coordinates, c.coordinates);
        EXPECT_EQ(import.shortGroups + import.badValueGroups + import.badCoordinateLines, 0);

        // The surfaces close their rings from the curves they name.
        import.ClearResults();
        ImportAll();
        Int32 withRings = 0;
        for (Int32 i = 0; i < import.objects.Count(); ++i)
            if (import.objects[i].kind == SosiKind_Flate && import.objects[i].rings.Count() > 0)
                ++withRings;
        EXPECT_EQ(withRings, c.surfaces);
        EXPECT_EQ(import.droppedRings, 0);
    }
}

}  // namespace

namespace {

TEST_F(SosiImportTest, TypeChoicesAreRememberedBetweenImports)
{
    TQ_List<SOSIOType> memory;
    for (const Int32 mode : {SosiMode_Terrain, SosiMode_Objects}) {
        SCOPED_TRACE(mode);
        memory.Clear();
        import.Reset();
        import.mode = mode;
        ASSERT_EQ(Read(Lines({".KURVE 1:", "..OBJTYPE Vegdekkekant", ".KURVE 2:",
                              "..OBJTYPE vegdekkekant", ".KURVE 3:", "..OBJTYPE Bygning"})),
                  0);
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i) {
            import.objectTypes[i].import = 1;
            import.objectTypes[i].pen = Int16(10 + i);
        }
        import.objectTypes[1].import = 0;  // Vegdekkekant unticked
        ASSERT_TRUE(StoreSosiObjectTypeSettings(import, memory));
        // The terrain mode without every type shown keeps only terrain types.
        EXPECT_EQ(memory.Count(), mode == SosiMode_Terrain ? 1 : 3);

        // The next import with the same names, in another case too.
        SOSIFileCls next;
        next.files.Resize(1, true);
        const std::string bytes =
            Lines({".KURVE 1:", "..OBJTYPE Vegdekkekant", ".KURVE 2:", "..OBJTYPE Bygning"});
        SurveyBufferSource source(bytes.data(), bytes.size());
        ASSERT_EQ(ReadSosiFile(next, next.files[0], source), 0);
        TQ_List<SOSIOType> rows = next.objectTypes;
        RestoreSosiObjectTypeSettings(memory, rows);
        ASSERT_EQ(rows.Count(), 2);
        EXPECT_EQ(U(rows[1].name), u"Vegdekkekant");
        EXPECT_EQ(rows[1].import, 0);
        EXPECT_EQ(rows[1].pen, 11);
        EXPECT_EQ(rows[0].import, mode == SosiMode_Terrain ? 0 : 1);

        // Confirming again overwrites rather than appends.
        import.objectTypes[1].pen = 40;
        ASSERT_TRUE(StoreSosiObjectTypeSettings(import, memory));
        EXPECT_EQ(memory.Count(), mode == SosiMode_Terrain ? 1 : 3);
    }
}

// A file cut short: the last group before the cut keeps its whole lines; a
// last line without its line end (a pair cut inside its east value) is left
// out, and the file is marked as ending early. A file with its ".SLUTT" but
// no last line end loses nothing.
TEST_F(SosiImportTest, AFileCutShortIsMarkedAndItsCutLineLeftOut)
{
    const std::vector<std::string> head = {
        ".HODE",       "...ENHET 0.01", ".KURVE 1:", "..OBJTYPE Høydekurve",
        "..HØYDE 100", "..NØ",          "700 300",   "800 400"};
    const struct {
        const char* what;
        std::string bytes;
        UInt8 endsEarly;
        Int32 cutLine;
        size_t points;
    } cases[] = {
        {"cut inside a pair", Lines(head) + "644057736 436", 1, 9, 2},
        {"cut inside a pair, CR LF", Lines(head, "\r\n") + "644057736 436", 1, 9, 2},
        {"cut after a line end", Lines(head) + "900 500\n", 1, 0, 3},
        {"whole, no last line end", Lines(head) + "900 500\n.SLUTT", 0, 0, 3},
        {"cut inside the closing group", Lines(head) + "900 500\n.SLU", 1, 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        import.Reset();
        ASSERT_EQ(Read(c.bytes), 0);
        EXPECT_EQ(import.files[0].endsEarly, c.endsEarly);
        EXPECT_EQ(import.files[0].cutLine, c.cutLine);
        ImportAll();
        ASSERT_NE(Object("1"), nullptr);
        const std::vector<API_Coord3D> points = Points(Object("1")->points);
        ASSERT_EQ(points.size(), c.points);
        // No point 430 km off: every one within the lines written whole.
        for (const API_Coord3D& p : points) EXPECT_LE(p.y, 9.0 + 1e-9);
        EXPECT_EQ(import.badCoordinateLines, 0);
    }
}

// A declared single-byte set gives way to UTF-8 bytes, which it would garble;
// bytes that are that set stay read as declared. Code page 865 is known.
TEST_F(SosiImportTest, DeclaredSingleByteSetsGiveWayToUtf8Bytes)
{
    const auto file = [](const char* declared) {
        return Lines({".HODE", std::string("..TEGNSETT ") + declared,
                      ".KURVE 1:", "..OBJTYPE Innsjøkant", "..NØ", "1 1", "2 2", ".SLUTT"});
    };
    const struct {
        const char* what;
        std::string bytes;
        UInt32 encoding;
        UInt32 overruled;
    } cases[] = {
        {"UTF-8 declared ISO8859-1", file("ISO8859-1"), TQ_Enc_Utf8, TQ_Enc_Latin1},
        {"UTF-8 declared ISO8859-10", file("ISO8859-10"), TQ_Enc_Utf8, kSosiEncIso8859_10},
        {"UTF-8 declared DOSN8", file("DOSN8"), TQ_Enc_Utf8, kSosiEncDosN8},
        {"UTF-8 declared UTF-8", file("UTF-8"), TQ_Enc_Utf8, 0},
        {"ISO8859-1 declared so", ToLatin1(file("ISO8859-1")), TQ_Enc_Latin1, 0},
        {"code page 865 declared DOSN8",
         [&] {
             std::string bytes = ToLatin1(file("DOSN8"));
             for (char& c : bytes)
                 if (c == '\xF8') c = '\x9B';  // ø in code page 865
             return bytes;
         }(),
         kSosiEncDosN8, 0},
    };
    TQ_List<SOSIOType> memory;
    SOSIOType remembered;
    remembered.name = TQ_String("Innsj\xC3\xB8kant", TQ_Enc_Utf8);
    remembered.pen = 42;
    memory.Insert(remembered, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        import.Reset();
        ASSERT_EQ(Read(c.bytes), 0);
        EXPECT_EQ(import.files[0].encoding, c.encoding);
        EXPECT_EQ(import.files[0].overruledEncoding, c.overruled);
        ASSERT_EQ(import.objectTypes.Count(), 1);
        EXPECT_EQ(U(import.objectTypes[0].name), u"Innsjøkant");
        EXPECT_EQ(import.objectTypes[0].terrainType, 1);
        // The type chosen in an earlier import applies to it.
        TQ_List<SOSIOType> rows = import.objectTypes;
        RestoreSosiObjectTypeSettings(memory, rows);
        EXPECT_EQ(rows[0].pen, 42);
    }
}

// UTF-8 of every length, also where a character straddles the reader's
// 16 KiB pieces; a cut character reads as U+FFFD.
TEST_F(SosiImportTest, Utf8CharactersOfEveryLength)
{
    const std::string padding(16384 - 40, 'a');
    const std::u16string padded(padding.begin(), padding.end());
    const struct {
        const char* what;
        std::string type;
        std::u16string expected;
    } cases[] = {
        {"two to four bytes", "K\xC3\xB8\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80",
         u"K\u00F8\u20AC\u4E2D\U0001F600"},
        {"a cut character",
         "K\xE4\xB8"
         "B",
         u"K\uFFFDB"},
    };
    for (const auto& c : cases)
        for (const std::string& before : {std::string(), padding, padding + "b", padding + "bb"}) {
            SCOPED_TRACE(c.what + std::to_string(before.size()));
            import.Reset();
            ASSERT_EQ(Read(Lines({".HODE", "..TEGNSETT UTF-8", ".KURVE 1:",
                                  "..OBJTYPE " + before + c.type, "..NØ", "0 0", "1 1", ".SLUTT"})),
                      0);
            EXPECT_EQ(import.files[0].encoding, TQ_Enc_Utf8);
            const std::u16string head(before.begin(), before.end());
            EXPECT_EQ(U(import.files[0].groups[0].objectType), head + c.expected);
        }
}

// The text is decoded in the buffer the bytes were read into, ASCII in runs of
// eight: a character at every place in a run, and as the file's last byte,
// comes out whole, in every encoding the reader decodes itself.
TEST_F(SosiImportTest, EveryCharacterDecodedWhereverItFalls)
{
    const struct {
        const char* what;
        std::string head;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"ISO8859-10", "..TEGNSETT ISO8859-10", "\xAF", u"\u014A"},
        {"DOSN8", "..TEGNSETT DOSN8", "\x9B", u"\u00F8"},
        {"UTF-8", "..TEGNSETT UTF-8", "\xE2\x82\xAC", u"\u20AC"},
        {"UTF-8 of four bytes", "..TEGNSETT UTF-8", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"UTF-8 after its mark", "", "\xC3\xB8", u"\u00F8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.head.empty() ? "\xEF\xBB\xBF.HODE\n" : ".HODE\n" + c.head + "\n";
        std::u16string expected = c.head.empty() ? u".HODE\n" : u".HODE\n" + U16(c.head) + u"\n";
        for (size_t k = 0; k < 18; ++k) {
            bytes += std::string(k, 'a') + c.bytes + "\n";
            expected += std::u16string(k, u'a') + c.units + u"\n";
        }
        bytes += ".SLUTT " + c.bytes;
        expected += u".SLUTT " + c.units;
        import.Reset();
        ASSERT_EQ(Read(bytes), 0);
        EXPECT_EQ(U(import.files[0].text), expected);
    }
}

// Values beyond the largest survey coordinate: a coordinate or height on a
// coordinate line leaves that line out (counted), a group height or radius
// drops its group (counted), a header value refuses the file at its line.
TEST_F(SosiImportTest, ValuesBeyondTheSurveyBoundAreLeftOutAndCounted)
{
    const std::string far = "1" + std::string(36, '0');  // 1e36 m
    Interpret({".HODE",
               "...ENHET 1",
               ".PUNKT 1:",
               "..OBJTYPE P",
               "..NØ",
               far + " 5",
               ".PUNKT 2:",
               "..OBJTYPE P",
               "..NØH",
               "5 5 -1" + std::string(39, '0'),
               ".KURVE 3:",
               "..OBJTYPE K",
               "..HØYDE -1" + std::string(39, '0'),
               "..NØ",
               "1 1",
               "2 2",
               ".KURVE 4:",
               "..OBJTYPE K",
               "..NØ",
               "1 1",
               far + " 2",
               "3 3",
               ".PUNKT 5:",
               "..OBJTYPE P",
               "..NØ",
               "100000000 -100000000",
               ".SLUTT"});
    EXPECT_EQ(Object("1"), nullptr);
    EXPECT_EQ(Object("2"), nullptr);
    EXPECT_EQ(Object("3"), nullptr);
    ASSERT_NE(Object("4"), nullptr);
    EXPECT_EQ(Points(Object("4")->points).size(), 2u);
    // The bound itself is a coordinate.
    ASSERT_NE(Object("5"), nullptr);
    ExpectPoint(Object("5")->points[0], -1e8, 1e8, 0.0);
    EXPECT_EQ(import.farCoordinateLines, 3);
    EXPECT_EQ(import.badValueGroups, 1);
    EXPECT_EQ(import.shortGroups, 2);

    // Through the origin: where the point will lie counts.
    import.Reset();
    Interpret({".HODE", "...ORIGO-NØ 90000000 0", ".PUNKT 1:", "..OBJTYPE P", "..NØ", "20000000 0",
               ".PUNKT 2:", "..OBJTYPE P", "..NØ", "10000000 0", ".SLUTT"});
    EXPECT_EQ(Object("1"), nullptr);
    ASSERT_NE(Object("2"), nullptr);
    EXPECT_EQ(import.farCoordinateLines, 1);

    for (const char* header :
         {"...ORIGO-NØ 0 100000000000", "...MIN-NØ -100000000000 0", "...ENHET 100000000000"}) {
        SCOPED_TRACE(header);
        import.Reset();
        EXPECT_EQ(Read(Lines({".HODE", header, ".PUNKT 1:", "..NØ", "1 1", ".SLUTT"})),
                  TQ_ErrReadingFile);
        EXPECT_EQ(import.errorLine, 2);
    }
}

}  // namespace

namespace {

// The thinning as the plain rescan: the start of the shortest segment (the
// first of equal ones) goes, the first point of a closed line stays.
std::vector<API_Coord3D> RescanThinning(std::vector<API_Coord3D> points, double distance)
{
    const bool closed = points.front().x == points.back().x &&
                        points.front().y == points.back().y && points.front().z == points.back().z;
    const API_Coord3D last = points.back();
    if (!closed) points.pop_back();
    while (points.size() >= 3) {
        size_t best = 0;
        double bestLength = 1e300;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double dx = points[i].x - points[i + 1].x;
            const double dy = points[i].y - points[i + 1].y;
            if (dx * dx + dy * dy < bestLength) {
                bestLength = dx * dx + dy * dy;
                best = i;
            }
        }
        if (!(bestLength < distance * distance)) break;
        if (closed && best == 0) best = 1;
        points.erase(points.begin() + std::ptrdiff_t(best));
    }
    if (!closed) points.push_back(last);
    return points;
}

TEST_F(SosiImportTest, ThinningAnswersAsTheRescan)
{
    // Coordinates on a 1 cm lattice, so that equal lengths occur often.
    unsigned seed = 42;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        import.Reset();
        import.lineFilterDistance = 0.05 + 0.01 * (round % 7);
        std::vector<std::string> lines{".LINJE 1:", "..OBJTYPE L", "..NØH"};
        std::vector<API_Coord3D> points;
        long north = 0, east = 0;
        const int count = 3 + int(next() % 300);
        for (int i = 0; i < count; ++i) {
            north += long(next() % 9) - 4;
            east += long(next() % 9) - 4;
            points.push_back(API_Coord3D{east * 0.01, north * 0.01, 1.0});
            lines.push_back(std::to_string(north) + " " + std::to_string(east) + " 100");
        }
        if (round % 2 == 0) {
            points.push_back(points.front());
            lines.push_back(lines[3]);
        }
        lines.insert(lines.begin(), {".HODE", "...ENHET 0.01"});
        Interpret(lines);
        const auto expected = RescanThinning(points, import.lineFilterDistance);
        if (expected.size() < 2) {
            EXPECT_EQ(import.objects.Count(), 0);
            continue;
        }
        ASSERT_EQ(import.objects.Count(), 1);
        const auto thinned = Points(import.objects[0].points);
        ASSERT_EQ(thinned.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(thinned[i].x, expected[i].x, 1e-9);
            EXPECT_NEAR(thinned[i].y, expected[i].y, 1e-9);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
