#include "terrain/TerrainResultObject.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "APIAddon.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"

namespace {

constexpr UInt32 kScript2D = HostRequestCode("2DSC");
constexpr UInt32 kScript3D = HostRequestCode("3DSC");

bool IsNameChar(GSUniChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// The temporary part's index; -1 when the host has none.
Int32 TempPartIndex()
{
    API_LibPart record;
    if (!FindLibPartByName(TQ_String(kTempPartName), APILib_ObjectID, &record)) return -1;
    delete record.location;
    return record.index;
}

TQ_String Joined(const char* head, double value)
{
    TQ_String line(head);
    line.Append(ScriptNumberText(value));
    return line;
}

}  // namespace

void MakeGeneratedPartName(const BaseCls& object, TQ_String& name)
{
    TQ_String reference(object.terrainTag.meshRef);
    if (reference.IsNull()) reference.AssignAnsi("");
    const Int32 cut = reference.FindLastChar('_') >= 0 ? reference.Find(TQ_String("_")) : -1;
    std::u16string kept;
    for (UInt32 i = 0; i < reference.Length(); ++i) {
        if (Int32(i) == cut) continue;
        const GSUniChar c = reference.Units()[i];
        if (kept.size() < 43) kept.push_back(IsNameChar(c) ? c : u'_');
    }
    std::u16string text = u"CL";
    text.append(43 - kept.size(), u'0');
    text += kept;
    name = TQ_String(GS::UniString(text.data(), text.size()));
}

TQ_String ScriptNumberText(double value)
{
    if (!std::isfinite(value)) value = 0.0;
    if (value == 0.0) value = 0.0;  // no "-0"
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed);
    *result.ptr = 0;
    return TQ_String(text);
}

void SplitLines(const TQ_String& text, TQ_List<TQ_String>& lines)
{
    lines.Clear();
    const GSUniChar* units = text.Units();
    const UInt32 length = text.Length();
    UInt32 start = 0;
    for (UInt32 i = 0; i <= length; ++i) {
        if (i < length && units[i] != u'\r' && units[i] != u'\n') continue;
        if (i == length && start == length) break;
        lines.Insert(text.Mid(start, i - start), -1);
        if (i < length && units[i] == u'\r' && i + 1 < length && units[i + 1] == u'\n') ++i;
        start = i + 1;
    }
}

void RewriteScriptLines(TQ_List<TQ_String>& lines, const API_Box3D& box, const TQ_String& name)
{
    const TQ_String temp("tmpCL.gsm");
    for (Int32 i = 0; i < lines.Count(); ++i) {
        const Int32 at = lines[i].Find(temp);
        if (at < 0) continue;
        TQ_String line = lines[i].Mid(0, UInt32(at));
        line.Append(name);
        line.AppendAnsi(".gsm");
        line.Append(lines[i].MidToEnd(UInt32(at) + temp.Length()));
        lines[i] = line;
        break;
    }
    TQ_List<TQ_String> kept;
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (lines[i].FindNoCase(TQ_String("ADDZ")) < 0) kept.Insert(lines[i], -1);
    lines = kept;

    const double w = std::fabs(box.xMax - box.xMin);
    const double d = std::fabs(box.yMax - box.yMin);
    const struct {
        const char* kind;
        TQ_String line;
    } replacements[] = {
        {"MULX", Joined("MULX A/", w)},       {"MULY", Joined("MULY B/", d)},
        {"ADDX", Joined("ADDX ", -box.xMin)}, {"ADDY", Joined("ADDY ", -box.yMin)},
        {"BINARY", TQ_String("BINARY 0,1")},
    };
    for (const auto& replacement : replacements)
        for (Int32 i = 0; i < lines.Count(); ++i)
            if (lines[i].FindNoCase(TQ_String(replacement.kind)) >= 0) {
                lines[i] = replacement.line;
                break;
            }
}

bool WriteObject2DScript(const BaseCls&)
{
    const Int32 index = TempPartIndex();
    if (index == -1) return false;
    TQ_List<TQ_String> lines;
    lines.Insert(TQ_String("PROJECT2 3, 270, 2\r\n"), -1);
    return UpdateLibPartTextSection(index, kScript2D, lines, 0);
}

bool RewriteObject3DScript(const BaseCls& object, const TQ_String& name)
{
    const Int32 index = TempPartIndex();
    if (index == -1) return false;
    TQ_LibPartSection section;
    if (!GetLibPartSection(index, kScript3D, section)) return false;
    TQ_String text(section.text);
    if (text.IsNull() && section.data != nullptr)
        text = TQ_String(*section.data, UInt32(BMGetHandleSize(section.data)), TQ_Enc_Ansi);
    if (text.IsNull()) text.AssignAnsi("");
    TQ_List<TQ_String> lines;
    SplitLines(text, lines);
    RewriteScriptLines(lines, object.terrainBox, name);
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (!lines[i].AppendAnsi("\r\n")) return false;
    return UpdateLibPartTextSection(index, kScript3D, lines, section.header.subIdent);
}

bool CreateGeneratedPart(const BaseCls& object, const TQ_String& name)
{
    const Int32 index = TempPartIndex();
    if (index == -1) return false;
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = index;
    TQ_String folder;
    if (HostGetLibPart(&record) == NoError && record.location != nullptr) {
        LocationToPath(&folder, *record.location);
        CutPathToFolder(&folder);
    }
    delete record.location;
    const double w = std::fabs(object.terrainBox.xMax - object.terrainBox.xMin);
    const double d = std::fabs(object.terrainBox.yMax - object.terrainBox.yMin);
    TQ_List<TQ_LibPartSection> sections;
    if (!LoadLibPartSections(index, sections)) return false;
    TQ_NewLibPart part;
    part.name = name;
    part.a = &w;
    part.b = &d;
    return CreateLibPartFile(index, folder, sections, part);
}
