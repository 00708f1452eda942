/*
 * Turns a library part's parameter list into a host memory handle and back, and stores such a
 * handle as bytes, either flattened or packed with its runs of zeros counted. A handle is a block
 * of records in which an array record owns a second handle with its cells. Flattening walks that
 * tree into one byte stream, and the packer and the two readers work on the stream piece by piece,
 * so a handle can be packed or rebuilt without the whole stream in memory. The service at the end
 * finds a part's list by index, builds a handle for the caller and logs the result. Its utility
 * calls share one open index: opening sets it, getting needs it and closing resets it to 0.
 */
#include "SimParams.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "FileSystem.h"
#include "HostSim.h"
#include "LibPartFiles.h"
#include "SimLibraries.h"
#include "SimText.h"

namespace sim {

namespace {

constexpr size_t kRecordSize = sizeof(API_AddParType);

// Decides throughout whether a record's value is read as a handle to cells or as a text or number
// in place. One zero dimension is enough to make it a plain value, so 3 by 0 is no array.
bool IsArray(const API_AddParType& record)
{
    return record.dim1 != 0 && record.dim2 != 0;
}

// The count comes from the handle's size, as no count is stored beside the records. Division drops
// a partial record at the end, and a null handle counts as none.
size_t RecordCount(const Memory& memory, GSHandle handle)
{
    return handle != nullptr ? size_t(memory.HandleSize(handle)) / kRecordSize : 0;
}

// Dereferences the handle, so it must not be null. The result points into the handle's block; take
// it afresh after an allocation instead of keeping it.
API_AddParType* Records(GSHandle handle)
{
    return reinterpret_cast<API_AddParType*>(*handle);
}

// The bytes of an array's cells as the host keeps them.
std::vector<char> ArrayBytes(const PartParam& param)
{
    // Texts go end to end, each with its closing zero unit: "A" and "BC" take 2 + 3 units, 10
    // bytes. Numbers go as raw doubles. The cell count comes from the vectors, not from rows and
    // columns.
    std::vector<char> bytes;
    if (param.type == APIParT_CString) {
        for (const std::u16string& text : param.texts) {
            const char* units = reinterpret_cast<const char*>(text.c_str());
            bytes.insert(bytes.end(), units, units + (text.size() + 1) * sizeof(char16_t));
        }
    } else {
        const char* cells = reinterpret_cast<const char*>(param.numbers.data());
        bytes.assign(cells, cells + param.numbers.size() * sizeof(double));
    }
    return bytes;
}

// Empty input still asks for a handle of size 0, so an array without cells stays apart from a
// failed allocation, which gives null.
GSHandle HandleOf(Memory& memory, const std::vector<char>& bytes)
{
    GSHandle handle = memory.AllocateHandle(GSSize(bytes.size()), ALLOCATE_CLEAR);
    if (handle != nullptr && !bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

std::vector<char> HandleBytes(const Memory& memory, GSHandle handle)
{
    const GSSize size = handle != nullptr ? memory.HandleSize(handle) : 0;
    if (size <= 0) return {};
    return std::vector<char>(*handle, *handle + size);
}

// Copies the next value out and moves pos past it; on failure pos stays. pos must not be beyond
// the end, since the subtraction is unsigned. The copy is by memcpy because pos need not be
// aligned for T.
template <typename T>
bool Take(const std::vector<char>& bytes, size_t& pos, T* value)
{
    if (bytes.size() - pos < sizeof(T)) return false;
    std::memcpy(value, bytes.data() + pos, sizeof(T));
    pos += sizeof(T);
    return true;
}

}  // namespace

// Gives one record per parameter, in list order. The result owns the cell handles inside it, so it
// has to be freed with KillParamHandle; killing the outer handle alone would leak the cells. Null
// means an allocation failed and nothing is left allocated.
GSHandle BuildParamHandle(Memory& memory, const std::vector<PartParam>& params)
{
    // The clearing matters: the name, description and text copies below write no closing zero and
    // rely on the one already there. It also gives records not yet filled zero dimensions, so a
    // cleanup halfway through passes over them.
    GSHandle handle = memory.AllocateHandle(GSSize(params.size() * kRecordSize), ALLOCATE_CLEAR);
    if (handle == nullptr) return nullptr;
    for (size_t i = 0; i < params.size(); ++i) {
        const PartParam& param = params[i];
        API_AddParType& record = Records(handle)[i];
        record.typeID = param.type;
        record.index = Int16(i);
        record.flags = param.flags;
        std::strncpy(record.name, param.name.c_str(), sizeof(record.name) - 1);
        // Counted in UTF-16 units, not bytes, and cut so that the last unit of the field stays
        // zero.
        const size_t description =
            std::min(param.description.size(), sizeof(record.uDescname) / sizeof(GSUniChar) - 1);
        std::memcpy(record.uDescname, param.description.data(), description * sizeof(GSUniChar));
        record.dim1 = param.rows;
        record.dim2 = param.columns;
        if (IsArray(record)) {
            GSHandle cells = HandleOf(memory, ArrayBytes(param));
            // This record already counts as an array but its cell handle is still null, which
            // KillParamHandle skips. The cells of earlier records are freed with the block.
            if (cells == nullptr) {
                KillParamHandle(memory, handle);
                return nullptr;
            }
            // Goes through the handle again instead of using the reference taken before the
            // allocation, so the write does not depend on the block having stayed in place.
            Records(handle)[i].value.array = cells;
        } else if (param.type == APIParT_CString) {
            // A text that is too long is cut to leave room for the closing zero, so reading the
            // handle back gives the shortened text.
            const size_t length = std::min<size_t>(param.text.size(), API_ParamTextUnits - 1);
            std::memcpy(record.value.uStr, param.text.data(), length * sizeof(GSUniChar));
        } else {
            record.value.real = param.number;
        }
    }
    return handle;
}

// The reverse of BuildParamHandle. It copies everything out and leaves the handle with its owner;
// a null handle gives an empty list.
std::vector<PartParam> ReadParamHandle(const Memory& memory, GSHandle handle)
{
    std::vector<PartParam> params;
    for (size_t i = 0; i < RecordCount(memory, handle); ++i) {
        const API_AddParType& record = Records(handle)[i];
        PartParam param;
        // Bounded by the field's size, so a name that fills it without a closing zero is still
        // read correctly.
        param.name.assign(record.name, strnlen(record.name, sizeof(record.name)));
        param.type = record.typeID;
        param.flags = record.flags;
        const size_t units = sizeof(record.uDescname) / sizeof(GSUniChar);
        param.description.assign(record.uDescname,
                                 std::find(record.uDescname, record.uDescname + units, 0));
        param.rows = record.dim1;
        param.columns = record.dim2;
        if (IsArray(record)) {
            const std::vector<char> bytes = HandleBytes(memory, record.value.array);
            if (record.typeID == APIParT_CString) {
                std::u16string current;
                // Cuts the cells into texts at each zero unit, so two zeros in a row give an empty
                // text. An odd byte at the end is ignored. The unit is copied out since the byte
                // buffer makes no promise of alignment.
                for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
                    char16_t unit;
                    std::memcpy(&unit, bytes.data() + at, 2);
                    if (unit == 0) {
                        param.texts.push_back(current);
                        current.clear();
                    } else {
                        current.push_back(unit);
                    }
                }
                // Keeps a last text whose closing zero is absent.
                if (!current.empty()) param.texts.push_back(current);
            } else {
                // Whole doubles only: 20 bytes give two numbers and the last 4 bytes are dropped.
                param.numbers.resize(bytes.size() / sizeof(double));
                if (!param.numbers.empty())
                    std::memcpy(param.numbers.data(), bytes.data(),
                                param.numbers.size() * sizeof(double));
            }
        } else if (record.typeID == APIParT_CString) {
            const GSUniChar* text = record.value.uStr;
            param.text.assign(text, std::find(text, text + API_ParamTextUnits, 0));
        } else {
            param.number = record.value.real;
        }
        params.push_back(std::move(param));
    }
    return params;
}

// Frees the cells before the block, because the block holds the only handles to them here. Null is
// accepted and does nothing.
void KillParamHandle(Memory& memory, GSHandle handle)
{
    if (handle == nullptr) return;
    for (size_t i = 0; i < RecordCount(memory, handle); ++i) {
        API_AddParType& record = Records(handle)[i];
        // The array test must come first: in a plain record the value holds a number or text, and
        // its bits must not be taken for a handle.
        if (IsArray(record) && record.value.array != nullptr) memory.KillHandle(record.value.array);
    }
    memory.KillHandle(handle);
}

namespace {

// Has to agree byte for byte with what Flatten sends. The packer writes this size ahead of the
// data, and a packing whose pairs do not add up to it is refused on reading.
size_t FlattenedSize(const Memory& memory, GSHandle handle)
{
    const size_t count = RecordCount(memory, handle);
    size_t total = sizeof(UInt64) + count * kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const API_AddParType& record = Records(handle)[i];
        if (!IsArray(record)) continue;
        total += sizeof(UInt64);
        if (record.value.array != nullptr) total += size_t(memory.HandleSize(record.value.array));
    }
    return total;
}

// The flattened bytes piece by piece, to sink(data, size): the record count,
// the records without their array handles, then each array's stored size
// and cells.
template <typename Sink>
void Flatten(const Memory& memory, GSHandle handle, Sink&& sink)
{
    // Records go first and cells after them in a second pass, so a reader can allocate the whole
    // record block at once and learn from it which arrays follow.
    const size_t count = RecordCount(memory, handle);
    const UInt64 stored = count;
    sink(&stored, sizeof stored);
    for (size_t i = 0; i < count; ++i) {
        const API_AddParType& record = Records(handle)[i];
        if (!IsArray(record)) {
            sink(&record, kRecordSize);
            continue;
        }
        // The handle is a memory address, worthless once stored, and would make equal parameters
        // flatten to different bytes. It is cleared in a copy, so the live record keeps its cells.
        API_AddParType copy = record;
        copy.value.array = nullptr;
        sink(&copy, kRecordSize);
    }
    for (size_t i = 0; i < count; ++i) {
        const API_AddParType& record = Records(handle)[i];
        if (!IsArray(record)) continue;
        const GSHandle array = record.value.array;
        const GSSize size = array != nullptr ? memory.HandleSize(array) : 0;
        const UInt64 cells = size > 0 ? UInt64(size) : 0;
        // The extra one tells an empty handle from no handle: null gives 0, a handle of size 0
        // gives 1, and three doubles give 25.
        const UInt64 mark = array != nullptr ? cells + 1 : 0;  // bytes + 1, or 0 for no handle
        sink(&mark, sizeof mark);
        if (cells > 0) sink(*array, size_t(cells));
    }
}

}  // namespace

std::vector<char> FlattenParamHandle(const Memory& memory, GSHandle handle)
{
    std::vector<char> bytes;
    // Sized once: every placed object's parameters pass through here.
    bytes.reserve(FlattenedSize(memory, handle));
    Flatten(memory, handle, [&bytes](const void* data, size_t size) {
        const char* raw = static_cast<const char*>(data);
        bytes.insert(bytes.end(), raw, raw + size);
    });
    return bytes;
}

namespace {

// Flattened bytes as they are kept plain.
class PlainReader {
public:
    // Keeps a reference, so the bytes must outlive the reader. Read does no bounds check of its
    // own; its caller compares with Left first.
    explicit PlainReader(const std::vector<char>& bytes) : bytes(bytes) {}
    size_t Left() const { return bytes.size() - pos; }
    void Read(void* out, size_t size)
    {
        // Skips empty reads, for which either pointer may be null.
        if (size > 0) std::memcpy(out, bytes.data() + pos, size);
        pos += size;
    }

private:
    const std::vector<char>& bytes;
    size_t pos = 0;
};

// A handle from flattened bytes; what the reader has left bounds every count.
template <typename Reader>
GSHandle Inflate(Memory& memory, Reader& reader)
{
    UInt64 count = 0;
    if (reader.Left() < sizeof count) return nullptr;
    reader.Read(&count, sizeof count);
    // Dividing what is left, instead of multiplying the count, keeps a huge count from overflowing
    // past the test.
    if (count > reader.Left() / kRecordSize) return nullptr;
    GSHandle handle = memory.AllocateHandle(GSSize(count * kRecordSize), ALLOCATE_CLEAR);
    if (handle == nullptr) return nullptr;
    reader.Read(*handle, size_t(count) * kRecordSize);
    // The stored records hold no handles; an array without stored cells has none.
    for (size_t i = 0; i < count; ++i)
        if (IsArray(Records(handle)[i])) Records(handle)[i].value.array = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (!IsArray(Records(handle)[i])) continue;
        UInt64 stored = 0;  // bytes + 1, or 0 for an array without a handle
        // Input that ends early stops the loop but not the result: this array and the later ones
        // keep their null handles and the records are still returned. ParamBytesValid is the
        // strict test that refuses such bytes.
        if (reader.Left() < sizeof stored) break;
        reader.Read(&stored, sizeof stored);
        // stored is one more than the byte count, hence the + 1: a stored 25 needs 24 bytes left.
        if (stored > reader.Left() + 1) break;
        if (stored == 0) continue;
        GSHandle array = memory.AllocateHandle(GSSize(stored - 1), ALLOCATE_CLEAR);
        // Cells already attached are freed along with the block; arrays not reached yet have null
        // handles, so the cleanup can run at this point.
        if (array == nullptr) {
            KillParamHandle(memory, handle);
            return nullptr;
        }
        reader.Read(*array, size_t(stored - 1));
        Records(handle)[i].value.array = array;
    }
    return handle;
}

}  // namespace

GSHandle InflateParamHandle(Memory& memory, const std::vector<char>& bytes)
{
    PlainReader reader(bytes);
    return Inflate(memory, reader);
}

// Accepts bytes only when they are used up exactly. Unlike inflating, it refuses negative
// dimensions, cells cut short and bytes left over at the end.
bool ParamBytesValid(const std::vector<char>& bytes)
{
    size_t pos = 0;
    UInt64 count = 0;
    // Take runs first and moves pos past the count, so the size compared on the right is what
    // remains for records.
    if (!Take(bytes, pos, &count) || count > (bytes.size() - pos) / kRecordSize) return false;
    // Two positions are needed from here: records stays at the first record while pos runs ahead
    // through the cells of the arrays.
    const size_t records = pos;
    pos += size_t(count) * kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        API_AddParType record;
        std::memcpy(&record, bytes.data() + records + i * kRecordSize, kRecordSize);
        if (record.dim1 < 0 || record.dim2 < 0) return false;
        if (!IsArray(record)) continue;
        UInt64 stored = 0;
        if (!Take(bytes, pos, &stored) || stored > bytes.size() - pos + 1) return false;
        if (stored != 0) pos += size_t(stored - 1);
    }
    return pos == bytes.size();
}

namespace {

// Writes seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
// 0x02: its low seven bits are 44, and 2 remains. Values under 128 take one byte.
void PutCount(std::vector<char>& bytes, UInt64 value)
{
    for (; value >= 0x80; value >>= 7) bytes.push_back(char(0x80 | (value & 0x7F)));
    bytes.push_back(char(value));
}

// Reads what PutCount wrote, at most ten bytes for 64 bits. False when the bytes run out or the
// tenth still says that more follow; pos has moved and the value is partial then.
bool GetCount(const std::vector<char>& bytes, size_t& pos, UInt64* value)
{
    *value = 0;
    for (unsigned shift = 0; shift < 64 && pos < bytes.size(); shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(bytes[pos++]);
        *value |= UInt64(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

bool ZeroWord(const char* at)
{
    UInt64 word;
    std::memcpy(&word, at, sizeof word);
    return word == 0;
}

// Joins four words with OR so that one comparison settles 32 bytes.
bool ZeroWords(const char* at)
{
    UInt64 words[4];
    std::memcpy(words, at, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// The flattened size, then pairs of literal bytes (a count and the bytes)
// and a count of zeros. Zeros go by whole words of each piece: plain text in
// UTF-16 has a zero every other byte, which is cheaper kept.
class ZeroRunPacker {
public:
    // Works in the thread's two shared buffers, so only one packer may be in use per thread at a
    // time: a second one would clear the first one's bytes. Clearing empties them but keeps their
    // room.
    explicit ZeroRunPacker(size_t size) : packed(Scratch().first), literal(Scratch().second)
    {
        packed.clear();
        literal.clear();
        PutCount(packed, size);
    }

    // Pending literals and zeros carry over from piece to piece, but the word grid starts anew
    // with each. The same bytes added in other pieces can therefore pack differently, though they
    // unpack the same; do not compare packings to compare parameters.
    void Add(const void* piece, size_t size)
    {
        constexpr size_t kWord = sizeof(UInt64);
        const char* data = static_cast<const char*>(piece);
        // The length made of whole words; up to seven bytes after it are not searched for zeros.
        const size_t words = size - size % kWord;
        for (size_t pos = 0; pos < size;) {
            size_t end = pos;
            // Most of a record is zeros: skipped four words a step.
            while (end + 4 * kWord <= words && ZeroWords(data + end)) end += 4 * kWord;
            while (end < words && ZeroWord(data + end)) end += kWord;
            zeros += end - pos;
            pos = end;
            while (end < words && !ZeroWord(data + end)) end += kWord;
            // With no whole word left, the tail joins the literals, zero or not. A piece of 8 zero
            // bytes, 8 nonzero bytes and 3 more counts 8 zeros and then 11 literal bytes.
            if (end == words) end = size;
            // Nothing but zeros was left in the piece, and pos is already at its end. The zeros
            // stay pending, so a run can go on into the next piece.
            if (end == pos) continue;
            // A pair is literals and then zeros, so new literals after zeros must close the pair
            // first. A packing that begins with zeros gets a first pair with a literal count of 0.
            if (zeros > 0) Flush();
            literal.insert(literal.end(), data + pos, data + end);
            pos = end;
        }
    }

    // Exactly sized: the store keeps it.
    std::vector<char> Finish()
    {
        // Writes the pair still pending. Empty input has none and packs to the size alone.
        if (!literal.empty() || zeros > 0) Flush();
        return std::vector<char>(packed.begin(), packed.end());
    }

private:
    // Kept from one packing to the next: growing new ones for every placed
    // object left the allocator's heap full of holes.
    static std::pair<std::vector<char>, std::vector<char>>& Scratch()
    {
        static thread_local std::pair<std::vector<char>, std::vector<char>> scratch;
        return scratch;
    }

    void Flush()
    {
        PutCount(packed, literal.size());
        packed.insert(packed.end(), literal.begin(), literal.end());
        PutCount(packed, zeros);
        literal.clear();
        zeros = 0;
    }

    std::vector<char>& packed;
    std::vector<char>& literal;
    UInt64 zeros = 0;
};

}  // namespace

std::vector<char> PackParamBytes(const std::vector<char>& flattened)
{
    ZeroRunPacker packer(flattened.size());
    packer.Add(flattened.data(), flattened.size());
    return packer.Finish();
}

namespace {

// Flattened bytes from a packing checked whole: every pair it gives is
// there, and they make up the size it says.
class PackedReader {
public:
    // Only for a packing that CheckPacking accepted, with the start and size it gave: the results
    // of reading counts are not tested here, and a caller may not read more than Left.
    PackedReader(const std::vector<char>& packed, size_t start, size_t size)
        : packed(packed), pos(start), left(size)
    {
    }
    size_t Left() const { return left; }
    void Read(void* out, size_t size)
    {
        char* to = static_cast<char*>(out);
        left -= size;
        while (size > 0) {
            // Loads the next pair only when the last is used up, so a read may end inside one.
            // With 11 literals and 5 zeros, a read of 8 copies 8 literals, and the next read of 8
            // copies 3 and clears 5.
            if (literal == 0 && zeros == 0) {
                GetCount(packed, pos, &literal);
                at = pos;
                // Jumps over the literals to the zero count behind them; at remembers where the
                // literals are.
                pos += size_t(literal);
                GetCount(packed, pos, &zeros);
            }
            const size_t copied = size_t(std::min<UInt64>(literal, size));
            if (copied > 0) std::memcpy(to, packed.data() + at, copied);
            at += copied, literal -= copied, to += copied, size -= copied;
            const size_t cleared = size_t(std::min<UInt64>(zeros, size));
            if (cleared > 0) std::memset(to, 0, cleared);
            zeros -= cleared, to += cleared, size -= cleared;
        }
    }

private:
    const std::vector<char>& packed;
    size_t pos;
    size_t left;
    size_t at = 0;  // where the literal bytes still to give are
    UInt64 literal = 0;
    UInt64 zeros = 0;
};

// The flattened size a packing gives and where its pairs start; false when
// it is no packing.
bool CheckPacking(const std::vector<char>& packed, UInt64* size, size_t* start)
{
    size_t pos = 0;
    if (!GetCount(packed, pos, size)) return false;
    *start = pos;
    // Walks the pairs without making any output. The limits are written as subtractions so that
    // large counts cannot wrap, and literal is tested before zeros because the second limit
    // subtracts it. A pair that gives nothing is refused.
    for (UInt64 made = 0; made < *size;) {
        UInt64 literal = 0;
        UInt64 zeros = 0;
        if (!GetCount(packed, pos, &literal) || literal > packed.size() - pos) return false;
        pos += size_t(literal);
        if (!GetCount(packed, pos, &zeros) || literal + zeros == 0 || literal > *size - made ||
            zeros > *size - made - literal)
            return false;
        made += literal + zeros;
    }
    // Bytes after the last pair make it no packing. A size of 0 takes no pairs at all.
    return pos == packed.size();
}

}  // namespace

// On failure the output is left empty. It is cleared before the packing is read, so the two must
// be different vectors.
bool UnpackParamBytes(const std::vector<char>& packed, std::vector<char>* flattened)
{
    flattened->clear();
    UInt64 size = 0;
    size_t start = 0;
    if (!CheckPacking(packed, &size, &start)) return false;
    flattened->resize(size_t(size));
    PackedReader(packed, start, size_t(size)).Read(flattened->data(), flattened->size());
    return true;
}

// Packs straight from the records and cells, without a flattened copy. The size needs its own walk
// first since it stands at the front.
std::vector<char> PackParamHandle(const Memory& memory, GSHandle handle)
{
    ZeroRunPacker packer(FlattenedSize(memory, handle));
    Flatten(memory, handle, [&packer](const void* data, size_t size) { packer.Add(data, size); });
    return packer.Finish();
}

// Feeds the unpacked bytes directly into the new handle. Null when the packing is malformed, its
// contents cannot be inflated or memory runs out; otherwise the caller owns the handle.
GSHandle UnpackParamHandle(Memory& memory, const std::vector<char>& packed)
{
    UInt64 size = 0;
    size_t start = 0;
    if (!CheckPacking(packed, &size, &start)) return nullptr;
    PackedReader reader(packed, start, size_t(size));
    return Inflate(memory, reader);
}

// Replaces any list set for that name before. PartDefaults prefers this list to the part's file.
void ParamService::SetPartParams(const std::string& partName, std::vector<PartParam> params)
{
    parts[partName] = std::move(params);
}

const std::vector<PartParam>* ParamService::PartParams(const std::string& partName) const
{
    auto found = parts.find(partName);
    return found != parts.end() ? &found->second : nullptr;
}

// Hands the code back so that a caller can log and return in one expression.
GSErrCode ParamService::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

// A list set by name wins and the file is then not opened. An empty path gives false without
// touching the error text.
bool ParamService::PartDefaults(const Libraries::PartRef& part, std::vector<PartParam>* params,
                                std::string* error)
{
    if (const std::vector<PartParam>* set = PartParams(part.name)) {
        *params = *set;
        return true;
    }
    LibPartFile file;
    if (part.path.empty() || !LoadLibPartFile(host.Files(), part.path, &file, error)) return false;
    *params = std::move(file.params);
    return true;
}

// A part without a path counts as a bad index, even if a list was set for its name. An unreadable
// file adds a log line of its own before the caller logs the result.
GSErrCode ParamService::ParamsOfIndex(Int32 libPartIndex, std::vector<PartParam>* params)
{
    Libraries::PartRef part;
    if (!host.Libs().PartOfIndex(libPartIndex, &part) || part.path.empty()) return APIERR_BADINDEX;
    std::string error;
    if (!PartDefaults(part, params, &error)) {
        host.Log().Add("library part " + part.path + " unreadable: " + error);
        return APIERR_GENERAL;
    }
    return NoError;
}

GSErrCode ParamService::GetLibPartParams(Int32 libPartIndex, API_LibPartParams* params)
{
    const std::string line = "HostGetLibPartParams " + std::to_string(libPartIndex);
    // Asked before the arguments are looked at, so a failure reported here takes precedence over
    // APIERR_BADPARS.
    if (GSErrCode err = host.Failures().Check("HostGetLibPartParams")) return Log(line, err);
    if (params == nullptr) return Log(line, APIERR_BADPARS);
    std::vector<PartParam> list;
    if (GSErrCode err = ParamsOfIndex(libPartIndex, &list)) return Log(line, err);
    GSHandle handle = BuildParamHandle(host.Mem(), list);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    // Nothing is written to the caller's structure before this point, so a failed call leaves it
    // as it was. Both sizes stay 0 if the list has no such parameter.
    params->a = params->b = 0.0;
    for (const PartParam& param : list) {
        // An array has no single number to give as a size.
        if (param.rows != 0 && param.columns != 0) continue;
        if (param.name == "A") params->a = param.number;
        if (param.name == "B") params->b = param.number;
    }
    params->paramCount = Int32(list.size());
    // The handle passes to the caller; DisposeLibPartParams frees it together with its cells.
    params->params = reinterpret_cast<API_AddParType**>(handle);
    return Log(line, NoError);
}

// Takes the address of the caller's pointer so it can reset it to null; a second call with the
// same pointer then does nothing and succeeds.
GSErrCode ParamService::DisposeLibPartParams(API_AddParType*** params)
{
    if (params == nullptr) return APIERR_BADPARS;
    KillParamHandle(host.Mem(), reinterpret_cast<GSHandle>(*params));
    *params = nullptr;
    return NoError;
}

GSErrCode ParamService::Utility(UInt32 code, void* par1, void* /*par2*/)
{
    const std::string operation = "HostUtility " + CodeName(code);
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (code == APIAny_OpenParametersID) {
        const auto* owner = static_cast<const API_ParamOwnerType*>(par1);
        if (owner == nullptr) return Log(operation, APIERR_BADPARS);
        const std::string line = operation + " " + std::to_string(owner->libInd);
        std::vector<PartParam> list;
        if (GSErrCode err = ParamsOfIndex(owner->libInd, &list)) return Log(line, err);
        // Set only once the parameters could be read, so a failed open leaves an earlier one in
        // force. Only the index is kept, not the list.
        openIndex = owner->libInd;
        return Log(line, NoError);
    }
    if (code == APIAny_GetActParametersID) {
        auto* request = static_cast<API_GetParamsType*>(par1);
        // An index of 0 means nothing is open, so getting before opening or after closing is
        // refused.
        if (request == nullptr || openIndex == 0) return Log(operation, APIERR_BADPARS);
        std::vector<PartParam> list;
        // Reads the list again instead of using one from the opening, so a list set in between is
        // the one returned. Each call builds a new handle for the caller.
        if (GSErrCode err = ParamsOfIndex(openIndex, &list)) return Log(operation, err);
        GSHandle handle = BuildParamHandle(host.Mem(), list);
        if (handle == nullptr) return Log(operation, APIERR_MEMFULL);
        request->params = reinterpret_cast<API_AddParType**>(handle);
        return Log(operation, NoError);
    }
    if (code == APIAny_CloseParametersID) {
        // Succeeds even when nothing was open.
        openIndex = 0;
        return Log(operation, NoError);
    }
    return Log(operation, APIERR_BADREQUEST);
}

namespace {

// A table entry is a plain function with no object, so the host is looked up at the time of the
// call; without a current one the answer is APIERR_GENERAL.
GSErrCode TableGetLibPartParams(Int32 libPartIndex, API_LibPartParams* params)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Params().GetLibPartParams(libPartIndex, params) : APIERR_GENERAL;
}

GSErrCode TableDisposeLibPartParams(API_AddParType*** params)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Params().DisposeLibPartParams(params) : APIERR_GENERAL;
}

}  // namespace

// One table serves all hosts, since its functions hold no host of their own.
const HostParamTable& ParamService::Table()
{
    // HostUtility is the host's: it reaches Utility below after the other areas.
    static const HostParamTable table = {nullptr, TableGetLibPartParams, TableDisposeLibPartParams};
    return table;
}

}  // namespace sim
