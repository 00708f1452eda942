// The host-flavour tests of the entry points.
#pragma once

// True when the host's language version is "NOR"; false also when the host
// cannot tell.
bool HostLanguageIsNor();
// The same for "AUT".
bool HostLanguageIsAut();
