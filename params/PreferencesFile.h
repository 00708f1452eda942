// The user's captured default settings: one typed, named element per
// parameter of the preferences part, kept in the binary file
// "Lomvandor_30.prf" in the host's settings folder.
//
// File form, little-endian: "TQPF", an Int32 record count, then per record an
// Int8 type, an Int32 name length with the name's ANSI bytes, and the value by
// type (1 Int32; 2 double; 3 Int32 length and ANSI bytes; 4, 5, 6 Int32 rows,
// Int32 columns and the cells as Int32, double or length and ANSI bytes).
// Texts carry no terminator; the empty text is the length 0.
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

class TQ_Preferences {
public:
    enum ElemType : Int32 {
        IntType = 1,
        DoubleType = 2,
        TextType = 3,
        IntArrayType = 4,
        DoubleArrayType = 5,
        TextArrayType = 6,
    };

    // Which value fields count depends on type; array cells are row-major.
    // Copies are deep. Elements live in lists, so they hold nothing that
    // points into themselves.
    struct TQ_Pref_Elem {
        Int32 type = 0;
        TQ_String name;
        Int32 intValue = 0;
        double doubleValue = 0.0;
        TQ_String textValue;
        Int32 dim1 = 0;
        Int32 dim2 = 0;
        TQ_List<Int32> intValues;
        TQ_List<double> doubleValues;
        TQ_List<TQ_String> textValues;
    };
};

using TQ_PrefList = TQ_List<TQ_Preferences::TQ_Pref_Elem>;

// A real file holds a few kilobytes; larger ones are taken as damaged and
// neither written nor read, which also bounds what a damaged file can make
// the reader allocate.
constexpr UInt32 kPrefsFileMaxBytes = 1024 * 1024;

// The file's path in the host's settings folder; the empty text when the host
// cannot give the folder.
void MakePrefsFilePath(TQ_String& path);

// Writes the list as a new file (an existing one is replaced); true when all
// of it was written.
bool WritePrefsFile(const TQ_PrefList& list, const TQ_String& path);

// Appends the file's elements to the list (cleared first when clear is set);
// true when the whole file was read. A missing file, a wrong magic or a
// record count that is negative or more than the file can hold leaves the
// list as it was. A damaged record ends the read with false, the elements
// before it and the damaged one, partly filled, in the list; a length or
// dimension that is negative or runs past the end of the file is refused
// before anything is allocated for it. A stored empty text reads back as the
// empty text.
bool ReadPrefsFile(TQ_PrefList& list, const TQ_String& path, bool clear);

// Appends one element per parameter of the handle: numbers as doubles (types
// 2 and 5), texts as types 3 and 6. False when memory ran out or an array
// parameter claims more cells than it holds; the list then holds the
// parameters taken before it.
bool ParamsToPrefList(TQ_PrefList& list, API_AddParType** handle, bool clear);

// Writes each element's value into the parameter of its name (case-sensitive;
// a null name means the parameter of the element before). False at the first
// element whose name is missing or whose type does not fit the parameter; the
// parameters changed before it keep their new values. Array parameters take
// the element's dimensions and as many cells as fit; a text longer than the
// parameter's 255 units is cut. A null text leaves the parameter's text, an
// empty one empties it.
bool ApplyPrefListToParams(const TQ_PrefList& list, API_AddParType** handle);
