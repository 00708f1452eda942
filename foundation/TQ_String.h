// The module's text type: UTF-16 code units in a buffer from the host memory
// manager, converted to and from byte texts through ConvertText. A string is
// either null (no buffer) or holds a NUL-terminated text, possibly empty; the
// two compare, search and join differently, so callers can tell "no text" from
// "empty text". Operations never throw: a failed allocation leaves the null
// string and is reported by the result.
#pragma once

#include "GSRoot.h"
#include "GSString.h"
#include "foundation/TextEncoding.h"

// A string converted to bytes. The caller owns the bytes and frees them with
// GS_MemoryManager_Free; count includes the terminator.
struct TQ_ByteText {
    char* bytes = nullptr;
    UInt32 count = 0;
    UInt32 encoding = 0;
};

class TQ_String {
public:
    TQ_String() = default;
    TQ_String(const TQ_String& other);
    TQ_String(TQ_String&& other) noexcept;
    // A NUL-terminated byte text; null or unconvertible text gives the null string.
    explicit TQ_String(const char* text, UInt32 encoding = TQ_Enc_Ansi);
    // byteLength 0: the bytes run to their terminator.
    TQ_String(const void* bytes, UInt32 byteLength, UInt32 encoding);
    // Built in place from the host's string; the result is never null.
    explicit TQ_String(const GS::UniString& text);
    ~TQ_String() { Clear(); }

    TQ_String& operator=(const TQ_String& other);
    TQ_String& operator=(TQ_String&& other) noexcept;

    // Frees the buffer and leaves the null string; the object stays usable.
    void Clear();
    // Forgets the buffer without freeing it, for strings built in raw memory.
    void InitEmpty();

    const GSUniChar* Units() const { return buffer; }
    UInt32 Length() const { return length; }
    UInt32 Capacity() const { return capacity; }
    bool IsNull() const { return buffer == nullptr; }
    GS::UniString ToUniString() const;

    // Assignment. On a failed allocation the string becomes null and the
    // result is false; a failed conversion leaves the string as it was.
    bool CopyFrom(const TQ_String& other);
    bool AssignAnsi(const char* text);
    bool AssignEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding);
    // Up to three ANSI texts, each cut to its count (0: the whole text).
    bool AssignJoinAnsi(const char* a, UInt32 countA, const char* b = nullptr, UInt32 countB = 0,
                        const char* c = nullptr, UInt32 countC = 0);
    // Sets the string from bytes of unknown encoding; returns the encoding
    // decided on (see GuessEncoding).
    UInt32 AssignDetect(const void* bytes, UInt32 byteLength, bool sniff, UInt32 defaultEncoding);

    bool Reserve(UInt32 newCapacity, bool keep);
    bool SetCapacity(UInt32 newCapacity, bool keep);

    bool AppendChars(const GSUniChar* units, UInt32 count);
    bool Append(const TQ_String& other) { return AppendChars(other.buffer, other.length); }
    bool AppendEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding);
    bool AppendAnsi(const char* text) { return AppendEncoded(text, 0, TQ_Enc_Ansi); }
    bool AssignConcat(const TQ_String& a, const TQ_String& b);

    // -1, 0 or 1 over count units (0: to the ends) from the two positions.
    int Compare(const TQ_String& other, UInt32 position = 0, UInt32 otherPosition = 0,
                UInt32 count = 0) const;
    int CompareNoCase(const TQ_String& other, UInt32 position = 0, UInt32 otherPosition = 0,
                      UInt32 count = 0) const;
    // The null string sorts before every text.
    static bool Less(const TQ_String& a, const TQ_String& b);
    bool EqualsTextNoCase(const char* ansiText) const;
    bool EndsWith(const TQ_String& other) const;
    bool MatchesAt(const TQ_String& other, UInt32 index) const;

    // Positions of a match, -1 when none.
    Int32 Find(const TQ_String& other, UInt32 start = 0) const;
    Int32 FindNoCase(const TQ_String& other, UInt32 start = 0) const;
    Int32 FindChar(char ansiChar, UInt32 start = 0) const;
    Int32 FindLast(const TQ_String& other) const;
    Int32 FindLastChar(char ansiChar) const;

    bool AssignMid(const TQ_String& source, UInt32 start, UInt32 count);
    TQ_String Mid(UInt32 start, UInt32 count) const;
    TQ_String MidToEnd(UInt32 start) const;
    TQ_String Right(UInt32 count, UInt32 skipAtEnd = 0) const;
    GSUniChar GetChar(UInt32 index) const;
    char GetAnsiChar(UInt32 index) const;
    void SetAnsiChar(UInt32 index, char ansiChar);
    TQ_String ReplaceAll(const TQ_String& what, const TQ_String& with) const;
    TQ_String ReplaceChar(char from, char to) const;
    TQ_String Trim(bool left, bool right, bool tabs) const;

    // 0 not a number, 1 integer, 2 decimal.
    int IsNumber() const;

    TQ_ByteText ToBytes(UInt32 encoding) const;

private:
    enum class ConvertResult { Ok, ConversionFailed, AllocationFailed };

    ConvertResult ConvertAfter(UInt32 keptUnits, const void* bytes, UInt32 byteLength,
                               UInt32 encoding);
    bool AssignUnits(const GSUniChar* units, UInt32 count);
    void Adopt(GSUniChar* newBuffer, UInt32 newLength, UInt32 newCapacity);

    GSUniChar* buffer = nullptr;
    UInt32 length = 0;
    UInt32 capacity = 0;
};

TQ_String ConcatStrings(const TQ_String& a, const TQ_String& b);
TQ_String ConcatStringAnsi(const TQ_String& string, const char* ansiText);
TQ_String ConcatAnsiString(const char* ansiText, const TQ_String& string);

// Helpers on NUL-terminated byte texts, as read from files and settings.
bool EqualText(const char* a, const char* b);
int TextIsNumber(const char* text);
UInt32 TextLength(const char* text);

// Sentinels of texts that hold no number.
constexpr double TQ_NoDouble = 1.7976931348623157e308;
constexpr Int32 TQ_NoInt = 2147483647;

double TextToDouble(const char* text);
Int32 TextToInt(const char* text);

TQ_String FormatLong(Int32 value, UInt32 width = 0);
// A negative precision gives the shortest form ("%g").
TQ_String FormatDouble(double value, Int32 precision);
// Precision 0 gives the shortest form ("%g"), width 0 no padding.
TQ_String FormatDoubleWidth(double value, UInt32 width, UInt32 precision);
