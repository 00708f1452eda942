// Operating-system text services the foundation's string type relies on:
// code-page conversion and the single-character lower-case mapping. They
// forward to the service table like every other platform call.
#pragma once

#include "GSRoot.h"

// Units written (or needed when units is null); 0 on failure.
int MultiByteToWideChar(UInt32 codePage, const char* bytes, int byteCount, GSUniChar* units,
                        int unitCapacity);
// Bytes written (or needed when bytes is null); 0 on failure. Characters the
// code page lacks become the system's default character "?".
int WideCharToMultiByte(UInt32 codePage, const GSUniChar* units, int unitCount, char* bytes,
                        int byteCapacity);
GSUniChar CharLowerUnit(GSUniChar unit);
