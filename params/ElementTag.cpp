/*
 * Converts element tags between their members and a fixed-size block of host user data. Writing
 * runs from FillBlock, which fills a zeroed block, to StoreBlock, which hands it to the host.
 * Reading runs from FetchBlock through CurrentBlock, which checks version and size, to
 * FillMembers; ReadLegacy picks apart the older layout itself. The kind number decides which
 * fields take part, so the kind lists in FillBlock and FillMembers have to agree. A fetched handle
 * is released by the method that fetched it, after its last look into the block.
 */
#include "params/ElementTag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <system_error>

#include "APIOperations.h"
#include "foundation/LibPartLookup.h"

namespace {

constexpr UInt32 kBlockSize = sizeof(ElementTagRecord);

// Older projects put the value text at 2 and their one text at 28.
constexpr UInt32 kLegacyValueOffset = 2;
// The value field ends where the text begins: 2 + 26 = 28.
constexpr UInt32 kLegacyValueWidth = 26;
constexpr UInt32 kLegacyTextOffset = 28;

// The kind characters by kind number; 0 for unassigned numbers.
constexpr char kKindChars[25] = {0,   '1', '2', '3', '5', '4', 'C', 'D', '6', '7', '8', 'B', '9',
                                 'E', 'F', 'G', 'H', 0,   'I', 'M', 'N', 'O', 'P', 'R', 'S'};

// The enum can hold any Int32, so the range is checked before the table is indexed. The characters
// do not follow the numbers: kind 4 gives '5' and kind 5 gives '4'. Changing an entry would make
// stored tags of that kind unrecognisable.
char KindChar(TagKind kind)
{
    const Int32 number = static_cast<Int32>(kind);
    return number >= 1 && number <= 24 ? kKindChars[number] : 0;
}

// Differs from a KindChar test at 17, which is in range here but has no character.
bool InRange(TagKind kind)
{
    const Int32 number = static_cast<Int32>(kind);
    return number >= 1 && number <= 24;
}

bool IsAnyOf(TagKind kind, std::initializer_list<Int32> numbers)
{
    for (Int32 number : numbers)
        if (static_cast<Int32>(kind) == number) return true;
    return false;
}

// Writes the text as ANSI into a zero-filled field, cut to leave room for the
// terminator. False when the text cannot be converted.
template <size_t Width>
bool PutText(char (&field)[Width], const TQ_String& text, size_t limit = Width - 1)
{
    // No text leaves the zero-filled field as it is.
    if (text.Length() == 0) return true;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return false;
    // The byte count is taken to include the terminator, which is left off here because the
    // zero-filled field already supplies it.
    size_t count = bytes.count > 0 ? bytes.count - 1 : 0;
    if (count > limit) count = limit;
    std::memcpy(field, bytes.bytes, count);
    // The converted bytes are a separate allocation that has to be given back here.
    GS_MemoryManager_Free(bytes.bytes);
    return true;
}

// The number as FormatDoubleWidth(number, 0, 0) gives it: plain ASCII, so
// its ANSI bytes are its characters.
template <size_t Width>
bool PutDouble(char (&field)[Width], double number)
{
    char text[32];
    // Six significant digits are kept, so 1234.5678 is stored as 1234.57.
    const auto written =
        std::to_chars(text, text + sizeof text, number, std::chars_format::general, 6);
    if (written.ec != std::errc()) return false;
    // to_chars writes no terminator. Copying at most Width - 1 characters keeps the field's last
    // zero in place as one.
    std::memcpy(field, text, std::min(size_t(written.ptr - text), Width - 1));
    return true;
}

// The text of count ANSI bytes (count 0: the empty text).
bool AssignBytes(TQ_String& out, const char* bytes, size_t count)
{
    if (count == 0) return out.AssignAnsi("");
    return out.AssignEncoded(bytes, UInt32(count), TQ_Enc_Ansi);
}

// Length of the text in a field of the given width; false when the field
// holds no terminator.
bool TextLengthIn(const char* field, size_t width, size_t* length)
{
    // The search stops at the field's width, so a damaged field is not read past its end. A width
    // of 0, which ReadLegacy passes for a block that is too short, finds nothing and fails.
    const void* end = std::memchr(field, 0, width);
    if (end == nullptr) return false;
    *length = size_t(static_cast<const char*>(end) - field);
    return true;
}

bool GetText(const char* field, size_t width, TQ_String& out)
{
    size_t length = 0;
    return TextLengthIn(field, width, &length) && AssignBytes(out, field, length);
}

template <size_t Width>
bool GetText(const char (&field)[Width], TQ_String& out)
{
    return GetText(field, Width, out);
}

// An empty field reads as 0. A text without a digit or one that gives no
// finite number is a damaged tag.
bool GetDouble(const char* field, size_t width, double& out)
{
    size_t length = 0;
    if (!TextLengthIn(field, width, &length)) return false;
    if (length == 0) {
        out = 0.0;
        return true;
    }
    // Turns away texts such as "nan" or "inf" before they are converted.
    if (std::none_of(field, field + length, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The conversion gets no length, so it relies on the terminator that TextLengthIn has just
    // found inside the field.
    const double number = TextToDouble(field);
    // TQ_NoDouble is refused together with infinities and NaN; out keeps its old value on failure.
    if (!std::isfinite(number) || number == TQ_NoDouble) return false;
    out = number;
    return true;
}

template <size_t Width>
bool GetDouble(const char (&field)[Width], double& out)
{
    return GetDouble(field, Width, out);
}

// The block of a current tag, or null when the record holds none.
const ElementTagRecord* CurrentBlock(const API_ElementUserData& record)
{
    // A handle is a pointer to a pointer, so both levels are checked before the block is reached.
    if (record.dataHdl == nullptr || *record.dataHdl == nullptr) return nullptr;
    if (record.dataVersion != ElementTagVersion) return nullptr;
    // A larger block is accepted. A smaller one is refused because the cast below would let fields
    // be read beyond its end.
    if (BMGetHandleSize(record.dataHdl) < GSSize(kBlockSize)) return nullptr;
    return reinterpret_cast<const ElementTagRecord*>(*record.dataHdl);
}

bool CurrentWindowIs3D()
{
    API_WindowInfo info{};
    // A failed query counts as not being in 3D, so the callers then leave the current database
    // alone.
    return HostDatabase(APIDb_GetWindow, &info) == NoError && info.typeID == APIWind_3DModel;
}

// Does not release the block: TagWriter keeps it for its next tag, and Rewrite kills its own after
// the call.
bool StoreBlock(const API_Element& element, GSHandle block)
{
    API_ElementUserData record{};
    record.dataVersion = ElementTagVersion;
    record.platformSign = API_PlatformSignWindows;
    record.flags = 0;
    record.dataHdl = block;
    return HostSetElementUserData(&element.header, &record) == NoError;
}

// Pointers obtained from CurrentBlock lead into this handle and must not be used after this call.
void ReleaseBlock(API_ElementUserData& record)
{
    if (record.dataHdl != nullptr) BMKillHandle(&record.dataHdl);
}

}  // namespace

ElementTag::ElementTag()
{
    Clear();
}

void ElementTag::Clear()
{
    for (TQ_String* text :
         {&name, &comment, &meshRef, &contourSourceRef, &paintSourceRef, &resultRef, &fillRef,
          &cutRef, &terrainRef, &ownerRef, &extraRef, &curbRef, &ditchOwnerRef})
        text->AssignAnsi("");
    number = 0;
    value = 0.0;
    // Parse, ReadFields and ReadLegacy start with Clear, so a caller that wants name and number
    // joined has to set this flag after reading.
    joinNumber = false;
    meshGuid = APINULLGuid;
    meshStamp = 0;
    meshNumber1 = meshNumber2 = meshNumber3 = 0.0;
}

// The block must arrive zeroed, because the Put functions write neither terminators nor empty
// texts. A false result can leave it partly filled, and it must then not be stored.
bool ElementTag::FillBlock(TagKind kind, ElementTagRecord& block) const
{
    const char kindChar = KindChar(kind);
    // An unassigned kind counts as success and leaves the block all zeros.
    if (kindChar == 0) return true;
    block.kind = kindChar;
    bool ok = true;
    switch (static_cast<Int32>(kind)) {
        case 1: {
            ok = PutDouble(block.value, value) && PutText(block.comment, comment);
            if (!joinNumber) {
                ok = ok && PutText(block.name, name);
            } else {
                // 20 characters of name and 5 of the number make 25, which fills the 26-byte field
                // up to its terminator. Name "P" with number 12 is stored as "P12".
                const TQ_String head = name.IsNull() ? TQ_String("") : name.Mid(0, 20);
                const TQ_String digits = FormatLong(number).Mid(0, 5);
                const TQ_String joined = ConcatStrings(head, digits);
                ok = ok && !joined.IsNull() && PutText(block.name, joined);
            }
            break;
        }
        case 4: {
            // The GUID text, '_' and the last three digits of the stamp. The
            // text is cut so that all of it stays inside the field.
            const TQ_String guidText = GuidToTQString(meshGuid);
            // Five bytes stay free for '_', three digits and the terminator. Even a text cut at 45
            // characters puts '_' at index 45 and the digits at 46 to 48, leaving index 49 zero.
            ok = PutText(block.meshRef, guidText, sizeof block.meshRef - 5);
            const size_t length = std::strlen(block.meshRef);
            const TQ_String stamp = FormatLong(static_cast<Int32>(static_cast<UInt32>(meshStamp)));
            if (stamp.IsNull()) return false;
            const Int32 digits = Int32(stamp.Length());
            block.meshRef[length] = '_';
            for (Int32 i = 0; i < 3; ++i) {
                // For the stamp text "1234567" digits is 7, so positions 4, 5 and 6 give "567".
                const Int32 position = digits - 3 + i;
                block.meshRef[length + 1 + i] = position >= 0 ? stamp.GetAnsiChar(position) : 0;
            }
            ok = ok && PutDouble(block.meshNumber1, meshNumber1) &&
                 PutDouble(block.meshNumber2, meshNumber2) &&
                 PutDouble(block.meshNumber3, meshNumber3);
            break;
        }
        default:
            break;
    }
    // Kinds 2, 3, 13, 14 and 18 appear in none of these lists and store their kind character
    // alone. A kind added to a list here needs the same entry in FillMembers, or its field is
    // written but not read back.
    if (IsAnyOf(kind, {5})) ok = ok && PutText(block.contourSourceRef, contourSourceRef);
    if (IsAnyOf(kind, {8})) ok = ok && PutText(block.paintSourceRef, paintSourceRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21, 22})) ok = ok && PutText(block.resultRef, resultRef);
    // Kind 23 is missing from the list above because it puts a different member into the same
    // field.
    if (IsAnyOf(kind, {23})) ok = ok && PutText(block.resultRef, curbRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21})) ok = ok && PutText(block.fillRef, fillRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21, 22})) ok = ok && PutText(block.cutRef, cutRef);
    if (IsAnyOf(kind, {5, 6, 7, 8, 9, 10, 11, 12, 15, 19, 20, 21, 22, 23, 24}))
        ok = ok && PutText(block.terrainRef, terrainRef);
    if (IsAnyOf(kind, {6, 16})) ok = ok && PutText(block.ownerRef, ownerRef);
    if (IsAnyOf(kind, {22})) ok = ok && PutText(block.ownerRef, ditchOwnerRef);
    if (IsAnyOf(kind, {21})) ok = ok && PutText(block.extraRef, extraRef);
    return ok;
}

// Does not compare the kind character; Parse and Is do that first, while ReadFields leaves it out
// on purpose. When a field fails, earlier members may already be filled, so the filling callers
// clear the tag afterwards.
bool ElementTag::FillMembers(TagKind kind, const ElementTagRecord& block, bool splitNumber,
                             bool fill)
{
    // Without fill, only whether every field of the kind reads.
    const auto readText = [fill](const auto& field, TQ_String& out) {
        // The generic parameter keeps the array type, so sizeof gives the field's width and not
        // the size of a pointer.
        size_t length = 0;
        return TextLengthIn(field, sizeof field, &length) &&
               (!fill || AssignBytes(out, field, length));
    };
    const auto readNumber = [fill](const auto& field, double& out) {
        // Reads into a local first, so a check without fill leaves the member alone.
        double read = 0.0;
        if (!GetDouble(field, read)) return false;
        if (fill) out = read;
        return true;
    };
    bool ok = true;
    switch (static_cast<Int32>(kind)) {
        case 1: {
            ok = readNumber(block.value, value) && readText(block.comment, comment);
            size_t length = 0;
            if (!ok || !TextLengthIn(block.name, sizeof block.name, &length)) return false;
            // The name needs no more than a terminator to count as readable, so the check ends
            // here before number or name is touched.
            if (!fill) return true;
            size_t start = length;
            // Splits "P12" into name "P" and number 12. A name without trailing digits stays whole
            // and gives 0, and "12" gives an empty name.
            if (splitNumber) {
                while (start > 0 && block.name[start - 1] >= '0' && block.name[start - 1] <= '9')
                    --start;
                // A run too long for 32 bits stops at the largest number.
                Int64 accumulated = 0;
                // The sum is at most INT32_MAX before each step, so ten times it plus a digit fits
                // in 64 bits. "P9999999999" ends as 2147483647.
                for (size_t i = start; i < length; ++i) {
                    accumulated = accumulated * 10 + (block.name[i] - '0');
                    if (accumulated > INT32_MAX) {
                        accumulated = INT32_MAX;
                        break;
                    }
                }
                number = static_cast<Int32>(accumulated);
            }
            ok = AssignBytes(name, block.name, start);
            break;
        }
        case 4:
            // The stored text goes into meshRef with its '_' and stamp suffix; meshGuid and
            // meshStamp are not recovered from it.
            ok = readText(block.meshRef, meshRef) && readNumber(block.meshNumber1, meshNumber1) &&
                 readNumber(block.meshNumber2, meshNumber2) &&
                 readNumber(block.meshNumber3, meshNumber3);
            break;
        default:
            break;
    }
    if (IsAnyOf(kind, {5})) ok = ok && readText(block.contourSourceRef, contourSourceRef);
    if (IsAnyOf(kind, {8})) ok = ok && readText(block.paintSourceRef, paintSourceRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21, 22})) ok = ok && readText(block.resultRef, resultRef);
    if (IsAnyOf(kind, {23})) ok = ok && readText(block.resultRef, curbRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21})) ok = ok && readText(block.fillRef, fillRef);
    if (IsAnyOf(kind, {6, 7, 11, 19, 21, 22})) ok = ok && readText(block.cutRef, cutRef);
    if (IsAnyOf(kind, {5, 6, 7, 8, 9, 10, 11, 12, 15, 19, 20, 21, 22, 23, 24}))
        ok = ok && readText(block.terrainRef, terrainRef);
    if (IsAnyOf(kind, {6, 16, 22})) ok = ok && readText(block.ownerRef, ownerRef);
    // Kind 22 writes its owner from ditchOwnerRef: read it back there as
    // well, so that a tag read and written again keeps its owner.
    if (IsAnyOf(kind, {22})) ok = ok && readText(block.ownerRef, ditchOwnerRef);
    if (IsAnyOf(kind, {21})) ok = ok && readText(block.extraRef, extraRef);
    return ok;
}

// The temporary writer allocates and frees a block for this one call; a caller with many tags
// should keep a TagWriter.
bool ElementTag::Write(TagKind kind, const API_Element& element)
{
    return TagWriter().Write(*this, kind, element);
}

TagWriter::~TagWriter()
{
    if (block != nullptr) BMKillHandle(&block);
}

bool TagWriter::Write(const ElementTag& tag, TagKind kind, const API_Element& element)
{
    // Asked before the switch below, since the answer also decides whether to switch back.
    // KnowNo3DWindow skips the host query altogether.
    const bool was3D = !no3DWindow && CurrentWindowIs3D();
    // A reused block still holds the previous tag, so it is zeroed again; otherwise old references
    // would show up in fields the new kind does not write.
    if (block == nullptr)
        block = BMAllocateHandle(kBlockSize, ALLOCATE_CLEAR, 0);
    else
        std::memset(*block, 0, kBlockSize);
    if (block == nullptr) return false;
    if (was3D && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    // The host keeps a copy; the block stays ours.
    const bool stored = tag.FillBlock(kind, *reinterpret_cast<ElementTagRecord*>(*block)) &&
                        StoreBlock(element, block);
    // Runs whether or not the tag was stored, so a failed write also returns to the 3D window.
    if (was3D) MakeDatabaseCurrent(APIWind_3DModel);
    return stored;
}

bool ElementTag::Rewrite(TagKind kind, const API_Element& element)
{
    // The old tag is gone from here on, so a failure further down leaves the element without one.
    if (HostClearElementUserData(&element.header) != NoError) return false;
    const Int32 number = static_cast<Int32>(kind);
    // Kinds 1 and 4 bypass FillBlock, which could join the number to the name again and would
    // build the mesh reference from meshGuid and meshStamp, which a read does not fill.
    if (number != 1 && number != 4) return Write(kind, element);

    GSHandle handle = BMAllocateHandle(kBlockSize, ALLOCATE_CLEAR, 0);
    if (handle == nullptr) return false;
    ElementTagRecord& block = *reinterpret_cast<ElementTagRecord*>(*handle);
    bool ok;
    if (number == 1) {
        block.kind = KindChar(kind);
        ok = PutDouble(block.value, value) && PutText(block.name, name) &&
             PutText(block.comment, comment);
    } else {
        block.kind = KindChar(kind);
        ok = PutText(block.meshRef, meshRef) && PutDouble(block.meshNumber1, meshNumber1) &&
             PutDouble(block.meshNumber2, meshNumber2) && PutDouble(block.meshNumber3, meshNumber3);
    }
    const bool stored = ok && StoreBlock(element, handle);
    // The handle is released on success and failure alike, as StoreBlock leaves it with the
    // caller.
    BMKillHandle(&handle);
    return stored;
}

bool ElementTag::Parse(TagKind kind, const API_ElementUserData& record)
{
    Clear();
    // Without this test an unassigned kind, whose character is 0, would match a block of zeros.
    if (KindChar(kind) == 0) return false;
    const ElementTagRecord* block = CurrentBlock(record);
    if (block == nullptr || block->kind != KindChar(kind)) return false;
    // The number is not split off here: a stored "P12" reads as name "P12" with number 0.
    if (FillMembers(kind, *block, false)) return true;
    // Removes members filled before the field that failed.
    Clear();
    return false;
}

// Makes the same checks as Parse, but with fill off, so damaged fields are still detected.
bool ElementTag::Is(TagKind kind, const API_ElementUserData& record)
{
    if (KindChar(kind) == 0) return false;
    const ElementTagRecord* block = CurrentBlock(record);
    return block != nullptr && block->kind == KindChar(kind) &&
           FillMembers(kind, *block, false, false);
}

// On success the record may hold a handle that the caller has to pass to ReleaseBlock.
bool ElementTag::FetchBlock(const API_Element& element, bool onFloorPlan,
                            API_ElementUserData* record)
{
    const bool switchDatabase = onFloorPlan && CurrentWindowIs3D();
    if (switchDatabase && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    const GSErrCode err = HostGetElementUserData(&element.header, record);
    // Switches back before the error is looked at, so a failed fetch does not leave the floor plan
    // current.
    if (switchDatabase) MakeDatabaseCurrent(APIWind_3DModel);
    return err == NoError;
}

bool ElementTag::Read(TagKind kind, const API_Element& element)
{
    API_ElementUserData record{};
    if (!FetchBlock(element, false, &record)) {
        Clear();
        return false;
    }
    // Parse clears the members first.
    const bool parsed = Parse(kind, record);
    ReleaseBlock(record);
    return parsed;
}

bool ElementTag::ReadHeight(const API_Element& element, double* height)
{
    API_ElementUserData record{};
    if (!FetchBlock(element, false, &record)) {
        Clear();
        return false;
    }
    const ElementTagRecord* block = CurrentBlock(record);
    bool parsed = false;
    // The short way is for a current point tag with empty name and comment. Everything else, wrong
    // kinds included, goes through Parse, which does change the members. The height is written
    // only on success.
    if (block != nullptr && block->kind == KindChar(TagKind::TerrainPoint) && block->name[0] == 0 &&
        block->comment[0] == 0) {
        // Empty texts always read: the height decides, as in FillMembers.
        parsed = GetDouble(block->value, *height);
    } else {
        parsed = Parse(TagKind::TerrainPoint, record);
        if (parsed) *height = value;
    }
    ReleaseBlock(record);
    return parsed;
}

bool ElementTag::ReadFields(TagKind kind, const API_Element& element, bool onFloorPlan)
{
    Clear();
    API_ElementUserData record{};
    if (!FetchBlock(element, onFloorPlan, &record)) return false;
    bool ok = true;
    // A kind outside 1 to 24 has no fields, so a successful fetch is enough and the tag stays
    // empty. Kind 17 still needs a current block.
    if (InRange(kind)) {
        const ElementTagRecord* block = CurrentBlock(record);
        ok = block != nullptr && FillMembers(kind, *block, true);
        if (!ok) Clear();
    }
    ReleaseBlock(record);
    return ok;
}

bool ElementTag::ReadLegacy(TagKind kind, const API_Element& element)
{
    Clear();
    API_ElementUserData record{};
    if (!FetchBlock(element, false, &record)) return false;
    const Int32 number = static_cast<Int32>(kind);
    // Older tags may differ in version and size: every read stays inside the
    // block as it is.
    const GSSize size = record.dataHdl != nullptr ? BMGetHandleSize(record.dataHdl) : 0;
    const char* bytes = size > 0 ? *record.dataHdl : nullptr;
    // The null test comes first because bytes[0] is read last. Kinds 16, 17 and 23 are refused in
    // this layout.
    bool ok = bytes != nullptr && InRange(kind) && number != 16 && number != 17 && number != 23 &&
              bytes[0] == KindChar(kind);
    // The other accepted kinds are confirmed by their character alone and leave the members empty.
    const bool needsText = number == 1 || number == 4 || number == 5 || number == 8;
    if (ok && needsText) {
        const char* text = bytes + kLegacyTextOffset;
        // The text may run to the end of the block: 100 bytes give a width of 72. With 28 bytes or
        // fewer the width is 0 and the read fails.
        const size_t textWidth =
            size > GSSize(kLegacyTextOffset) ? size_t(size) - kLegacyTextOffset : 0;
        switch (number) {
            case 1: {
                const size_t valueWidth =
                    size > GSSize(kLegacyValueOffset)
                        ? std::min<size_t>(kLegacyValueWidth, size_t(size) - kLegacyValueOffset)
                        : 0;
                ok = GetDouble(bytes + kLegacyValueOffset, valueWidth, value) &&
                     GetText(text, textWidth, name);
                break;
            }
            case 4:
                ok = GetText(text, textWidth, meshRef);
                break;
            case 5:
                ok = GetText(text, textWidth, contourSourceRef);
                break;
            case 8:
                ok = GetText(text, textWidth, paintSourceRef);
                break;
            default:
                break;
        }
    }
    ReleaseBlock(record);
    // Kind 1 may have set value before its name failed, so the tag is emptied again.
    if (!ok) Clear();
    return ok;
}

TQ_String GuidToTQString(const API_Guid& guid)
{
    // One byte more than the text length, for the terminator.
    char text[GS::Guid::TextLength + 1];
    TQ_String result;
    if (GS::Guid(guid).ConvertToString(text, sizeof text) == NoError)
        result.AssignAnsi(text);
    else
        result.AssignAnsi("");
    return result;
}

API_Guid GuidFromTQString(const TQ_String& text)
{
    if (text.IsNull() || text.Length() == 0) return APINULLGuid;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return APINULLGuid;
    GS::Guid guid;
    const GSErrCode err = guid.ConvertFromString(bytes.bytes);
    // Freed before the result is examined, so a malformed text does not leak the bytes.
    GS_MemoryManager_Free(bytes.bytes);
    return err == NoError ? guid.ToAPIGuid() : APINULLGuid;
}
