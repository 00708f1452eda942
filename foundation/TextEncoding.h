// Byte-level text conversion between the numbered encodings, byte-order-mark
// detection and the UTF-8 validity test.
#pragma once

#include "GSRoot.h"

enum TQ_StringEncoding : UInt32 {
    TQ_Enc_Other = 1,  // not convertible; only reported by mark detection
    TQ_Enc_Ansi = 2,   // the system ANSI code page
    TQ_Enc_Utf7 = 10,
    TQ_Enc_Utf8 = 11,
    TQ_Enc_Utf16LE = 12,  // the string's own form
    TQ_Enc_Utf16BE = 13,
    TQ_Enc_Utf32LE = 14,
    TQ_Enc_Utf32BE = 15,
    TQ_Enc_UsAscii = 100,
    TQ_Enc_MacRoman = 101,
    TQ_Enc_Windows1252 = 102,
    TQ_Enc_Latin1 = 103,
};

// Results of ConvertText below 0.
constexpr Int32 TQ_ConvFailed = -1;
constexpr Int32 TQ_ConvTargetTooSmall = -2;
constexpr Int32 TQ_ConvNullSource = -3;
constexpr Int32 TQ_ConvBadSource = -4;
constexpr Int32 TQ_ConvBadTarget = -5;

// Converts sourceLength bytes (0: up to the source's terminator) from one
// encoding to another. A null target asks for the size. Returns the bytes
// written or needed (terminator included when terminate is set), or one of the
// negative results above.
Int32 ConvertText(UInt32 sourceEncoding, const void* source, UInt32 sourceLength,
                  UInt32 targetEncoding, void* target, UInt32 targetSize, bool terminate);

// The Windows code page of an encoding id, 0 (the system default) otherwise.
UInt32 EncodingToCodePage(UInt32 encoding);

// Length of the byte-order mark at the start of the bytes (0 when none); its
// encoding id (0 when none) goes to encoding, which may be null.
UInt32 DetectByteOrderMark(const void* bytes, UInt32 count, UInt32* encoding);

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
// With requireMultibyte, at least one sequence of two or more bytes must occur.
bool IsValidUtf8(const void* bytes, UInt32 count, bool requireMultibyte);

// One byte of an encoding as one UTF-16 unit; 0 when it does not convert.
GSUniChar CharToUtf16(char byte, UInt32 encoding);

// The encoding of bytes whose encoding is not given: a byte-order mark decides
// (its length goes to markLength, 0 when none); without one, defaultEncoding
// unless sniff is set, in which case the bytes are tried as UTF-32 LE/BE, as
// UTF-16 LE/BE by the share of zero bytes at even and odd positions, then as
// UTF-8. Returns 0 when nothing fits (convert as the system ANSI code page).
// Null bytes count as an empty run.
UInt32 GuessEncoding(const void* bytes, UInt32 count, bool sniff, UInt32 defaultEncoding,
                     UInt32* markLength);
