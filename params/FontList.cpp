#include "params/FontList.h"

#include <algorithm>
#include <cstring>

#include "APIOperations.h"

ModuleGlobal<TQ_List<API_FontType>> gFontList;

namespace {

// Orders the list by the names given for its entries and drops every entry
// whose name equals the one before it. The names are made once up front so
// that the sort's comparisons cannot fail half way; without them the sort is
// skipped and only neighbours that are already equal are dropped.
void SortAndMerge(TQ_List<API_FontType>& list)
{
    const Int32 n = list.Count();
    TQ_List<TQ_String> names;
    TQ_List<Int32> order;
    bool sorted = names.Resize(n, false) && order.Resize(n, false);
    for (Int32 i = 0; sorted && i < n; ++i) {
        names[i] = FontEntryName(list[i]);
        order[i] = i;
        sorted = !names[i].IsNull();
    }

    if (sorted) {
        Int32* first = &order[0];
        std::sort(first, first + n,
                  [&names](Int32 a, Int32 b) { return names[a].CompareNoCase(names[b]) < 0; });
        // Put each record in its place by following the permutation's cycles,
        // with one record held aside.
        API_FontType held;
        TQ_List<unsigned char> placed;
        if (placed.Resize(n, false)) {
            for (Int32 start = 0; start < n; ++start) {
                if (placed[start] != 0 || order[start] == start) continue;
                held = list[start];
                Int32 at = start;
                while (order[at] != start) {
                    list[at] = list[order[at]];
                    placed[at] = 1;
                    at = order[at];
                }
                list[at] = held;
                placed[at] = 1;
            }
        } else {
            sorted = false;
        }
    }

    auto sameName = [&](Int32 kept, Int32 k) {
        if (sorted) return names[order[kept]].CompareNoCase(names[order[k]]) == 0;
        const TQ_String a = FontEntryName(list[kept]);
        const TQ_String b = FontEntryName(list[k]);
        return !a.IsNull() && !b.IsNull() && a.CompareNoCase(b) == 0;
    };
    // Of a run of equal names the first stays.
    Int32 kept = 0;
    for (Int32 k = 1; k < n; ++k) {
        if (sameName(kept, k)) continue;
        ++kept;
        if (kept != k) {
            list[kept] = list[k];
            if (sorted) order[kept] = order[k];
        }
    }
    if (n > 0) list.Resize(kept + 1, true);
}

}  // namespace

TQ_String FontEntryName(const API_FontType& font)
{
    const char* name = font.head.name;
    const UInt32 length = UInt32(strnlen(name, sizeof font.head.name));
    if (length == 0) return TQ_String("", TQ_Enc_Ansi);
    return TQ_String(name, length, TQ_Enc_Ansi);
}

bool CompareFontNames(const API_FontType& a, const API_FontType& b)
{
    return FontEntryName(a).CompareNoCase(FontEntryName(b)) < 0;
}

bool BuildFontList()
{
    if (!gFontList.IsBuilt()) return false;
    TQ_List<API_FontType>& list = *gFontList;

    Int32 count = 0;
    if (HostGetAttributeCount(API_FontAttrID, &count) != NoError) count = -1;
    list.Clear();

    for (Int32 index = 1; index <= count; ++index) {
        API_Attribute attribute;
        std::memset(&attribute, 0, sizeof attribute);
        attribute.header.typeID = API_FontAttrID;
        attribute.header.index = index;
        if (HostGetAttribute(&attribute) != NoError) continue;
        if (attribute.header.flags > 0) break;
        // A failed grow empties the list; later fonts may still refill it.
        if (!list.Insert(attribute.font, list.Count())) list.Clear();
    }
    if (count < 1) return true;

    SortAndMerge(list);
    return true;
}
