// The add-on's texts as UTF-16 code units, for the tests that build or
// compare them unit by unit, and as UTF-8 for the tests that read them.
#pragma once

#include <string>

#include "foundation/TQ_String.h"

inline TQ_String TextOfUnits(const std::u16string& units)
{
    TQ_String result;
    result.SetCapacity(UInt32(units.size() + 1), false);
    result.AppendChars(units.data(), UInt32(units.size()));
    return result;
}

inline std::u16string UnitsOf(const TQ_String& text)
{
    return std::u16string(text.Units(), text.Length());
}

inline std::string Utf8(const TQ_String& text)
{
    return text.ToUniString().ToUtf8();
}
