// Text conversion of any bytes with the encoding guess: the first byte picks
// whether the bytes are sniffed and the encoding taken without a mark; the
// text then goes to bytes and back in each form that can hold it.
#include "FuzzHost.h"
#include "foundation/TQ_String.h"
#include "foundation/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("TextConversion", data, size, [](const uint8_t* bytes, size_t length) {
        static const UInt32 kEncodings[] = {TQ_Enc_Ansi,    TQ_Enc_Utf8,     TQ_Enc_Utf16LE,
                                            TQ_Enc_Utf16BE, TQ_Enc_Utf32LE,  TQ_Enc_Utf32BE,
                                            TQ_Enc_UsAscii, TQ_Enc_MacRoman, TQ_Enc_Windows1252,
                                            TQ_Enc_Latin1,  TQ_Enc_Utf7};
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const size_t skip = length > 0 ? 1 : 0;
        const UInt32 byteCount = UInt32(length - skip);
        const void* body = bytes + skip;
        const UInt32 fallback = kEncodings[(choice >> 1) % 11];
        UInt32 markLength = 0;
        GuessEncoding(byteCount > 0 ? body : nullptr, byteCount, (choice & 1) != 0, fallback,
                      &markLength);
        if (markLength > byteCount) __builtin_trap();
        TQ_String text;
        if (byteCount == 0) return;
        text.AssignDetect(body, byteCount, (choice & 1) != 0, fallback);
        if (text.IsNull()) return;
        // UTF-16 holds every text the string can hold, unchanged.
        const TQ_ByteText utf16 = text.ToBytes(TQ_Enc_Utf16LE);
        if (utf16.bytes == nullptr) __builtin_trap();
        TQ_String back;
        if (utf16.count > 2) {
            back.AssignEncoded(utf16.bytes, utf16.count - 2, TQ_Enc_Utf16LE);
            if (back.Length() != text.Length()) __builtin_trap();
            for (UInt32 i = 0; i < text.Length(); ++i)
                if (back.Units()[i] != text.Units()[i]) __builtin_trap();
        }
        GS_MemoryManager_Free(utf16.bytes);
        const TQ_ByteText utf8 = text.ToBytes(TQ_Enc_Utf8);
        if (utf8.bytes != nullptr) GS_MemoryManager_Free(utf8.bytes);
        const TQ_ByteText ansi = text.ToBytes(TQ_Enc_Ansi);
        if (ansi.bytes != nullptr) GS_MemoryManager_Free(ansi.bytes);
    });
}
