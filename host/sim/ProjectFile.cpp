/*
 * Turns a whole ProjectContents into one string of bytes and back again. ProjectFileBytes passes a
 * single Writer through the Write functions, which append to its string, and closes with a
 * checksum of what was appended. ReadProjectFile runs a Reader over the same bytes, its position
 * moving forward field by field. Nothing in the data names a field or gives an offset, so a Read
 * function must take the fields in exactly the order and width in which its Write partner put
 * them. The result is built up in a local ProjectContents and handed to the caller after the last
 * check has passed.
 */
#include "ProjectFile.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace sim {

namespace {

constexpr char kMark[] = "LVPROJECT\n";
// Leaves out the literal's closing zero: nine letters and the line feed make 10 bytes in the file.
constexpr size_t kMarkSize = sizeof kMark - 1;

// Appends values back to back, with no alignment between them, which is why Reader copies them out
// with memcpy instead of casting a pointer.
class Writer {
public:
    template <typename T>
    void Put(const T& value)
    {
        // Put writes the memory of T as it lies. A std::string or std::vector would go out as
        // pointers instead of contents, and this stops such a call at compile time; those go
        // through Text, Bytes or Chars.
        static_assert(std::is_trivially_copyable_v<T>);
        const char* raw = reinterpret_cast<const char*>(&value);
        bytes.append(raw, sizeof(T));
    }
    // Widened to 64 bits, so a count takes 8 bytes in the file whatever the size of size_t.
    void Count(size_t count) { Put(UInt64(count)); }
    void Bytes(const void* data, size_t size)
    {
        Count(size);
        bytes.append(static_cast<const char*>(data), size);
    }
    void Text(const std::string& text) { Bytes(text.data(), text.size()); }
    void Text(const std::u16string& text)
    {
        // The count is in UTF-16 units, not bytes: a text of 3 units writes the number 3 and then
        // 6 bytes. Reader::Text multiplies in the same way.
        Count(text.size());
        bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    }
    void Chars(const std::vector<char>& data) { Bytes(data.data(), data.size()); }

    std::string bytes;
};

// Reads what Writer wrote; every read checks what is left first, so a count
// never makes room for more than the file can hold.
class Reader {
public:
    // Keeps a view and no copy, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : bytes(bytes) {}

    template <typename T>
    bool Get(T* value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // On a short read neither the value nor the position changes, so a caller's variable keeps
        // what it was set to before the call.
        if (Left() < sizeof(T)) return false;
        std::memcpy(value, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
    // A count of items of at least itemSize bytes each.
    bool Count(size_t itemSize, size_t* count)
    {
        UInt64 value = 0;
        // Dividing what is left, instead of multiplying the count, cannot overflow: with 100 bytes
        // left and items of 8, a count of 12 passes and 13 fails. A passing count also fits
        // size_t. The item size must not be zero, and a caller gives the least an item can take,
        // or a valid file of small items would be refused.
        if (!Get(&value) || value > Left() / itemSize) return false;
        *count = size_t(value);
        return true;
    }
    bool Text(std::string* text)
    {
        size_t size = 0;
        // Passing Count with an item size of 1 proves that size bytes are there, so the copy below
        // needs no check of its own.
        if (!Count(1, &size)) return false;
        text->assign(bytes.data() + pos, size);
        pos += size;
        return true;
    }
    bool Text(std::u16string* text)
    {
        size_t size = 0;
        if (!Count(sizeof(char16_t), &size)) return false;
        text->resize(size);
        if (size > 0) std::memcpy(text->data(), bytes.data() + pos, size * sizeof(char16_t));
        pos += size * sizeof(char16_t);
        return true;
    }
    bool Chars(std::vector<char>* data)
    {
        size_t size = 0;
        if (!Count(1, &size)) return false;
        data->assign(bytes.data() + pos, bytes.data() + pos + size);
        pos += size;
        return true;
    }
    bool Flag(bool* flag)
    {
        UInt8 value = 0;
        // A byte other than 0 or 1 is refused, as Writer's callers put no other value for a flag.
        if (!Get(&value) || value > 1) return false;
        *flag = value == 1;
        return true;
    }
    // Cannot wrap around: pos moves forward by amounts that were first compared with what is left.
    size_t Left() const { return bytes.size() - pos; }

private:
    std::string_view bytes;
    size_t pos = 0;
};

// The fields go out whatever the parameter's type, so ReadParam needs no case for each type. The
// two lists carry their own counts, which are not derived from rows and columns.
void WriteParam(Writer& out, const PartParam& param)
{
    out.Text(param.name);
    out.Put(param.type);
    out.Put(param.rows);
    out.Put(param.columns);
    out.Put(param.number);
    out.Text(param.text);
    out.Count(param.numbers.size());
    for (double number : param.numbers) out.Put(number);
    out.Count(param.texts.size());
    for (const std::u16string& text : param.texts) out.Text(text);
    out.Text(param.description);
    out.Put(param.flags);
}

// On false the parameter may be half filled; that does no harm because ReadProjectFile then drops
// everything it has read.
bool ReadParam(Reader& in, PartParam* param)
{
    size_t numbers = 0, texts = 0;
    if (!in.Text(&param->name) || !in.Get(&param->type) || !in.Get(&param->rows) ||
        !in.Get(&param->columns) || !in.Get(&param->number) || !in.Text(&param->text) ||
        !in.Count(sizeof(double), &numbers))
        return false;
    param->numbers.resize(numbers);
    for (double& number : param->numbers)
        if (!in.Get(&number)) return false;
    // An empty text still takes its 8-byte count, so that is the least size of an item here.
    if (!in.Count(sizeof(UInt64), &texts)) return false;
    param->texts.resize(texts);
    for (std::u16string& text : param->texts)
        if (!in.Text(&text)) return false;
    return in.Text(&param->description) && in.Get(&param->flags);
}

void WriteElements(Writer& out, const ElementDatabase::Contents& elements)
{
    out.Count(elements.elements.size());
    for (const ElementDatabase::SavedElement& element : elements.elements) {
        out.Put(element.record);
        out.Put(element.view);
        out.Put(element.memoParts);
        // The bits of memoParts say which parts follow, in rising order: a value of 5 (bits 0 and
        // 2) is followed by parts 0 and 2 and nothing for the others. The reader has no other way
        // to know which part a run of bytes belongs to.
        for (size_t part = 0; part < ElementDatabase::MemoPartCount; ++part)
            if (element.memoParts & (1u << part)) out.Chars(element.parts[part]);
        out.Put(UInt8(element.hasUserData));
        // The flag alone stands for missing user data; the five fields below are then not in the
        // file at all.
        if (!element.hasUserData) continue;
        out.Put(element.userVersion);
        out.Put(element.userPlatform);
        out.Put(element.userFlags);
        out.Put(element.userSize);
        out.Chars(element.userBytes);
    }
    out.Count(elements.layers.size());
    for (const ElementDatabase::Layer& layer : elements.layers) {
        out.Put(layer.index);
        out.Text(layer.name);
        out.Put(layer.flags);
    }
    out.Put(elements.nextLayerIndex);
    out.Put(elements.firstStory);
    out.Count(elements.storyLevels.size());
    for (double level : elements.storyLevels) out.Put(level);
    out.Put(elements.currentStory);
    // Both lists share one layout and nothing marks which is which, so worksheets must come before
    // section views here and in ReadElements.
    for (const auto* views : {&elements.worksheets, &elements.sectionViews}) {
        out.Count(views->size());
        for (const ElementDatabase::Worksheet& view : *views) {
            out.Put(view.index);
            out.Text(view.ref);
            out.Text(view.name);
        }
    }
}

// withViews: a file of the version that keeps views.
bool ReadElements(Reader& in, ElementDatabase::Contents* elements, bool withViews)
{
    // The smallest element: its record, its view, its memo bits and its
    // user-data flag.
    const size_t kLeastElement =
        sizeof(API_Element) + (withViews ? sizeof(Int32) : 0) + sizeof(UInt32) + 1;
    size_t count = 0;
    if (!in.Count(kLeastElement, &count)) return false;
    elements->elements.resize(count);
    for (ElementDatabase::SavedElement& element : elements->elements) {
        // The view is read only when the file has one; otherwise it keeps its default. A bit at or
        // above MemoPartCount names no part, and the loop below would pass over it without a sign,
        // so such a mask is refused here.
        if (!in.Get(&element.record) || (withViews && !in.Get(&element.view)) ||
            !in.Get(&element.memoParts) ||
            element.memoParts >= (1u << ElementDatabase::MemoPartCount))
            return false;
        // An element with a memo gets the full number of parts, so that a part's number is its
        // index; parts without a bit stay empty. An element without a memo keeps no list.
        if (element.memoParts != 0) element.parts.resize(ElementDatabase::MemoPartCount);
        for (size_t part = 0; part < ElementDatabase::MemoPartCount; ++part)
            if ((element.memoParts & (1u << part)) && !in.Chars(&element.parts[part])) return false;
        if (!in.Flag(&element.hasUserData)) return false;
        if (element.hasUserData && (!in.Get(&element.userVersion) ||
                                    !in.Get(&element.userPlatform) || !in.Get(&element.userFlags) ||
                                    !in.Get(&element.userSize) || !in.Chars(&element.userBytes)))
            return false;
    }
    // The least layer is index, flags and the count of an empty name: 2 * 4 + 8 = 16 bytes.
    if (!in.Count(2 * sizeof(Int32) + sizeof(UInt64), &count)) return false;
    elements->layers.resize(count);
    for (ElementDatabase::Layer& layer : elements->layers)
        if (!in.Get(&layer.index) || !in.Text(&layer.name) || !in.Get(&layer.flags)) return false;
    if (!in.Get(&elements->nextLayerIndex) || !in.Get(&elements->firstStory) ||
        !in.Count(sizeof(double), &count))
        return false;
    elements->storyLevels.resize(count);
    for (double& level : elements->storyLevels)
        if (!in.Get(&level)) return false;
    if (!in.Get(&elements->currentStory)) return false;
    // The elements of the older version end with the current story. The views are made from the
    // elements, so this has to come after those are read.
    if (!withViews) {
        ElementDatabase::AddMarkerViews(elements);
        return true;
    }
    for (auto* views : {&elements->worksheets, &elements->sectionViews}) {
        // An index and two empty texts: 4 + 2 * 8 = 20 bytes at least.
        if (!in.Count(sizeof(Int32) + 2 * sizeof(UInt64), &count)) return false;
        views->resize(count);
        for (ElementDatabase::Worksheet& view : *views)
            if (!in.Get(&view.index) || !in.Text(&view.ref) || !in.Text(&view.name)) return false;
    }
    return true;
}

// Takes the whole ProjectContents because part parameters, sections and embedded files lie beside
// the library setup, not in it, and go out in the same stretch.
void WriteLibraries(Writer& out, const ProjectContents& contents)
{
    const Libraries::Setup& setup = contents.libraries;
    out.Count(setup.loaded.size());
    for (const std::string& folder : setup.loaded) out.Text(folder);
    out.Put(setup.embeddedIndex);
    out.Count(setup.missing.size());
    for (const std::string& name : setup.missing) out.Text(name);
    out.Count(setup.partIndexes.size());
    for (const auto& [key, index] : setup.partIndexes) {
        out.Text(key);
        out.Put(index);
    }
    out.Count(setup.uniqueIds.size());
    for (const auto& [name, ids] : setup.uniqueIds) {
        out.Text(name);
        out.Text(ids.first);
        out.Text(ids.second);
    }
    out.Count(contents.partParams.size());
    for (const auto& [name, params] : contents.partParams) {
        out.Text(name);
        out.Count(params.size());
        for (const PartParam& param : params) WriteParam(out, param);
    }
    out.Count(contents.sections.size());
    for (const SectionService::WrittenSection& section : contents.sections) {
        out.Put(section.libPartIndex);
        out.Put(section.type);
        out.Put(section.subIdent);
        out.Chars(section.data);
        // The flag keeps a section without a text apart from one whose text is empty.
        out.Put(UInt8(section.text.has_value()));
        if (section.text) out.Text(section.text->Units());
    }
    out.Count(contents.embeddedFiles.size());
    for (const auto& [name, bytes] : contents.embeddedFiles) {
        out.Text(name);
        out.Text(bytes);
    }
}

bool ReadLibraries(Reader& in, ProjectContents* contents)
{
    // The least a text can take, its 64-bit count. The bounds below add these up for records that
    // hold texts.
    constexpr size_t kText = sizeof(UInt64);
    Libraries::Setup& setup = contents->libraries;
    size_t count = 0;
    if (!in.Count(kText, &count)) return false;
    setup.loaded.resize(count);
    for (std::string& folder : setup.loaded)
        if (!in.Text(&folder)) return false;
    if (!in.Get(&setup.embeddedIndex) || !in.Count(kText, &count)) return false;
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        // insert gives false for a name already there, so a repeated name refuses the file instead
        // of being merged without notice. The keyed lists below use emplace in the same way.
        if (!in.Text(&name) || !setup.missing.insert(std::move(name)).second) return false;
    }
    if (!in.Count(kText + sizeof(Int32), &count)) return false;
    for (size_t i = 0; i < count; ++i) {
        std::string key;
        Int32 index = 0;
        if (!in.Text(&key) || !in.Get(&index) || !setup.partIndexes.emplace(key, index).second)
            return false;
    }
    if (!in.Count(3 * kText, &count)) return false;
    for (size_t i = 0; i < count; ++i) {
        std::string name, own, parent;
        if (!in.Text(&name) || !in.Text(&own) || !in.Text(&parent) ||
            !setup.uniqueIds.emplace(name, std::make_pair(own, parent)).second)
            return false;
    }
    if (!in.Count(2 * kText, &count)) return false;
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        size_t params = 0;
        // This bound is loose, since a parameter takes more than one text's count. A count that
        // passes it and is still too high fails in ReadParam when the bytes run out.
        if (!in.Text(&name) || !in.Count(kText, &params)) return false;
        std::vector<PartParam> list(params);
        for (PartParam& param : list)
            if (!ReadParam(in, &param)) return false;
        if (!contents->partParams.emplace(std::move(name), std::move(list)).second) return false;
    }
    // Library part index, type, sub-identifier, the count of the data and the text flag: 4 + 4 + 2
    // + 8 + 1 = 19 bytes for a section with no data and no text.
    if (!in.Count(sizeof(Int32) + sizeof(UInt32) + sizeof(Int16) + kText + 1, &count)) return false;
    contents->sections.resize(count);
    for (SectionService::WrittenSection& section : contents->sections) {
        bool hasText = false;
        if (!in.Get(&section.libPartIndex) || !in.Get(&section.type) ||
            !in.Get(&section.subIdent) || !in.Chars(&section.data) || !in.Flag(&hasText))
            return false;
        if (!hasText) continue;
        std::u16string text;
        if (!in.Text(&text)) return false;
        section.text = GS::UniString(std::move(text));
    }
    if (!in.Count(2 * kText, &count)) return false;
    for (size_t i = 0; i < count; ++i) {
        std::string name, bytes;
        if (!in.Text(&name) || !in.Text(&bytes) ||
            !contents->embeddedFiles.emplace(std::move(name), std::move(bytes)).second)
            return false;
    }
    return true;
}

// Of each attribute, the fields its type uses (see Attributes::Entry).
void WriteAttributes(Writer& out, const Attributes::Kept& table)
{
    out.Count(table.size());
    for (const auto& [type, list] : table) {
        out.Put(type);
        out.Count(list.size());
        for (const auto& [index, entry] : list) {
            out.Put(index);
            out.Text(entry.name);
            // A type without a case here writes its index and name alone. A case added or changed
            // here needs the same change in ReadAttributes, or all that follows in the file is
            // read from the wrong place.
            switch (type) {
                case API_PenAttrID:
                case API_MaterialAttrID:
                    out.Put(entry.rgb);
                    break;
                case API_FilltypeAttrID:
                    out.Put(entry.pattern);
                    out.Put(entry.fillKind);
                    break;
                case API_LinetypeAttrID: {
                    const Attributes::LineType& line = entry.lineType;
                    out.Put(line.kind);
                    out.Put(UInt8(line.toScale));
                    out.Put(line.defineScale);
                    out.Put(line.period);
                    out.Put(line.height);
                    out.Count(line.dashes.size());
                    for (const API_DashItems& dash : line.dashes) out.Put(dash);
                    // Field by field: the record's padding is no part of it.
                    out.Count(line.items.size());
                    for (const API_LineItems& item : line.items) {
                        out.Put(item.itemType);
                        for (double number : {item.itemBegPos, item.itemLength, item.begPos.x,
                                              item.begPos.y, item.endPos.x, item.endPos.y,
                                              item.radius, item.begAngle, item.endAngle})
                            out.Put(number);
                    }
                    break;
                }
                case API_ProfileAttrID:
                    out.Count(entry.shapes.size());
                    for (const API_ProfileShape& shape : entry.shapes) {
                        out.Put(shape.recordType);
                        for (double number : {shape.xMin, shape.yMin, shape.xMax, shape.yMax})
                            out.Put(number);
                    }
                    out.Count(entry.hatches.size());
                    for (const std::vector<API_Coord>& hatch : entry.hatches) {
                        out.Count(hatch.size());
                        for (const API_Coord& point : hatch) out.Put(point);
                    }
                    break;
            }
        }
    }
}

bool ReadAttributes(Reader& in, Attributes::Kept* table)
{
    constexpr size_t kCount = sizeof(UInt64);
    size_t types = 0;
    if (!in.Count(sizeof(Int32) + kCount, &types)) return false;
    for (size_t t = 0; t < types; ++t) {
        Int32 type = 0;
        size_t count = 0;
        // The type is looked up before the subscript below creates its list, so a type that comes
        // twice is refused, even if its first list was empty. The least attribute is an index and
        // an empty name, 4 + 8 = 12 bytes.
        if (!in.Get(&type) || table->count(type) != 0 || !in.Count(sizeof(Int32) + kCount, &count))
            return false;
        std::map<Int32, Attributes::Entry>& list = (*table)[type];
        for (size_t i = 0; i < count; ++i) {
            Int32 index = 0;
            Attributes::Entry entry;
            if (!in.Get(&index) || !in.Text(&entry.name)) return false;
            bool ok = true;
            switch (type) {
                case API_PenAttrID:
                case API_MaterialAttrID:
                    ok = in.Get(&entry.rgb);
                    break;
                case API_FilltypeAttrID:
                    ok = in.Get(&entry.pattern) && in.Get(&entry.fillKind);
                    break;
                case API_LinetypeAttrID: {
                    Attributes::LineType& line = entry.lineType;
                    // The line type's own name is not in the file, as it is taken from the
                    // attribute's name.
                    line.name = entry.name;
                    size_t items = 0;
                    ok = in.Get(&line.kind) && in.Flag(&line.toScale) &&
                         in.Get(&line.defineScale) && in.Get(&line.period) &&
                         in.Get(&line.height) && in.Count(sizeof(API_DashItems), &items);
                    // Leaves the switch, not the loop; the test of ok after the switch then
                    // refuses the file.
                    if (!ok) break;
                    line.dashes.resize(items);
                    // Once ok is false the && skips the remaining reads, so a later read cannot
                    // hide an earlier failure.
                    for (API_DashItems& dash : line.dashes) ok = ok && in.Get(&dash);
                    // An item is its type and nine numbers, 4 + 9 * 8 = 76 bytes, written without
                    // padding.
                    if (!ok || !in.Count(sizeof(Int32) + 9 * sizeof(double), &items)) return false;
                    line.items.resize(items);
                    for (API_LineItems& item : line.items) {
                        ok = ok && in.Get(&item.itemType);
                        // The order must be that of the list in WriteAttributes. The numbers carry
                        // no names, so two swapped here would still read without an error and bend
                        // the line.
                        for (double* number : {&item.itemBegPos, &item.itemLength, &item.begPos.x,
                                               &item.begPos.y, &item.endPos.x, &item.endPos.y,
                                               &item.radius, &item.begAngle, &item.endAngle})
                            ok = ok && in.Get(number);
                    }
                    break;
                }
                case API_ProfileAttrID: {
                    size_t shapes = 0, hatches = 0;
                    if (!in.Count(sizeof(Int32) + 4 * sizeof(double), &shapes)) return false;
                    entry.shapes.resize(shapes);
                    for (API_ProfileShape& shape : entry.shapes) {
                        ok = ok && in.Get(&shape.recordType);
                        for (double* number : {&shape.xMin, &shape.yMin, &shape.xMax, &shape.yMax})
                            ok = ok && in.Get(number);
                    }
                    // ok is tested before the next count is read, because after a failed shape the
                    // position no longer stands at the hatches.
                    if (!ok || !in.Count(kCount, &hatches)) return false;
                    entry.hatches.resize(hatches);
                    for (std::vector<API_Coord>& hatch : entry.hatches) {
                        size_t points = 0;
                        if (!in.Count(sizeof(API_Coord), &points)) return false;
                        hatch.resize(points);
                        for (API_Coord& point : hatch) ok = ok && in.Get(&point);
                    }
                    break;
                }
            }
            // Refuses both a failed read from the switch and an index that the type's list already
            // holds.
            if (!ok || !list.emplace(index, std::move(entry)).second) return false;
        }
    }
    return true;
}

// A plain file name: no folder, no way out of the library folder, nothing
// Windows refuses.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // As unsigned char, the bytes of a non-ASCII name are 0x80 and up. As a signed char they would
    // be negative, fall below 0x20 and have the name refused as holding control characters.
    for (unsigned char c : name)
        if (c < 0x20 || std::string_view("<>:\"/\\|?*").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

}  // namespace

UInt32 ProjectFileChecksum(std::string_view bytes)
{
    // Built on the first call and kept; the language makes sure that it is built once even if
    // several threads call at the same time.
    static const std::array<UInt32, 256> table = [] {
        std::array<UInt32, 256> made{};
        for (UInt32 n = 0; n < 256; ++n) {
            UInt32 c = n;
            // Eight steps of the bitwise CRC, lowest bit first, done ahead for each byte value.
            // For n = 128, seven shifts bring the bit down to 1 and the eighth gives 0xEDB88320,
            // which is table[128].
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    // Starting from all ones makes leading zero bytes change the result. With no bytes at all the
    // final inversion gives 0.
    UInt32 crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string ProjectFileBytes(const ProjectContents& contents)
{
    Writer out;
    // Appended without a length, unlike a text, as the reader compares it at a fixed place before
    // it parses anything.
    out.bytes.append(kMark, kMarkSize);
    out.Put(kProjectFileVersion);
    // Elements are written as raw memory, so a program whose API_Element has another size could
    // not read them; the size lets it say so.
    out.Put(UInt32(sizeof(API_Element)));
    out.Count(contents.data.size());
    for (const auto& [name, entry] : contents.data) {
        out.Text(name);
        out.Put(entry.version);
        out.Put(entry.platform);
        out.Text(entry.bytes);
    }
    WriteElements(out, contents.elements);
    out.Count(contents.links.size());
    for (const Model3D::Link& link : contents.links) {
        out.Put(link.target);
        out.Put(link.operatorGuid);
        out.Put(link.operation);
        out.Put(link.flags);
    }
    WriteLibraries(out, contents);
    WriteAttributes(out, contents.attributes);
    // The checksum is worked out before Put appends it, so it covers the mark and the header but
    // not itself.
    out.Put(ProjectFileChecksum(out.bytes));
    // bytes is a member and not a local variable, so without the move the return would copy the
    // whole file.
    return std::move(out.bytes);
}

bool ReadProjectFile(std::string_view bytes, ProjectContents* contents, std::string* fault,
                     bool checkSum)
{
    auto refuse = [fault](std::string why) {
        *fault = std::move(why);
        return false;
    };
    // Mark, version and record size are looked at before the checksum, so that a foreign file or
    // one of another version is refused for that reason and not as damaged.
    if (bytes.size() < kMarkSize || bytes.substr(0, kMarkSize) != kMark)
        return refuse("it is no project file");
    Reader head(bytes.substr(kMarkSize));
    UInt32 version = 0, recordSize = 0;
    // When the file ends before the version, the number stays 0 and the reason names version 0.
    if (!head.Get(&version) ||
        (version != kProjectFileVersion && version != kProjectFileVersionWithoutViews))
        return refuse("it is of another version (" + std::to_string(version) + ")");
    if (!head.Get(&recordSize) || recordSize != sizeof(API_Element))
        return refuse("its elements are of another layout");
    // Ten bytes of mark, version, record size and checksum make 22 at least. With that settled,
    // the subtraction below cannot wrap around and the start of the reader lies within body.
    if (bytes.size() < kMarkSize + 3 * sizeof(UInt32)) return refuse("it is cut short");
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(UInt32));
    UInt32 stored = 0;
    std::memcpy(&stored, bytes.data() + body.size(), sizeof stored);
    // Without checkSum the last four bytes are still kept out of body, so both ways parse the same
    // data.
    if (checkSum && stored != ProjectFileChecksum(body))
        return refuse("it is damaged or cut short (its checksum differs)");

    ProjectContents read;
    Reader in(body.substr(kMarkSize + 2 * sizeof(UInt32)));
    size_t count = 0;
    if (!in.Count(2 * sizeof(UInt64) + 2 * sizeof(Int32), &count))
        return refuse("its project data is cut short");
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        ProjectStore::Entry entry;
        if (!in.Text(&name) || !in.Get(&entry.version) || !in.Get(&entry.platform) ||
            !in.Text(&entry.bytes) || !read.data.emplace(std::move(name), entry).second)
            return refuse("its project data is cut short or repeated");
    }
    // ReadElements resizes these lists and fills them in place. Emptied first, their items start
    // from defaults and not from whatever a new Contents brings along.
    read.elements.layers.clear();
    read.elements.storyLevels.clear();
    const bool withViews = version != kProjectFileVersionWithoutViews;
    if (!ReadElements(in, &read.elements, withViews)) return refuse("its elements are cut short");
    if (!in.Count(2 * sizeof(API_Guid) + 2 * sizeof(UInt32), &count))
        return refuse("its links are cut short");
    read.links.resize(count);
    for (Model3D::Link& link : read.links)
        if (!in.Get(&link.target) || !in.Get(&link.operatorGuid) || !in.Get(&link.operation) ||
            !in.Get(&link.flags))
            return refuse("its links are cut short");
    if (!ReadLibraries(in, &read)) return refuse("its libraries are cut short");
    // The older version has no attributes part, so the defaults of ProjectContents stay. For the
    // newer one they must be cleared first, because ReadAttributes refuses a type that is already
    // in the table.
    if (withViews) {
        read.attributes.clear();
        if (!ReadAttributes(in, &read.attributes))
            return refuse("its attributes are cut short or repeated");
    }
    // The reader ends where the checksum begins, so the parts must use up the body exactly. Bytes
    // left over mean that the file does not follow this layout.
    if (in.Left() != 0) return refuse("it holds more than a project");

    std::string why;
    // Up to here the file was tested for its form; these look at the contents themselves. The
    // first that fails ends the chain, so the reason is its own.
    if (!ElementDatabase::Check(read.elements, &why) || !Libraries::Check(read.libraries, &why) ||
        !Attributes::Check(read.attributes, &why))
        return refuse(why);
    // ReadParam takes rows and columns as they come, so a negative size is caught here, while the
    // caller's contents are still untouched.
    for (const auto& [name, params] : read.partParams)
        for (const PartParam& param : params)
            if (param.rows < 0 || param.columns < 0)
                return refuse("a parameter of " + name + " has a negative size");
    for (const auto& [name, bytes] : read.embeddedFiles)
        if (!IsPlainFileName(name)) return refuse("an embedded file has no plain name");
    *contents = std::move(read);
    return true;
}

}  // namespace sim
