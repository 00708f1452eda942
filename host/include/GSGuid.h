// Host runtime identifiers: the 16-byte GUID of elements and databases, and
// its text form of 36 characters (8-4-4-4-12 upper-case hex digits, no
// braces).
#pragma once

#include <cstring>

#include "APIErrors.h"
#include "GSRoot.h"
#include "GSString.h"

// The identifier as host records carry it.
struct API_Guid {
    UInt32 time;
    UInt16 mid;
    UInt16 high;
    unsigned char node[8];
};

constexpr API_Guid APINULLGuid = {};

inline bool operator==(const API_Guid& a, const API_Guid& b)
{
    return std::memcmp(&a, &b, sizeof(API_Guid)) == 0;
}

inline bool operator!=(const API_Guid& a, const API_Guid& b)
{
    return !(a == b);
}

inline bool IsNullGuid(const API_Guid& guid)
{
    return guid == APINULLGuid;
}

namespace GS {

class Guid {
public:
    static constexpr UInt32 TextLength = 36;

    Guid() : value{} {}
    Guid(const API_Guid& guid) : value(guid) {}

    const API_Guid& ToAPIGuid() const { return value; }
    bool IsNull() const { return IsNullGuid(value); }

    // Writes the text form and its terminator; the buffer needs 37 bytes.
    GSErrCode ConvertToString(char* buffer, UInt32 capacity) const
    {
        if (buffer == nullptr || capacity <= TextLength) return APIERR_BADPARS;
        static const char kDigits[] = "0123456789ABCDEF";
        unsigned char bytes[16];
        ToBytes(bytes);
        char* out = buffer;
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
            *out++ = kDigits[bytes[i] >> 4];
            *out++ = kDigits[bytes[i] & 15];
        }
        *out = 0;
        return NoError;
    }

    // Takes exactly a GUID text (either letter case); anything else is an
    // error and leaves the value unchanged.
    GSErrCode ConvertFromString(const char* text)
    {
        if (text == nullptr) return APIERR_BADPARS;
        unsigned char bytes[16];
        UInt32 at = 0;
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) {
                if (text[at++] != '-') return APIERR_BADPARS;
            }
            const int high = HexValue(text[at]);
            const int low = high < 0 ? -1 : HexValue(text[at + 1]);
            if (low < 0) return APIERR_BADPARS;
            bytes[i] = static_cast<unsigned char>(high * 16 + low);
            at += 2;
        }
        if (text[at] != 0) return APIERR_BADPARS;
        FromBytes(bytes);
        return NoError;
    }

    GS::UniString ToUniString() const
    {
        char text[TextLength + 1];
        ConvertToString(text, sizeof text);
        return GS::UniString(text);
    }

    bool operator==(const Guid& other) const { return value == other.value; }
    bool operator!=(const Guid& other) const { return value != other.value; }

private:
    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // The text shows the three leading fields as numbers, most significant
    // digit first, and the node bytes in their order.
    void ToBytes(unsigned char* bytes) const
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(value.time >> (24 - 8 * i));
        bytes[4] = static_cast<unsigned char>(value.mid >> 8);
        bytes[5] = static_cast<unsigned char>(value.mid);
        bytes[6] = static_cast<unsigned char>(value.high >> 8);
        bytes[7] = static_cast<unsigned char>(value.high);
        std::memcpy(bytes + 8, value.node, 8);
    }

    void FromBytes(const unsigned char* bytes)
    {
        value.time =
            UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | bytes[3];
        value.mid = static_cast<UInt16>(bytes[4] << 8 | bytes[5]);
        value.high = static_cast<UInt16>(bytes[6] << 8 | bytes[7]);
        std::memcpy(value.node, bytes + 8, 8);
    }

    API_Guid value;
};

}  // namespace GS
