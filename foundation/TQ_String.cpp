/*
 * Implements a UTF-16 string that owns its buffer, together with number parsing and formatting on
 * byte texts. Byte texts enter through ConvertAfter, which measures with one ConvertText call and
 * writes with a second; UTF-16 units enter through AssignUnits and AppendChars. When the current
 * buffer cannot take the result, these fill a new block and pass it to Adopt, which frees the old
 * one and sets buffer, length and capacity together. Length leaves out the terminator while
 * capacity counts it, so a held text needs capacity of at least length + 1. Comparison and search
 * run on shared templates whose mapping argument makes them exact or case-blind.
 */
#include "foundation/TQ_String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "WinText.h"

namespace {

constexpr UInt32 kMaxUnits = std::numeric_limits<UInt32>::max();

// The count is in units and must already include room for the terminator, which the caller writes
// itself.
GSUniChar* AllocateUnits(UInt32 count)
{
    return static_cast<GSUniChar*>(GS_MemoryManager_Allocate(size_t(count) * sizeof(GSUniChar)));
}

template <class Ch>
bool IsDigit(Ch c)
{
    return c >= Ch('0') && c <= Ch('9');
}

GSUniChar SameUnit(GSUniChar unit)
{
    return unit;
}

// Walks both texts unit by unit and orders them by the first mapped units that differ; a text that
// ends first sorts first. With count 0, "ab" against "abc" gives -1 at i = 2, while with count 2
// the loop ends before that and gives 0. Null sorts before everything, the empty text included.
template <class Map>
int CompareUnits(const GSUniChar* a, UInt32 lengthA, UInt32 positionA, const GSUniChar* b,
                 UInt32 lengthB, UInt32 positionB, UInt32 count, Map map)
{
    if (a == nullptr && b == nullptr) return 0;
    if (a == nullptr) return -1;
    if (b == nullptr) return 1;
    // A position past the text compares as its end rather than reading beyond it.
    const UInt32 restA = lengthA - std::min(positionA, lengthA);
    // Clamping the position first keeps the unsigned subtraction from wrapping: position 5 in a
    // text of length 3 leaves 0 units.
    const UInt32 restB = lengthB - std::min(positionB, lengthB);
    a += lengthA - restA;
    b += lengthB - restB;
    // With count 0 the loop has no limit of its own and stops at the end tests or at a difference.
    for (UInt32 i = 0; count == 0 || i < count; ++i) {
        const bool endA = i >= restA;
        const bool endB = i >= restB;
        if (endA && endB) return 0;
        if (endA) return -1;
        if (endB) return 1;
        const GSUniChar ua = map(a[i]);
        const GSUniChar ub = map(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return 0;
}

template <class Map>
bool UnitsMatch(const GSUniChar* text, const GSUniChar* other, UInt32 count, Map map)
{
    for (UInt32 i = 0; i < count; ++i) {
        if (map(text[i]) != map(other[i])) return false;
    }
    return true;
}

// Tries each position in turn and returns the first match. An empty search text is never found,
// and a start at or past the end gives -1.
template <class Map>
Int32 FindUnits(const GSUniChar* text, UInt32 length, const GSUniChar* other, UInt32 otherLength,
                UInt32 start, Map map)
{
    if (text == nullptr || other == nullptr || start >= length || otherLength == 0) return -1;
    // This must come before the loop, whose bound length - otherLength is unsigned and would wrap.
    // For lengths 5 and 2 the last position tried is 3.
    if (otherLength > length) return -1;
    for (UInt32 i = start; i <= length - otherLength; ++i) {
        if (UnitsMatch(text + i, other, otherLength, map)) return Int32(i);
    }
    return -1;
}

// Classifies the whole range: blanks, one optional sign, more blanks, then digits with at most one
// point or comma. "- 12,5" gives 2 and ".5" gives 2, but "12 " and "1e5" give 0 because nothing
// else may follow the digits.
template <class Ch>
int NumberKind(const Ch* p, const Ch* end)
{
    while (p < end && *p == Ch(' ')) ++p;
    if (p < end && (*p == Ch('+') || *p == Ch('-'))) ++p;
    while (p < end && *p == Ch(' ')) ++p;
    // Blanks or a sign without anything after them are not a number.
    if (p == end) return 0;
    bool separator = false;
    for (; p < end; ++p) {
        if (IsDigit(*p)) continue;
        const bool isSeparator = *p == Ch('.') || *p == Ch(',');
        // The separator counts only with a digit right behind it, so "12." is rejected; the end
        // test comes before p[1] is read.
        if (isSeparator && !separator && p + 1 < end && IsDigit(p[1])) {
            separator = true;
            continue;
        }
        return 0;
    }
    return separator ? 2 : 1;
}

// Any exponent beyond this takes every mantissa a text can give (about 1e-324
// to 1e308) to infinity or zero, so larger ones need not be read exactly.
constexpr int kExponentSaturation = 1000;

// Scales by ten to the exponent that follows an "e"/"E" with an optional sign;
// no digits leave the value as it is.
double ApplyExponent(double value, const char* p)
{
    int sign = 1;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = -1;
        ++p;
    }
    if (!IsDigit(*p)) return value;
    int exponent = 0;
    for (; IsDigit(*p); ++p) {
        // Once the value passes 1000 further digits are read but not added, so it peaks at 10009
        // and the int cannot overflow however long the text is.
        if (exponent <= kExponentSaturation) exponent = exponent * 10 + (*p - '0');
    }
    // Zero has to leave here: for "0e999" a factor of infinity times 0 would give NaN instead of
    // 0.
    if (value == 0.0 || !std::isfinite(value)) return value;
    exponent = std::min(exponent, kExponentSaturation);
    // Two steps so that a tiny mantissa with a large exponent (or the reverse)
    // does not overflow in the factor before it meets the mantissa.
    const int half = exponent / 2;
    // For 0.001 with exponent 310 the halves are 155 and 155, giving 1e152 and then 1e307, where a
    // single factor of 1e310 would already be infinity.
    return value * std::pow(10.0, sign * half) * std::pow(10.0, sign * (exponent - half));
}

// Prints through the C library into a stack buffer, or into a block of the
// exact size when the text is longer, and converts the text once.
template <class Print>
TQ_String FormatNumber(Print print)
{
    char local[64];
    const int needed = print(local, sizeof local);
    if (needed < 0) return TQ_String();
    // The returned length leaves out the terminator, so 63 characters still fit the 64 bytes and
    // 64 do not.
    if (size_t(needed) < sizeof local) return TQ_String(local, TQ_Enc_Ansi);
    char* large = static_cast<char*>(GS_MemoryManager_Allocate(size_t(needed) + 1));
    if (large == nullptr) return TQ_String();
    TQ_String result;
    // The text is taken only if the second run printed as much as the first announced; otherwise
    // the result stays null.
    if (print(large, size_t(needed) + 1) == needed) result.AssignAnsi(large);
    GS_MemoryManager_Free(large);
    return result;
}

}  // namespace

// The copy gets a buffer sized to the text, not to the other string's capacity. A failed
// allocation shows only as a null copy of a non-null string.
TQ_String::TQ_String(const TQ_String& other)
{
    CopyFrom(other);
}

TQ_String::TQ_String(TQ_String&& other) noexcept
    : buffer(other.buffer), length(other.length), capacity(other.capacity)
{
    // The block now belongs to this object, so the other one must forget it; Clear would free it
    // under the new owner.
    other.InitEmpty();
}

TQ_String::TQ_String(const char* text, UInt32 encoding)
{
    AssignEncoded(text, 0, encoding);
}

TQ_String::TQ_String(const void* bytes, UInt32 byteLength, UInt32 encoding)
{
    AssignEncoded(bytes, byteLength, encoding);
}

// An empty host text still gets a buffer of one unit, so it arrives as the empty string and not as
// the null one.
TQ_String::TQ_String(const GS::UniString& text)
{
    InitEmpty();
    AssignUnits(text.ToUStr(), text.GetLength());
}

TQ_String& TQ_String::operator=(const TQ_String& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

TQ_String& TQ_String::operator=(TQ_String&& other) noexcept
{
    if (this != &other) {
        // Freeing first means that the swaps hand the other string the null state, with no block
        // left to release.
        Clear();
        std::swap(buffer, other.buffer);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }
    return *this;
}

void TQ_String::Clear()
{
    if (buffer != nullptr) GS_MemoryManager_Free(buffer);
    InitEmpty();
}

void TQ_String::InitEmpty()
{
    buffer = nullptr;
    length = 0;
    capacity = 0;
}

// The null and the empty string both become an empty host string, so the difference between them
// does not survive the round trip.
GS::UniString TQ_String::ToUniString() const
{
    if (buffer == nullptr) return GS::UniString();
    return GS::UniString(buffer, length);
}

// Takes ownership of the new block. The old one is freed here, so anything still needed from it
// must have been copied before the call.
void TQ_String::Adopt(GSUniChar* newBuffer, UInt32 newLength, UInt32 newCapacity)
{
    if (buffer != nullptr) GS_MemoryManager_Free(buffer);
    buffer = newBuffer;
    length = newLength;
    capacity = newCapacity;
}

// The units may lie inside this string's own buffer: the old buffer is freed
// only after they have been copied.
bool TQ_String::AssignUnits(const GSUniChar* units, UInt32 count)
{
    // At this count, count + 1 would wrap to 0 and the capacity test below would pass for a buffer
    // that is too small.
    if (count == kMaxUnits) {
        Clear();
        return false;
    }
    // A buffer that is large enough is reused and never shrunk. The move must tolerate overlap, as
    // AssignMid may pass units from the middle of this same buffer.
    if (capacity >= count + 1) {
        std::memmove(buffer, units, size_t(count) * sizeof(GSUniChar));
        buffer[count] = 0;
        length = count;
        return true;
    }
    GSUniChar* fresh = AllocateUnits(count + 1);
    if (fresh == nullptr) {
        Clear();
        return false;
    }
    std::memcpy(fresh, units, size_t(count) * sizeof(GSUniChar));
    fresh[count] = 0;
    Adopt(fresh, count, count + 1);
    return true;
}

// Converts the bytes into the buffer after its first keptUnits units.
TQ_String::ConvertResult TQ_String::ConvertAfter(UInt32 keptUnits, const void* bytes,
                                                 UInt32 byteLength, UInt32 encoding)
{
    // With no target this call only measures. The byte count includes the terminator, which is why
    // the lengths computed below subtract one unit.
    const Int32 needed = ConvertText(encoding, bytes, byteLength, TQ_Enc_Utf16LE, nullptr, 0, true);
    // Fewer bytes than one unit cannot hold even the terminator, so this counts as a failed
    // conversion and the string is left alone.
    if (needed < Int32(sizeof(GSUniChar))) return ConvertResult::ConversionFailed;
    // Total is the capacity needed, terminator included. Keeping 3 units and adding "ab" needs 6
    // bytes, or 3 units, so total is 6 and the final length 5.
    const UInt64 total = UInt64(keptUnits) + UInt32(needed) / sizeof(GSUniChar);
    if (total > kMaxUnits) {
        Clear();
        return ConvertResult::AllocationFailed;
    }
    const UInt32 targetBytes = UInt32(needed);
    const char* source = static_cast<const char*>(bytes);
    const char* own = reinterpret_cast<const char*>(buffer);
    // Bytes that start inside the own buffer could be overwritten while they are still being read,
    // so they go to a new block even when the capacity would do.
    const bool sourceInBuffer =
        own != nullptr && source >= own && source < own + size_t(capacity) * sizeof(GSUniChar);
    if (total <= capacity && !sourceInBuffer) {
        const Int32 written = ConvertText(encoding, bytes, byteLength, TQ_Enc_Utf16LE,
                                          buffer + keptUnits, targetBytes, true);
        if (written < Int32(sizeof(GSUniChar))) return ConvertResult::ConversionFailed;
        length = keptUnits + UInt32(written) / sizeof(GSUniChar) - 1;
        return ConvertResult::Ok;
    }
    GSUniChar* fresh = AllocateUnits(UInt32(total));
    if (fresh == nullptr) {
        Clear();
        return ConvertResult::AllocationFailed;
    }
    // The old terminator is left behind, since the converted text is written in its place and
    // brings its own.
    if (keptUnits > 0) std::memcpy(fresh, buffer, size_t(keptUnits) * sizeof(GSUniChar));
    const Int32 written = ConvertText(encoding, bytes, byteLength, TQ_Enc_Utf16LE,
                                      fresh + keptUnits, targetBytes, true);
    if (written < Int32(sizeof(GSUniChar))) {
        // Not adopted yet, so the block has to be freed here; the string still holds its old
        // buffer and text.
        GS_MemoryManager_Free(fresh);
        return ConvertResult::ConversionFailed;
    }
    Adopt(fresh, keptUnits + UInt32(written) / sizeof(GSUniChar) - 1, UInt32(total));
    return ConvertResult::Ok;
}

bool TQ_String::CopyFrom(const TQ_String& other)
{
    if (this == &other) return true;
    // A null source makes this string null too, rather than empty, and counts as success.
    if (other.buffer == nullptr) {
        Clear();
        return true;
    }
    return AssignUnits(other.buffer, other.length);
}

bool TQ_String::AssignAnsi(const char* text)
{
    return AssignEncoded(text, 0, TQ_Enc_Ansi);
}

bool TQ_String::AssignEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding)
{
    if (bytes == nullptr) {
        Clear();
        return true;
    }
    // Empty texts are common (every cleared tag holds thirteen): no
    // conversion for them.
    if (byteLength == 0 && (encoding == TQ_Enc_Ansi || encoding == TQ_Enc_Utf8) &&
        *static_cast<const char*>(bytes) == '\0') {
        // Only the two encodings that end a text with a single zero byte come here, because the
        // test above reads just one byte.
        static const GSUniChar kNone[1] = {0};
        return AssignUnits(kNone, 0);
    }
    return ConvertAfter(0, bytes, byteLength, encoding) == ConvertResult::Ok;
}

bool TQ_String::AssignJoinAnsi(const char* a, UInt32 countA, const char* b, UInt32 countB,
                               const char* c, UInt32 countC)
{
    // If all three parts are null or empty nothing is appended, and the string stays null from
    // this call.
    Clear();
    const std::pair<const char*, UInt32> segments[] = {{a, countA}, {b, countB}, {c, countC}};
    for (const auto& [text, count] : segments) {
        if (text == nullptr || *text == 0) continue;
        UInt32 bytes = UInt32(std::strlen(text));
        // The count limits bytes, not characters, and cannot extend a part: 5 on "abc" still takes
        // 3, and 0 takes all.
        if (count != 0 && count < bytes) bytes = count;
        // Each part is converted behind the ones before it. If one fails, the parts already joined
        // are dropped, so no half-joined text remains.
        if (!AppendEncoded(text, bytes, TQ_Enc_Ansi)) {
            Clear();
            return false;
        }
    }
    return true;
}

UInt32 TQ_String::AssignDetect(const void* bytes, UInt32 byteLength, bool sniff,
                               UInt32 defaultEncoding)
{
    UInt32 markLength = 0;
    const UInt32 encoding = GuessEncoding(bytes, byteLength, sniff, defaultEncoding, &markLength);
    if (bytes == nullptr) {
        Clear();
        return encoding;
    }
    // The subtraction below relies on this clamp; a mark longer than the data would wrap it.
    markLength = std::min(markLength, byteLength);
    const UInt32 rest = byteLength - markLength;
    // A byte length of 0 would mean "up to the terminator" to the conversion.
    if (rest == 0) {
        AssignUnits(u"", 0);
        return encoding;
    }
    // Codes below the ANSI one are converted as ANSI, yet the caller gets the code as guessed. The
    // return value does not tell whether the conversion worked.
    AssignEncoded(static_cast<const char*>(bytes) + markLength, rest,
                  encoding < TQ_Enc_Ansi ? UInt32(TQ_Enc_Ansi) : encoding);
    return encoding;
}

// Only grows. When the capacity already suffices the text stays even with keep false, so callers
// that want an empty buffer must reset the length themselves, as AssignConcat does. A null string
// that grows becomes an empty one.
bool TQ_String::Reserve(UInt32 newCapacity, bool keep)
{
    if (capacity >= newCapacity) return true;
    GSUniChar* fresh = AllocateUnits(newCapacity);
    if (fresh == nullptr) {
        Clear();
        return false;
    }
    const UInt32 kept = keep ? length : 0;
    if (kept > 0) std::memcpy(fresh, buffer, size_t(kept) * sizeof(GSUniChar));
    fresh[kept] = 0;
    Adopt(fresh, kept, newCapacity);
    return true;
}

// Unlike Reserve this sets the exact capacity, so it can also shrink the buffer and cut the text.
bool TQ_String::SetCapacity(UInt32 newCapacity, bool keep)
{
    // No room even for the terminator: nothing but the null string fits.
    if (newCapacity == 0) {
        Clear();
        return true;
    }
    GSUniChar* fresh = AllocateUnits(newCapacity);
    if (fresh == nullptr) {
        Clear();
        return false;
    }
    // One unit is held back for the terminator: a text of 10 units set to capacity 6 keeps 5.
    const UInt32 kept = keep ? std::min(length, newCapacity - 1) : 0;
    if (kept > 0) std::memcpy(fresh, buffer, size_t(kept) * sizeof(GSUniChar));
    fresh[kept] = 0;
    Adopt(fresh, kept, newCapacity);
    return true;
}

// The units may lie inside this string's own buffer (appending a string to
// itself): a grown buffer is filled before the old one is freed.
bool TQ_String::AppendChars(const GSUniChar* units, UInt32 count)
{
    // Nothing to append counts as success and changes nothing, so a null string stays null even
    // when an empty one is appended.
    if (units == nullptr || count == 0) return true;
    // Summed in 64 bits so that two long texts cannot wrap to a small size and slip past the limit
    // check.
    const UInt64 needed = UInt64(length) + count + 1;
    if (needed > kMaxUnits) {
        Clear();
        return false;
    }
    if (needed <= capacity) {
        std::memmove(buffer + length, units, size_t(count) * sizeof(GSUniChar));
        length += count;
        // Written after the move, because when a string is appended to itself the first moved unit
        // lands on the old terminator.
        buffer[length] = 0;
        return true;
    }
    // The new block has exactly the size needed, so a run of appends allocates each time unless
    // the caller reserves the room first.
    GSUniChar* fresh = AllocateUnits(UInt32(needed));
    if (fresh == nullptr) {
        Clear();
        return false;
    }
    if (length > 0) std::memcpy(fresh, buffer, size_t(length) * sizeof(GSUniChar));
    std::memcpy(fresh + length, units, size_t(count) * sizeof(GSUniChar));
    fresh[needed - 1] = 0;
    Adopt(fresh, UInt32(needed - 1), UInt32(needed));
    return true;
}

bool TQ_String::AppendEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding)
{
    if (bytes == nullptr) return true;
    return ConvertAfter(length, bytes, byteLength, encoding) == ConvertResult::Ok;
}

bool TQ_String::AssignConcat(const TQ_String& a, const TQ_String& b)
{
    // Null results only from two nulls; a null and an empty string join to an empty one.
    if (a.buffer == nullptr && b.buffer == nullptr) {
        Clear();
        return true;
    }
    // Reserving room in this string could throw away the text of an operand, so the join is built
    // in a temporary and moved in.
    if (this == &a || this == &b) {
        TQ_String joined;
        const bool ok = joined.AssignConcat(a, b);
        *this = std::move(joined);
        return ok;
    }
    const UInt64 total = UInt64(a.length) + b.length;
    if (total >= kMaxUnits || !Reserve(UInt32(total + 1), false)) {
        Clear();
        return false;
    }
    // Reserve may have returned with the old text in place. From here both appends fit the
    // reserved room and do not allocate.
    length = 0;
    buffer[0] = 0;
    return AppendChars(a.buffer, a.length) && AppendChars(b.buffer, b.length);
}

int TQ_String::Compare(const TQ_String& other, UInt32 position, UInt32 otherPosition,
                       UInt32 count) const
{
    return CompareUnits(buffer, length, position, other.buffer, other.length, otherPosition, count,
                        SameUnit);
}

int TQ_String::CompareNoCase(const TQ_String& other, UInt32 position, UInt32 otherPosition,
                             UInt32 count) const
{
    return CompareUnits(buffer, length, position, other.buffer, other.length, otherPosition, count,
                        CharLowerUnit);
}

// Two null strings are not less than each other, which a strict ordering for sorted containers
// requires.
bool TQ_String::Less(const TQ_String& a, const TQ_String& b)
{
    if (a.buffer == nullptr) return b.buffer != nullptr;
    if (b.buffer == nullptr) return false;
    return a.Compare(b) < 0;
}

// A null text converts to the null string and therefore equals only a null string, not an empty
// one.
bool TQ_String::EqualsTextNoCase(const char* ansiText) const
{
    const TQ_String other(ansiText, TQ_Enc_Ansi);
    return CompareNoCase(other) == 0;
}

bool TQ_String::EndsWith(const TQ_String& other) const
{
    if (buffer == nullptr || other.buffer == nullptr) return false;
    // An empty ending does not count as a match. The length check also keeps the start position
    // below from wrapping.
    if (other.length == 0 || other.length > length) return false;
    return UnitsMatch(buffer + length - other.length, other.buffer, other.length, SameUnit);
}

// An empty other text matches nowhere. The sum of index and length is taken in 64 bits, so a huge
// index cannot wrap around and seem to fit.
bool TQ_String::MatchesAt(const TQ_String& other, UInt32 index) const
{
    if (buffer == nullptr || other.buffer == nullptr || other.length == 0) return false;
    if (index != 0 && index >= length) return false;
    // The other text must fit before the end, or the match would read past it.
    if (UInt64(index) + other.length > length) return false;
    return UnitsMatch(buffer + index, other.buffer, other.length, SameUnit);
}

Int32 TQ_String::Find(const TQ_String& other, UInt32 start) const
{
    return FindUnits(buffer, length, other.buffer, other.length, start, SameUnit);
}

Int32 TQ_String::FindNoCase(const TQ_String& other, UInt32 start) const
{
    return FindUnits(buffer, length, other.buffer, other.length, start, CharLowerUnit);
}

Int32 TQ_String::FindChar(char ansiChar, UInt32 start) const
{
    if (buffer == nullptr || start >= length || ansiChar == 0) return -1;
    const GSUniChar unit = CharToUtf16(ansiChar, TQ_Enc_Ansi);
    // A character that yields no unit cannot occur in the text, so the search ends here.
    if (unit == 0) return -1;
    for (UInt32 i = start; i < length; ++i) {
        if (buffer[i] == unit) return Int32(i);
    }
    return -1;
}

Int32 TQ_String::FindLast(const TQ_String& other) const
{
    if (buffer == nullptr || other.buffer == nullptr || other.length == 0 || length == 0) return -1;
    if (other.length > length) return -1;
    // The counter starts one above the last possible position and drops inside the test, so
    // position 0 is still tried without the unsigned value going below zero. Lengths 5 and 2 start
    // at 4 and try 3 down to 0.
    for (UInt32 i = length - other.length + 1; i-- > 0;) {
        if (UnitsMatch(buffer + i, other.buffer, other.length, SameUnit)) return Int32(i);
    }
    return -1;
}

Int32 TQ_String::FindLastChar(char ansiChar) const
{
    if (buffer == nullptr || ansiChar == 0 || length == 0) return -1;
    const GSUniChar unit = CharToUtf16(ansiChar, TQ_Enc_Ansi);
    if (unit == 0) return -1;
    for (UInt32 i = length; i-- > 0;) {
        if (buffer[i] == unit) return Int32(i);
    }
    return -1;
}

// False only when the allocation fails; a source without that range leaves
// the null string.
bool TQ_String::AssignMid(const TQ_String& source, UInt32 start, UInt32 count)
{
    // A start equal to the length is allowed and gives the empty string; only a start beyond it
    // gives null.
    if (source.buffer == nullptr || start > source.length) {
        Clear();
        return true;
    }
    // The count is cut to what is left: start 3 and count 10 in a text of 5 take 2 units. The
    // source may be this string itself, as AssignUnits handles units from its own buffer.
    return AssignUnits(source.buffer + start, std::min(count, source.length - start));
}

TQ_String TQ_String::Mid(UInt32 start, UInt32 count) const
{
    TQ_String result;
    if (buffer != nullptr && start <= length) result.AssignMid(*this, start, count);
    return result;
}

TQ_String TQ_String::MidToEnd(UInt32 start) const
{
    if (buffer == nullptr || start > length) return TQ_String();
    return Mid(start, length - start);
}

// Takes count units that end skipAtEnd units before the end: length 10, count 3 and skip 2 give
// units 5 to 7. Unlike Mid it does not cut a count that is too large but returns the null string.
TQ_String TQ_String::Right(UInt32 count, UInt32 skipAtEnd) const
{
    TQ_String result;
    if (buffer == nullptr || UInt64(count) + skipAtEnd > length) return result;
    result.AssignUnits(buffer + (length - skipAtEnd - count), count);
    return result;
}

GSUniChar TQ_String::GetChar(UInt32 index) const
{
    if (buffer == nullptr || index >= length) return 0;
    return buffer[index];
}

char TQ_String::GetAnsiChar(UInt32 index) const
{
    if (buffer == nullptr || index >= length) return 0;
    char bytes[8];
    const Int32 written = ConvertText(TQ_Enc_Utf16LE, buffer + index, sizeof(GSUniChar),
                                      TQ_Enc_Ansi, bytes, sizeof bytes, false);
    // A unit that does not convert to exactly one byte comes back as a question mark, while an
    // index outside the text gives 0.
    return written == 1 ? bytes[0] : '?';
}

void TQ_String::SetAnsiChar(UInt32 index, char ansiChar)
{
    if (buffer == nullptr || index >= length) return;
    // A 0 unit inside the text would cut it short for every NUL-terminated reader.
    const GSUniChar unit = CharToUtf16(ansiChar, TQ_Enc_Ansi);
    if (unit != 0) buffer[index] = unit;
}

// Runs the same scan twice: the first pass adds up the exact result length, the second copies into
// a buffer reserved once. Replacing "X" by "yy" in "aXbX" counts 1 + 2 + 1 + 2 = 6 and reserves 7.
// Inserted text is not searched again.
TQ_String TQ_String::ReplaceAll(const TQ_String& what, const TQ_String& with) const
{
    if (buffer == nullptr || what.buffer == nullptr || with.buffer == nullptr) return TQ_String();
    // An empty search text would match everywhere without moving the scan forward, so the loops
    // below would never end.
    if (what.length == 0) return *this;
    const auto matchesAt = [&](UInt32 i) {
        return i + what.length <= length &&
               UnitsMatch(buffer + i, what.buffer, what.length, SameUnit);
    };
    UInt64 total = 0;
    for (UInt32 i = 0; i < length;) {
        if (matchesAt(i)) {
            total += with.length;
            // Matches do not overlap: "aa" in "aaa" is found once and the last "a" stays.
            i += what.length;
        } else {
            ++total;
            ++i;
        }
    }
    TQ_String result;
    if (total >= kMaxUnits || !result.Reserve(UInt32(total + 1), false)) return TQ_String();
    // Start of the stretch not copied yet. Units between matches are copied in one piece at the
    // next match, and the last stretch after the loop.
    UInt32 copiedFrom = 0;
    for (UInt32 i = 0; i < length;) {
        if (matchesAt(i)) {
            result.AppendChars(buffer + copiedFrom, i - copiedFrom);
            result.AppendChars(with.buffer, with.length);
            i += what.length;
            copiedFrom = i;
        } else {
            ++i;
        }
    }
    result.AppendChars(buffer + copiedFrom, length - copiedFrom);
    return result;
}

TQ_String TQ_String::ReplaceChar(char from, char to) const
{
    TQ_String result(*this);
    if (result.buffer == nullptr) return result;
    const GSUniChar fromUnit = CharToUtf16(from, TQ_Enc_Ansi);
    const GSUniChar toUnit = CharToUtf16(to, TQ_Enc_Ansi);
    for (UInt32 i = 0; i < result.length; ++i) {
        if (result.buffer[i] == fromUnit) result.buffer[i] = toUnit;
    }
    return result;
}

TQ_String TQ_String::Trim(bool left, bool right, bool tabs) const
{
    if (buffer == nullptr) return TQ_String();
    // Only the space and, on request, the tab are trimmed; line breaks stay.
    const auto blank = [tabs](GSUniChar unit) { return unit == u' ' || (tabs && unit == u'\t'); };
    UInt32 first = 0;
    UInt32 end = length;
    if (left) {
        while (first < end && blank(buffer[first])) ++first;
    }
    if (right) {
        while (end > first && blank(buffer[end - 1])) --end;
    }
    // If everything was trimmed the range is empty but valid, so the result is the empty string
    // and not null.
    return Mid(first, end - first);
}

int TQ_String::IsNumber() const
{
    if (buffer == nullptr) return 0;
    return NumberKind(buffer, buffer + length);
}

TQ_ByteText TQ_String::ToBytes(UInt32 encoding) const
{
    TQ_ByteText out;
    out.encoding = encoding;
    // The null and the empty string both give just the terminator; a source
    // length of 0 tells the conversion to stop at the first NUL.
    static const GSUniChar kNoText[1] = {0};
    const bool hasText = buffer != nullptr && length > 0;
    // The conversion takes its source size as 32-bit bytes, so a text whose byte size would not
    // fit is refused. Like the other failures, this returns null bytes and count 0 with the
    // encoding filled in.
    if (hasText && length > kMaxUnits / sizeof(GSUniChar)) return out;
    const GSUniChar* source = hasText ? buffer : kNoText;
    const UInt32 sourceBytes = hasText ? length * UInt32(sizeof(GSUniChar)) : 0;
    const Int32 needed =
        ConvertText(TQ_Enc_Utf16LE, source, sourceBytes, encoding, nullptr, 0, true);
    if (needed <= 0) return out;
    char* bytes = static_cast<char*>(GS_MemoryManager_Allocate(size_t(needed)));
    if (bytes == nullptr) return out;
    const Int32 written =
        ConvertText(TQ_Enc_Utf16LE, source, sourceBytes, encoding, bytes, UInt32(needed), true);
    if (written <= 0) {
        GS_MemoryManager_Free(bytes);
        return out;
    }
    out.bytes = bytes;
    out.count = UInt32(written);
    return out;
}

TQ_String ConcatStrings(const TQ_String& a, const TQ_String& b)
{
    TQ_String result;
    result.AssignConcat(a, b);
    return result;
}

TQ_String ConcatStringAnsi(const TQ_String& string, const char* ansiText)
{
    TQ_String result;
    // Stops when the copy failed, so that the appended text is not returned alone as if it were
    // the whole.
    if (!result.CopyFrom(string)) return result;
    result.AppendAnsi(ansiText);
    return result;
}

TQ_String ConcatAnsiString(const char* ansiText, const TQ_String& string)
{
    if (ansiText == nullptr) return string;
    TQ_String result(ansiText, TQ_Enc_Ansi);
    // The text was not null, so a null string here means it could not be converted or stored;
    // appending would return only the second half.
    if (result.IsNull()) return result;
    result.Append(string);
    return result;
}

// Two null texts are not equal here, whereas two null strings compare as equal in TQ_String.
bool EqualText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return false;
    return std::strcmp(a, b) == 0;
}

int TextIsNumber(const char* text)
{
    if (text == nullptr) return 0;
    return NumberKind(text, text + std::strlen(text));
}

UInt32 TextLength(const char* text)
{
    return text == nullptr ? 0 : UInt32(std::strlen(text));
}

// Skips to the first digit, minus, point or comma and ignores whatever follows the number.
// "h=-2,5e1 m" reads 2, adds 5 * 0.1, scales 2.5 by ten and returns -25. Null and empty texts give
// 0, while a text without such a character gives the sentinel.
double TextToDouble(const char* text)
{
    if (text == nullptr || *text == 0) return 0.0;
    const char* p = text;
    while (*p != 0 && !IsDigit(*p) && *p != '-' && *p != '.' && *p != ',') ++p;
    if (*p == 0) return TQ_NoDouble;
    double sign = 1.0;
    if (*p == '-') {
        sign = -1.0;
        ++p;
    }
    double value = 0.0;
    for (; IsDigit(*p); ++p) value = value * 10.0 + (*p - '0');
    // Point and comma both start the decimals, so "1,234" reads as 1.234 and not as a thousand. A
    // separator without a digit behind it makes the whole text no number.
    if (*p == '.' || *p == ',') {
        ++p;
        if (!IsDigit(*p)) return TQ_NoDouble;
        double factor = 0.1;
        for (; IsDigit(*p); ++p) {
            value += (*p - '0') * factor;
            factor /= 10.0;
        }
    }
    if (*p == 'e' || *p == 'E') value = ApplyExponent(value, p + 1);
    return sign * value;
}

// Digits beyond the 32-bit range wrap modulo 2^32, as 32-bit arithmetic does,
// but without relying on signed overflow.
Int32 TextToInt(const char* text)
{
    if (text == nullptr || *text == 0) return 0;
    const char* p = text;
    while (*p != 0 && !IsDigit(*p) && *p != '-') ++p;
    if (*p == 0) return TQ_NoInt;
    bool negative = false;
    if (*p == '-') {
        // A minus followed by the end, a blank or another sign gives 0 instead of searching on, so
        // "- 5" is 0. The unsigned cast keeps bytes above 127 from counting as smaller than the
        // digit.
        if (static_cast<unsigned char>(p[1]) < '0') return 0;
        negative = true;
        ++p;
    }
    UInt64 value = 0;
    // Masking after every digit keeps the 64-bit product from overflowing; "4294967297" ends as 1.
    for (; IsDigit(*p); ++p) value = (value * 10 + UInt64(*p - '0')) & 0xFFFFFFFFu;
    UInt32 bits = UInt32(value);
    // Negated as unsigned, so "-2147483648" also comes out right although its positive value does
    // not fit Int32.
    if (negative) bits = 0u - bits;
    return static_cast<Int32>(bits);
}

TQ_String FormatLong(Int32 value, UInt32 width)
{
    if (width == 0) {
        return FormatNumber([value](char* out, size_t size) {
            return std::snprintf(out, size, "%ld", long(value));
        });
    }
    // Builds the format with the width in it: 6 gives "%6ld", which prints 42 behind four blanks.
    // The longest case, ten width digits, takes 14 bytes with the terminator.
    char format[16];
    std::snprintf(format, sizeof format, "%c%uld", '%', width);
    return FormatNumber([&format, value](char* out, size_t size) {
        return std::snprintf(out, size, format, long(value));
    });
}

TQ_String FormatDouble(double value, Int32 precision)
{
    if (precision < 0) {
        return FormatNumber(
            [value](char* out, size_t size) { return std::snprintf(out, size, "%g", value); });
    }
    // Fixed notation can be long: 1e308 has 309 digits before the point, which is when
    // FormatNumber leaves its stack buffer.
    return FormatNumber([value, precision](char* out, size_t size) {
        return std::snprintf(out, size, "%.*f", int(precision), value);
    });
}

// Assembles the format from two parts: width 8 and precision 2 give "%8.2f", width 8 and precision
// 0 give "%8g". To print without decimals in fixed notation, use FormatDouble with precision 0.
TQ_String FormatDoubleWidth(double value, UInt32 width, UInt32 precision)
{
    char widthText[16] = "";
    if (width != 0) std::snprintf(widthText, sizeof widthText, "%u", width);
    char precisionText[16] = "g";
    if (precision != 0) std::snprintf(precisionText, sizeof precisionText, ".%uf", precision);
    char format[40];
    std::snprintf(format, sizeof format, "%c%s%s", '%', widthText, precisionText);
    return FormatNumber([&format, value](char* out, size_t size) {
        return std::snprintf(out, size, format, value);
    });
}
