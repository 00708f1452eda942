/*
 * Sends text conversion between code pages and UTF-16, and the lower-casing of single units, to
 * the host's text sub-table. Without a service table the conversions answer 0, as they do on
 * failure in Windows, and the lower-casing returns its unit unchanged.
 */
#include "HostTable.h"
#include "WinText.h"

int MultiByteToWideChar(UInt32 codePage, const char* bytes, int byteCount, GSUniChar* units,
                        int unitCapacity)
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->text->multiByteToWide(codePage, bytes, byteCount, units, unitCapacity)
                            : 0;
}

int WideCharToMultiByte(UInt32 codePage, const GSUniChar* units, int unitCount, char* bytes,
                        int byteCapacity)
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->text->wideToMultiByte(codePage, units, unitCount, bytes, byteCapacity)
                            : 0;
}

GSUniChar CharLowerUnit(GSUniChar unit)
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->text->lowerChar(unit) : unit;
}
