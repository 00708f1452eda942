#include "import/sosi/SosiImport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TextEncoding.h"
#include "import/sosi/SosiText.h"

using namespace sosi_text;

namespace {

constexpr Int32 kSosiInterpretation = 167;  // "Interpretation...", general list

// ---------------------------------------------------------------------------
// Decoding

const GSUniChar kIso8859_10High[96] = {
    0x00A0, 0x0104, 0x0112, 0x0122, 0x012A, 0x0128, 0x0136, 0x00A7, 0x013B, 0x0110, 0x0160, 0x0166,
    0x017D, 0x00AD, 0x016A, 0x014A, 0x00B0, 0x0105, 0x0113, 0x0123, 0x012B, 0x0129, 0x0137, 0x00B7,
    0x013C, 0x0111, 0x0161, 0x0167, 0x017E, 0x2015, 0x016B, 0x014B, 0x0100, 0x00C1, 0x00C2, 0x00C3,
    0x00C4, 0x00C5, 0x00C6, 0x012E, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x0116, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x0145, 0x014C, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x0168, 0x00D8, 0x0172, 0x00DA, 0x00DB,
    0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x0101, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x012F,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x0117, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x0146, 0x014D, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x0169, 0x00F8, 0x0173, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x0138};

// Code page 865, the high half.
const GSUniChar kDosN8High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

bool IsSingleByte(UInt32 encoding)
{
    return encoding == TQ_Enc_Latin1 || encoding == kSosiEncIso8859_10 || encoding == kSosiEncDosN8;
}

// The character set the header declares, 0 when none or one not known. Only
// the start of the file is searched: the header comes first.
UInt32 DeclaredEncoding(const char* bytes, UInt32 count)
{
    static const char kKey[] = "..TEGNSETT";
    const UInt32 keyLength = sizeof(kKey) - 1;
    const UInt32 end = std::min<UInt32>(count, 64 * 1024);
    for (UInt32 i = 0; i + keyLength < end; ++i) {
        if (bytes[i] != '.' || std::memcmp(bytes + i, kKey, keyLength) != 0) continue;
        UInt32 k = i;
        while (k > 0 && bytes[k - 1] == ' ') --k;
        if (k > 0 && bytes[k - 1] != '\n' && bytes[k - 1] != '\r') continue;
        UInt32 p = i + keyLength;
        if (p < end && bytes[p] != ' ') continue;
        while (p < end && bytes[p] == ' ') ++p;
        std::string name;
        while (p < end && bytes[p] != ' ' && bytes[p] != '\r' && bytes[p] != '\n' &&
               name.size() < 16)
            name += char(std::toupper(static_cast<unsigned char>(bytes[p++])));
        if (name == "UTF-8" || name == "UTF8") return TQ_Enc_Utf8;
        if (name == "ISO8859-1" || name == "ISO8859-15" || name == "ANSI") return TQ_Enc_Latin1;
        if (name == "ISO8859-10") return kSosiEncIso8859_10;
        if (name == "DOSN8") return kSosiEncDosN8;
        return 0;
    }
    return 0;
}

// Writes the units of the count bytes from units on and answers how many.
// The bytes may lie in the units' own buffer, from count + 2 bytes past its
// start: the output then never overtakes the input, since no character has
// more units than bytes and a run of 8 ASCII bytes is read before its units
// are written. ASCII is taken as it is; next(i, out) writes the units of any
// other character at byte i, moving out past them, and answers its length in
// bytes.
template <typename Next>
UInt32 DecodeInto(const char* bytes, UInt32 count, GSUniChar* units, Next next)
{
    GSUniChar* out = units;
    UInt32 i = 0;
    while (i < count) {
        if (i + 8 <= count) {
            unsigned char run[8];
            std::memcpy(run, bytes + i, 8);
            UInt64 word = 0;
            std::memcpy(&word, run, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k) out[k] = GSUniChar(run[k]);
                out += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            *out++ = GSUniChar(b);
            ++i;
        } else {
            i += next(i, out);
        }
    }
    return UInt32(out - units);
}

UInt32 DecodeSingleByte(const char* bytes, UInt32 count, UInt32 encoding, GSUniChar* units)
{
    return DecodeInto(bytes, count, units, [&](UInt32 i, GSUniChar*& out) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (encoding == kSosiEncIso8859_10 && b >= 0xA0)
            *out++ = kIso8859_10High[b - 0xA0];
        else if (encoding == kSosiEncDosN8)
            *out++ = kDosN8High[b - 0x80];
        else
            *out++ = GSUniChar(b);
        return UInt32(1);
    });
}

// Well-formed UTF-8 only (checked before), as the host's conversion reads it
// but without its passes over the whole file.
UInt32 DecodeUtf8(const char* bytes, UInt32 count, GSUniChar* units)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    return DecodeInto(bytes, count, units, [&](UInt32 i, GSUniChar*& out) {
        const UInt32 lead = p[i];
        const UInt32 length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        UInt32 value = lead & (0x7F >> length);
        for (UInt32 k = 1; k < length; ++k) value = (value << 6) | (p[i + k] & 0x3F);
        if (value >= 0x10000) {
            *out++ = GSUniChar(0xD800 + ((value - 0x10000) >> 10));
            *out++ = GSUniChar(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            *out++ = GSUniChar(value);
        }
        return length;
    });
}

// The encodings the reader decodes itself (see DecodeInto), UTF-8 only when
// well-formed.
bool DecodesItself(const char* bytes, UInt32 count, UInt32 encoding)
{
    return IsSingleByte(encoding) || (encoding == TQ_Enc_Utf8 && IsValidUtf8(bytes, count, false));
}

UInt32 DecodeItself(const char* bytes, UInt32 count, UInt32 encoding, GSUniChar* units)
{
    return IsSingleByte(encoding) ? DecodeSingleByte(bytes, count, encoding, units)
                                  : DecodeUtf8(bytes, count, units);
}

// Through the host's conversion, into a text of its own.
bool DecodeByHost(const char* bytes, UInt32 count, UInt32 encoding, TQ_String& text)
{
    if (count == 0) {
        text = TQ_String("");
        return !text.IsNull();
    }
    text.Clear();
    return text.AssignEncoded(bytes, count, encoding) && !text.IsNull();
}

// The 1-based line of the file a kept line is on, for the user: dropped
// short lines count here.
Int32 PhysicalLine(const SOSIFileData& file, Span kept)
{
    const GSUniChar* units = file.text.Units();
    const UInt32 end = UInt32(kept.p - units);
    Int32 line = 1;
    for (UInt32 i = 0; i < end; ++i) {
        if (units[i] == '\r' && i + 1 < end && units[i + 1] == '\n') continue;
        if (units[i] == '\n' || units[i] == '\r') ++line;
    }
    return line;
}

// Fills the group fields from a group line; false for any other line.
bool ParseGroupStart(SOSIFileCls& import, Span line)
{
    if (!IsGroupLine(line)) return false;
    Words words;
    SplitWords(line, words);
    import.currentGroupName = ToString(words.w[0]);
    import.currentSerial = TQ_String("");
    if (words.count >= 2) {
        Span serial = words.w[1];
        if (serial.n > 0 && serial.p[serial.n - 1] == ':') --serial.n;
        import.currentSerial = ToString(serial);
    }
    import.currentKind = SosiKindOfName(import.currentGroupName);
    return true;
}

// The object type of the group whose lines follow: its own "..OBJTYPE",
// never one of a later group.
void FindObjectType(SOSIFileCls& import, LineCursor lines)
{
    Span line;
    while (lines.Next(line)) {
        if (IsGroupLine(line)) return;
        if (!Begins(line, "..OBJTYPE")) continue;
        Words words;
        SplitWords(line, words);
        if (words.count == 2 && Is(words.w[0], "..OBJTYPE")) {
            import.currentObjectType = ToString(words.w[1]);
            return;
        }
    }
}

// Index of the type in the sorted list, or where it belongs as ~index.
Int32 FindObjectTypeIndex(const TQ_List<SOSIOType>& types, const TQ_String& name)
{
    Int32 low = 0;
    Int32 high = types.Count();
    while (low < high) {
        const Int32 middle = low + (high - low) / 2;
        const int order = types[middle].name.Compare(name);
        if (order == 0) return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return ~low;
}

enum class HeaderKey { Origin, Unit, Min, Max };

// One header key on the line: 1 taken, 0 not this key, -1 a value that is
// no number.
int ParseHeaderKey(SOSIFileData& file, Span line, HeaderKey key)
{
    Words words;
    SplitWords(line, words);
    if (key == HeaderKey::Unit) {
        if (words.count < 2 || !Is(words.w[0], "...ENHET")) return 0;
        double unit = 0.0;
        if (!ParseNumber(words.w[1], unit) || !(unit > 0.0) || !WithinSurveyBound(unit)) return -1;
        file.unit = unit;
        return 1;
    }
    const char* prefix = key == HeaderKey::Origin ? "...ORIGO-"
                         : key == HeaderKey::Min  ? "...MIN-"
                                                  : "...MAX-";
    if (words.count < 3 || !Begins(words.w[0], prefix)) return 0;
    const UInt32 prefixLength = UInt32(std::strlen(prefix));
    const bool northFirst = words.w[0].n > prefixLength && words.w[0].p[prefixLength] == 'N';
    double first = 0.0;
    double second = 0.0;
    if (!ParseNumber(words.w[1], first) || !ParseNumber(words.w[2], second) ||
        !WithinSurveyBound(first) || !WithinSurveyBound(second))
        return -1;
    const double east = northFirst ? second : first;
    const double north = northFirst ? first : second;
    double& e = key == HeaderKey::Origin ? file.originEast
                : key == HeaderKey::Min  ? file.minEast
                                         : file.maxEast;
    double& n = key == HeaderKey::Origin ? file.originNorth
                : key == HeaderKey::Min  ? file.minNorth
                                         : file.maxNorth;
    e = east;
    n = north;
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

void SOSIFileCls::ReleaseTexts()
{
    for (Int32 f = 0; f < files.Count(); ++f) {
        files[f].text.Clear();
        files[f].groups.Clear();
    }
}

void SOSIFileData::Clear()
{
    encoding = 0;
    text.Clear();
    lineCount = 0;
    textEnd = 0;
    originEast = originNorth = minEast = minNorth = maxEast = maxNorth = 0.0;
    unit = 1.0;
    groupUnit = 1.0;
    layout = -1;
    groups.Clear();
    overruledEncoding = 0;
    endsEarly = 0;
    cutLine = 0;
}

SOSIFileCls::SOSIFileCls()
{
    kind = 3;
    SOSIFileCls::Reset();
}

SOSIFileCls::~SOSIFileCls() = default;

void SOSIFileCls::Reset()
{
    BaseFileCls::Reset();
    kind = 3;
    mode = SosiMode_None;
    lineIndex = 0;
    groupEndIndex = 0;
    files.Clear();
    showAll = 0;
    skipHeights = 0;
    groupCurves = 0;
    filterDistance = 0.0;
    lineFilterDistance = 0.1;
    objects.Clear();
    objectTypes.Clear();
    errorLine = 0;
    errorText = 0;
    progress = nullptr;
    cancelled = false;
    shortGroups = badValueGroups = badCoordinateLines = droppedRings = farCoordinateLines = 0;
    splitCoordinateLines = 0;
    objectPartIndex = -1;
    levelCurveCount = 0;
    levelExtent = API_Box3D{};
    altitudeFilter = 0;
    equidistance = firstAltitude = finalAltitude = 0.0;
    constraintPen = 1;
    constraintLineType = 1;
    locatorWorksheets.Clear();
    worksheetFromSettings = 1;
    addToWorksheet = 1;
    ClearGroupState();
}

void SOSIFileCls::ClearResults()
{
    objects.Clear();
    currentTexts.Clear();
    currentReferences.Clear();
    shortGroups = badValueGroups = badCoordinateLines = droppedRings = farCoordinateLines = 0;
    splitCoordinateLines = 0;
    cancelled = false;
}

void SOSIFileCls::ClearGroupState()
{
    currentHeight = 0.0;
    currentRadius = 0.0;
    currentTexts.Clear();
    currentReferences.Clear();
}

API_Coord3D SosiRunBreak()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return API_Coord3D{nan, nan, nan};
}

bool IsSosiRunBreak(const API_Coord3D& point)
{
    return std::isnan(point.x);
}

UInt16 SosiKindOfName(const TQ_String& groupName)
{
    static const struct {
        const char* ending;
        UInt16 kind;
    } kKinds[] = {
        {"PUNKT", SosiKind_Punkt},   {"SVERM", SosiKind_Sverm},     {"LINJE", SosiKind_Linje},
        {"KURVE", SosiKind_Kurve},   {"BUE", SosiKind_Bue},         {"BUEP", SosiKind_BueP},
        {"SIRKEL", SosiKind_Sirkel}, {"SIRKELP", SosiKind_SirkelP}, {"BEZIER", SosiKind_Bezier},
        {"TEKST", SosiKind_Tekst},   {"FLATE", SosiKind_Flate}};
    const Span name{groupName.Units(), groupName.Length()};
    if (name.p == nullptr) return SosiKind_Other;
    for (const auto& entry : kKinds)
        if (Ends(name, entry.ending)) return entry.kind;
    return SosiKind_Other;
}

bool IsSosiTerrainType(const TQ_String& objectType)
{
    const Span s{objectType.Units(), objectType.Length()};
    if (s.p == nullptr) return false;
    // The letter between the two pieces is one of the Norwegian ones, in
    // whatever encoding it arrived; it is not compared.
    const auto pair = [&](const char* head, const char* tail) {
        return s.n > std::strlen(head) + std::strlen(tail) && Begins(s, head) && Ends(s, tail);
    };
    static const char* const kExact[] = {"VegkantFiktiv",
                                         "Vegdekkekant",
                                         "Vegrekkverk",
                                         "TerrenglinjeVeg",
                                         "Forsenkningskurve",
                                         "Kystkontur",
                                         "KystkonturTekniskeAnlegg",
                                         "Forsenkningspunkt",
                                         "Toppunkt",
                                         "Gangveikant",
                                         "GangSykkelvegkant",
                                         "Terrenglinje",
                                         "ElvBekk"};
    if (pair("H", "ydekurve") || pair("Veggr", "pen") || pair("VegkantAvkj", "rsel") ||
        pair("Innsj", "kant"))
        return true;
    for (const char* name : kExact)
        if (Is(s, name)) return true;
    return false;
}

const char* SosiEncodingName(UInt32 encoding)
{
    switch (encoding) {
        case TQ_Enc_Utf8:
            return "UTF-8";
        case TQ_Enc_Latin1:
            return "ISO8859-1";
        case kSosiEncIso8859_10:
            return "ISO8859-10";
        case kSosiEncDosN8:
            return "DOSN8";
        default:
            return "ANSI";
    }
}

UInt32 DecideSosiEncoding(const char* bytes, UInt32 count, UInt32& markLength, UInt32* overruled)
{
    markLength = 0;
    if (overruled != nullptr) *overruled = 0;
    UInt32 marked = 0;
    const UInt32 mark = DetectByteOrderMark(bytes, count, &marked);
    if (mark > 0 && marked != TQ_Enc_Other) {
        markLength = mark;
        return marked;
    }
    const UInt32 declared = DeclaredEncoding(bytes, count);
    if (IsSingleByte(declared) && IsValidUtf8(bytes, count, true)) {
        if (overruled != nullptr) *overruled = declared;
        return TQ_Enc_Utf8;
    }
    if (declared != 0) return declared;
    const UInt32 guessed = GuessEncoding(bytes, count, true, TQ_Enc_Ansi, &markLength);
    return guessed != 0 ? guessed : UInt32(TQ_Enc_Ansi);
}

Int32 ReadSosiFile(SOSIFileCls& import, SOSIFileData& file, SurveyByteSource& source)
{
    file.Clear();
    import.errorLine = 0;
    import.errorText = 0;
    UInt64 size = 0;
    if (GetFileSize(&source, size) != 0 || size > kSosiMaxFileBytes || SeekFile(&source, 0) != 0)
        return TQ_ErrReadingFile;
    // The bytes are read into the far end of the text's own buffer and, in
    // the encodings the reader decodes itself, decoded forward into its start
    // (see DecodeInto): a cold read touches fresh memory for the text only,
    // not for a copy of the file too. The buffer is not cleared first: every
    // byte is read into it.
    const UInt32 count = UInt32(size);
    file.text = TQ_String("");
    if (file.text.IsNull() || !file.text.Reserve(count + 1, false)) {
        file.Clear();
        return TQ_ErrMemory;
    }
    GSUniChar* const buffer = const_cast<GSUniChar*>(file.text.Units());
    char* const bytes = reinterpret_cast<char*>(buffer) + count + 2;
    // In pieces, so that the window moves and a cancel is heard.
    constexpr UInt64 kPiece = UInt64(4) << 20;
    if (import.progress != nullptr) {
        import.progress->NextPhase(TQ_StrGeneral, TQ_GeneralReading, Int32(size));
        import.progress->Set(0);
    }
    for (UInt64 done = 0; done < size;) {
        const UInt64 want = std::min(kPiece, size - done);
        UInt64 read = 0;
        if (ReadFileBytes(&source, bytes + done, want, read) != 0 || read != want) {
            file.Clear();
            return TQ_ErrReadingFile;
        }
        done += read;
        if (import.progress != nullptr) {
            import.progress->Set(Int32(done));
            if (import.progress->Cancelled()) {
                import.cancelled = true;
                file.Clear();
                return TQ_ErrReadingFile;
            }
        }
    }
    import.fileSize = size;
    import.position = size;

    UInt32 markLength = 0;
    UInt32 overruled = 0;
    UInt32 encoding = DecideSosiEncoding(bytes, count, markLength, &overruled);
    const char* const content = bytes + markLength;
    const UInt32 contentCount = count - markLength;
    if (DecodesItself(content, contentCount, encoding)) {
        // Sets the length over the units written in place.
        file.text.AppendChars(buffer, DecodeItself(content, contentCount, encoding, buffer));
    } else {
        // The host's conversion writes a text of its own, from a copy.
        std::unique_ptr<char[]> copy(new (std::nothrow) char[size_t(count) + 1]);
        if (!copy) {
            file.Clear();
            return TQ_ErrMemory;
        }
        std::memcpy(copy.get(), bytes, count);
        if (!DecodeByHost(copy.get() + markLength, contentCount, encoding, file.text)) {
            // Bytes that are not what the header declared: read them as the
            // system's characters rather than refuse the file.
            encoding = TQ_Enc_Ansi;
            if (!DecodeByHost(copy.get(), count, encoding, file.text)) {
                file.Clear();
                return TQ_ErrReadingFile;
            }
        }
    }
    file.encoding = encoding;
    file.overruledEncoding = encoding == TQ_Enc_Utf8 ? overruled : 0;

    // The lines are counted and checked here and found again where they are
    // read: a record for each would take fresh memory for them all.
    const GSUniChar* units = file.text.Units();
    const UInt32 length = file.text.Length();
    Int32 groupLines = 0;
    Int64 lastStart = -1;
    Span lastGroup;
    UInt32 start = 0;
    Int32 physicalLine = 0;
    while (start <= length) {
        const UInt32 end = LineEnd(units, start, length);
        ++physicalLine;
        if (end - start > kSosiMaxLineUnits) {
            file.Clear();
            import.errorLine = physicalLine;
            import.errorText = kSosiRefusalLongLine;
            return TQ_ErrReadingFile;
        }
        UInt32 a = start;
        UInt32 b = end;
        while (a < b && units[a] == ' ') ++a;
        while (b > a && units[b - 1] == ' ') --b;
        if (b - a >= 2) {
            const Span line{units + a, b - a};
            ++file.lineCount;
            lastStart = a;
            if (IsGroupLine(line)) {
                ++groupLines;
                lastGroup = line;
            }
        }
        if (end >= length) break;
        start = end + 1;
        if (units[end] == '\r' && start < length && units[start] == '\n') ++start;
    }
    // A file whose last group is not ".SLUTT" was cut short; a last line
    // without its line end was then cut too (a coordinate pair cut inside
    // its second number reads as a whole pair far off), so it is left out.
    file.textEnd = length;
    if (lastGroup.n == 0 || !Begins(lastGroup, ".SLUTT")) {
        file.endsEarly = 1;
        Int64 lastBreak = Int64(length) - 1;
        while (lastBreak >= 0 && units[lastBreak] != '\n' && units[lastBreak] != '\r') --lastBreak;
        if (lastBreak + 1 < Int64(length) && lastStart > lastBreak) {
            file.cutLine = physicalLine;
            --file.lineCount;
            file.textEnd = UInt32(lastStart);
        }
    }
    if (!file.groups.Reserve(groupLines)) return TQ_ErrMemory;
    return ParseSosiFile(import, file);
}

Int32 ParseSosiFile(SOSIFileCls& import, SOSIFileData& file)
{
    import.lineIndex = 0;
    const Int32 lineCount = file.LineCount();
    // The window hears of every so many lines, each time asked for a cancel.
    constexpr Int32 kProgressLines = 16384;
    Int32 nextProgress = 0;
    if (import.progress != nullptr) {
        import.progress->NextPhase(
            ConcatStrings(
                LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kSosiInterpretation),
                ConcatAnsiString(" ", FormatLong(lineCount)))
                .ToUniString(),
            lineCount);
    }
    LineCursor lines(file, 0, file.textEnd, 0);
    bool headerMet = false;
    bool origin = false, unit = false, min = false, max = false;
    const Int32 count = file.LineCount();
    while (import.lineIndex < count) {
        if (import.progress != nullptr && import.lineIndex >= nextProgress) {
            nextProgress = import.lineIndex + kProgressLines;
            import.progress->Set(import.lineIndex);
            if (import.progress->Cancelled()) {
                import.cancelled = true;
                file.groups.Clear();
                return TQ_ErrReadingFile;
            }
        }
        const Span line = lines.At(import.lineIndex);
        if (!headerMet) {
            Words words;
            SplitWords(line, words);
            if (words.count > 0 && Is(words.w[0], ".HODE")) {
                headerMet = true;
                ++import.lineIndex;
                while (import.lineIndex < count) {
                    const Span headerLine = lines.At(import.lineIndex);
                    if (IsGroupLine(headerLine)) break;
                    // The first value of each key counts; a value that is no
                    // number refuses the file with that key's reason.
                    const struct {
                        bool& met;
                        HeaderKey key;
                        Int32 refusal;
                    } keys[] = {{origin, HeaderKey::Origin, kSosiRefusalOrigin},
                                {unit, HeaderKey::Unit, kSosiRefusalUnit},
                                {min, HeaderKey::Min, kSosiRefusalMin},
                                {max, HeaderKey::Max, kSosiRefusalMax}};
                    for (const auto& k : keys) {
                        if (k.met) continue;
                        const int taken = ParseHeaderKey(file, headerLine, k.key);
                        if (taken > 0) {
                            k.met = true;
                            break;
                        }
                        if (taken < 0) {
                            import.errorLine = PhysicalLine(file, headerLine);
                            import.errorText = k.refusal;
                            file.groups.Clear();
                            return TQ_ErrReadingFile;
                        }
                    }
                    ++import.lineIndex;
                }
                continue;
            }
        }
        if (!ParseGroupStart(import, line)) {
            ++import.lineIndex;
            continue;
        }
        FindObjectType(import, lines);
        if (!import.currentObjectType.IsNull() && import.currentObjectType.Length() > 0) {
            const Int32 at = FindObjectTypeIndex(import.objectTypes, import.currentObjectType);
            if (at < 0) {
                SOSIOType type;
                type.name.CopyFrom(import.currentObjectType);
                type.pen = import.defaultPen;
                type.lineType = import.defaultLineType;
                type.terrainType = IsSosiTerrainType(type.name) ? 1 : 0;
                if (!import.objectTypes.Insert(type, ~at)) return TQ_ErrMemory;
            }
        }
        const UInt32 textStart = lines.Offset(line);
        if (file.groups.Count() > 0) {
            SOSIPrim& previous = file.groups[file.groups.Count() - 1];
            previous.lastLine = import.lineIndex - 1;
            previous.textEnd = textStart;
        }
        SOSIPrim group;
        group.name.CopyFrom(import.currentGroupName);
        group.serial.CopyFrom(import.currentSerial);
        group.kind = import.currentKind;
        group.objectType.CopyFrom(import.currentObjectType);
        group.firstLine = import.lineIndex;
        group.lastLine = -1;
        group.textStart = textStart;
        if (!file.groups.Insert(group, -1)) return TQ_ErrMemory;
        ++import.lineIndex;
    }
    // What a line that is no group leaves; cleared once rather than per line.
    if (count == 0 || !IsGroupLine(lines.At(count - 1))) {
        import.currentGroupName = TQ_String("");
        import.currentSerial = TQ_String("");
        import.currentKind = SosiKind_Other;
    }
    // The last group runs to the end of the file.
    if (file.groups.Count() > 0) {
        SOSIPrim& last = file.groups[file.groups.Count() - 1];
        last.lastLine = count - 1;
        last.textEnd = file.textEnd;
    }
    if (import.progress != nullptr) import.progress->Set(lineCount);
    return 0;
}

void RestoreSosiObjectTypeSettings(const TQ_List<SOSIOType>& memory, TQ_List<SOSIOType>& rows)
{
    for (Int32 m = 0; m < memory.Count(); ++m)
        for (Int32 r = 0; r < rows.Count(); ++r)
            if (rows[r].name.Compare(memory[m].name) == 0) {
                rows[r] = memory[m];
                break;
            }
}

bool StoreSosiObjectTypeSettings(const SOSIFileCls& import, TQ_List<SOSIOType>& memory)
{
    const bool onlyTerrain = import.mode == SosiMode_Terrain && import.showAll == 0;
    Int32 added = 0;
    for (Int32 t = 0; t < import.objectTypes.Count(); ++t)
        if (!(onlyTerrain && import.objectTypes[t].terrainType == 0)) ++added;
    if (!memory.Reserve(memory.Count() + added)) return false;
    for (Int32 t = 0; t < import.objectTypes.Count(); ++t) {
        const SOSIOType& type = import.objectTypes[t];
        if (onlyTerrain && type.terrainType == 0) continue;
        Int32 found = -1;
        for (Int32 m = 0; m < memory.Count() && found < 0; ++m)
            if (memory[m].name.Compare(type.name) == 0) found = m;
        if (found >= 0)
            memory[found] = type;
        else if (!memory.Insert(type, -1))
            return false;
    }
    return true;
}
