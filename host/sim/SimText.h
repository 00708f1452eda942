// How the simulated host spells codes, identifiers and names in its journal,
// and the name comparison its file and parameter lookups share.
#pragma once

#include <string>

#include "GSGuid.h"

namespace sim {

// "ok" for NoError, otherwise the code as 0x followed by eight hex digits.
std::string ResultText(GSErrCode code);

// The identifier's 36-character text form.
std::string GuidText(const API_Guid& guid);

// A four-character request code as its characters, '?' for any that does
// not print.
std::string RequestText(UInt32 code);

// A four-character code's bytes as they stand, first character from the
// highest byte.
std::string CodeName(UInt32 code);

// Names compared as the host's file system and parameter lists do: ASCII
// letters without regard to case.
bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace sim
