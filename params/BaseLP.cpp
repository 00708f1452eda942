/*
 * Moves values between a caller's variables and the parameter records behind a bound handle. An
 * accessor that takes an index first turns it into a name through the virtual GetParamName, so the
 * subclass's table decides which record is reached. Scalars then pass through
 * AccessDoubleByNameImpl or ExchangeStringByName, while arrays go to the ParamListSync functions.
 * The steps share paramList, which carries the handle and count set by Bind, the last index found
 * and the status. Until Bind supplies a handle there are no records to find.
 */
#include "params/BaseLP.h"

#include <cstring>
#include <utility>

namespace {

// This is looked up like any other name, so an index without a mapping ends as a failed search
// unless a record really bears this name.
constexpr const char* kUnknownName = "???";

// Position decides the index: entry i answers index i + 3. Inserting or removing a name in the
// middle would silently redirect the later indices to other parameters.
constexpr const char* kSharedNames[] = {
    "IDresult",             // 3
    "IDcut",                // 4
    "IDfill",               // 5
    "IDterrain",            // 6
    "operatore",            // 7
    "penna3D",              // 8
    "mesh_skirt_material",  // 9
    "mesh_skirt",           // 10
    "mesh_min_level",       // 11
    "mesh_max_level",       // 12
    "nodi_ostacoli",        // 13
    "ostacolo",             // 14
    "cuts_enne",            // 15
    "cuts_node",            // 16
    "change_level",         // 17
    "slope_inc_fill",       // 18
    "slope_inc_cut",        // 19
    "cancella_obs",         // 20
    "perimetro_base_SX",    // 21
    "perimetro_base_DX",    // 22
    "level_material",       // 23
    "cut_material",         // 24
    "fill_material",        // 25
    "show_2d",              // 26
    "perimetro_base",       // 27
    "quota_minima",         // 28
    "quota_massima",        // 29
    "macro_name",           // 30
    "penna_fill",           // 31
    "penna_bkg_fill",       // 32
    "penna_2D",             // 33
    "resol_arco",           // 34
    "tlinea_obs",           // 35
    "penna_obs",            // 36
    "show_2D_obs",          // 37
    "original_mesh_level",  // 38
    "et_curb_node",         // 39
    "material_cut_surf",    // 40
    "onlyFloorPlan",        // 41
    "onlyCut",              // 42
};

// Indices 0 to 2 belong to BaseLP::GetParamName.
constexpr Int32 kFirstSharedIndex = 3;
constexpr Int32 kSharedCount = Int32(sizeof(kSharedNames) / sizeof(kSharedNames[0]));
// Forty names from index 3 end at 42. Element tables start at 43 and are searched before this one,
// so a 41st name here would be hidden by theirs.
static_assert(kSharedCount == 40);

// Both dimensions must be non-zero; a record with one of them 0 is handled as a scalar.
bool IsArray(const API_AddParType& param)
{
    return param.dim1 != 0 && param.dim2 != 0;
}

// Any type other than text counts as a number here, since the callers go straight to value.real.
bool IsNumericScalar(const API_AddParType& param)
{
    return param.typeID != APIParT_CString && !IsArray(param);
}

bool IsTextScalar(const API_AddParType& param)
{
    return param.typeID == APIParT_CString && !IsArray(param);
}

// Keeps a surrogate pair whole when the text must be cut.
UInt32 TextUnitsThatFit(const TQ_String& text)
{
    // One unit of the value place is kept back for the terminator.
    constexpr UInt32 room = API_ParamTextUnits - 1;
    if (text.Length() <= room) return text.Length();
    // For a text of 300 units the last one kept would be unit 254. If that is a high surrogate,
    // its partner at 255 would be lost, so 254 units are kept instead of 255.
    const GSUniChar last = text.Units()[room - 1];
    return last >= 0xD800 && last <= 0xDBFF ? room - 1 : room;
}

// The text of a byte-text name. A failed conversion reports a memory error
// rather than giving the null name, which would address the last parameter.
bool ConvertName(TQ_ParamList& list, const char* name, TQ_String& text)
{
    text = TQ_String(name);
    // A null name is a valid request for paramList.lastIndex and passes through as a null text.
    if (name == nullptr || !text.IsNull()) return true;
    list.status = TQ_ParamMemoryError;
    return false;
}

}  // namespace

void BaseLP::SetUnbound()
{
    paramList = TQ_ParamList();
}

void BaseLP::Bind(API_AddParType** handle)
{
    // Starting from a fresh list drops the last index and status left by an earlier handle.
    paramList = TQ_ParamList();
    paramList.handle = handle;
    // Derived from the handle's byte size at this moment, so a handle resized later has to be
    // bound again for the count to follow.
    paramList.count =
        handle != nullptr && *handle != nullptr
            ? UInt32(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / sizeof(API_AddParType))
            : 0;
    paramList.caseSensitive = true;
}

// End of the name chain: subclasses try their own tables and pass the rest down to here. The
// result is never null.
const char* BaseLP::GetParamName(Int32 index)
{
    switch (index) {
        case 0:
            return "A";
        case 1:
            return "B";
        case 2:
            return "ZZYZX";
        default:
            return kUnknownName;
    }
}

Int32 BaseLP::FindParamIndex(const TQ_String& name)
{
    return ParamListFindIndex(paramList, name);
}

// A result of 0.0 may be a stored value or a failure; paramList.status tells them apart, which is
// how AccessDoubleByNameImpl judges the read.
double BaseLP::GetDoubleByName(const char* name)
{
    TQ_String text;
    if (!ConvertName(paramList, name, text)) return 0.0;
    const Int32 index = FindParamIndex(text);
    if (index < 0) return 0.0;
    const API_AddParType* param = ParamListRecord(paramList, index);
    if (!IsNumericScalar(*param)) {
        paramList.status = TQ_ParamWrongType;
        return 0.0;
    }
    // With resetStatus off, an earlier error survives this success, so a run of calls can be
    // checked at its end.
    if (paramList.resetStatus) paramList.status = TQ_ParamOk;
    return param->value.real;
}

Int32 BaseLP::SetDoubleByName(const char* name, double value)
{
    TQ_String text;
    if (!ConvertName(paramList, name, text)) return -1;
    const Int32 index = FindParamIndex(text);
    if (index < 0) return -1;
    API_AddParType* param = ParamListRecord(paramList, index);
    if (!IsNumericScalar(*param)) {
        paramList.status = TQ_ParamWrongType;
        return -1;
    }
    param->value.real = value;
    if (paramList.resetStatus) paramList.status = TQ_ParamOk;
    return index;
}

bool BaseLP::AccessDoubleByNameImpl(double& value, const TQ_String& name, UInt16 mode)
{
    // The index is stored so that the calls below can pass a null name and reach the same record.
    // A failed search stores -1, which AccessInteger relies on to leave the caller's value alone.
    paramList.lastIndex = FindParamIndex(name);
    if (paramList.lastIndex < 0) return false;
    if (paramList.resetStatus) paramList.status = TQ_ParamOk;
    if (mode == 1) return SetDoubleByName(nullptr, value) >= 0;
    value = GetDoubleByName(nullptr);
    // With resetStatus off, an error from an earlier call makes this answer false even though
    // value has been filled.
    return paramList.status == TQ_ParamOk;
}

bool BaseLP::AccessInteger(Int32& value, Int32 index, UInt16 mode)
{
    TQ_String name;
    if (!ConvertName(paramList, GetParamName(index), name)) return false;
    double number = double(value);
    // A record of the wrong type is still found, so lastIndex is not negative and number comes
    // back as 0.0: the caller's value becomes 0 and the answer is false.
    const bool found = AccessDoubleByNameImpl(number, name, mode);
    // A name that is not found leaves the caller's value alone.
    if (mode != 1 && paramList.lastIndex >= 0) value = ParamTruncateToInt32(number);
    return found;
}

bool BaseLP::AccessShort(Int16& value, Int32 index, UInt16 mode)
{
    Int32 number = value;
    const bool result = AccessInteger(number, index, mode);
    // Keeps the low 16 bits instead of clamping: 70000 becomes 4464 and 40000 becomes -25536.
    value = Int16(UInt16(UInt32(number) & 0xFFFF));
    return result;
}

// The integer accessors all end in AccessInteger, so a change to the conversion belongs there.
bool BaseLP::AccessInt(Int32& value, Int32 index, UInt16 mode)
{
    return AccessInteger(value, index, mode);
}

bool BaseLP::AccessInt2(Int32& value, Int32 index, UInt16 mode)
{
    return AccessInteger(value, index, mode);
}

bool BaseLP::AccessLong(Int32& value, Int32 index, UInt16 mode)
{
    return AccessInteger(value, index, mode);
}

bool BaseLP::AccessDouble(double& value, Int32 index, UInt16 mode)
{
    TQ_String name;
    if (!ConvertName(paramList, GetParamName(index), name)) return false;
    return AccessDoubleByNameImpl(value, name, mode);
}

bool BaseLP::AccessDoubleByName(double& value, const TQ_String& name, UInt16 mode)
{
    return AccessDoubleByNameImpl(value, name, mode);
}

bool BaseLP::ExchangeStringByName(TQ_String& value, const TQ_String& name, UInt16 mode)
{
    paramList.lastIndex = FindParamIndex(name);
    if (paramList.lastIndex < 0) {
        // A failed read empties the text, whereas the numeric accessors keep the caller's value
        // when the name is not found.
        if (mode != 1) value.Clear();
        return false;
    }
    if (paramList.resetStatus) paramList.status = TQ_ParamOk;
    API_AddParType* param = ParamListRecord(paramList, paramList.lastIndex);

    if (mode != 1) {
        if (!IsTextScalar(*param)) {
            paramList.status = TQ_ParamWrongType;
            value.Clear();
            return false;
        }
        // The value place may lack its terminator in a damaged record.
        UInt32 length = 0;
        while (length < UInt32(API_ParamTextUnits) && param->value.uStr[length] != 0) ++length;
        TQ_String text;
        if (!text.SetCapacity(length + 1, false) || !text.AppendChars(param->value.uStr, length)) {
            paramList.status = TQ_ParamMemoryError;
            value.Clear();
            return false;
        }
        value = std::move(text);
        return paramList.status == TQ_ParamOk;
    }

    // Null is refused, but a text of length 0 that is not null goes on and stores just the
    // terminator.
    if (value.IsNull()) {
        paramList.status = TQ_ParamNoText;
        return false;
    }
    if (!IsTextScalar(*param)) {
        paramList.status = TQ_ParamWrongType;
        return false;
    }
    // A text that is too long is shortened and the write still answers true.
    const UInt32 length = TextUnitsThatFit(value);
    std::memcpy(param->value.uStr, value.Units(), length * sizeof(GSUniChar));
    param->value.uStr[length] = 0;
    if (paramList.resetStatus) paramList.status = TQ_ParamOk;
    return true;
}

bool BaseLP::AccessString(TQ_String& value, Int32 index, UInt16 mode)
{
    TQ_String name;
    if (!ConvertName(paramList, GetParamName(index), name)) {
        if (mode != 1) value.Clear();
        return false;
    }
    return ExchangeStringByName(value, name, mode);
}

bool BaseLP::AccessStringByName(TQ_String& value, const TQ_String& name, UInt16 mode)
{
    return ExchangeStringByName(value, name, mode);
}

// The name goes on in byte form. The double and text array functions take a TQ_String instead, so
// their accessors need ConvertName first.
bool BaseLP::AccessIntArray(TQ_List<Int32>& values, Int32& rows, Int32& columns, Int32 index,
                            UInt16 mode)
{
    return ParamListSyncArrayInt16In32(paramList, values, rows, columns, GetParamName(index), mode);
}

bool BaseLP::AccessShortArray(TQ_List<Int16>& values, Int32& rows, Int32& columns, Int32 index,
                              UInt16 mode)
{
    return ParamListSyncArrayShort(paramList, values, rows, columns, GetParamName(index), mode);
}

bool BaseLP::AccessLongArray(TQ_List<Int32>& values, Int32& rows, Int32& columns, Int32 index,
                             UInt16 mode)
{
    return ParamListSyncArrayLong(paramList, values, rows, columns, GetParamName(index), mode);
}

bool BaseLP::AccessDoubleArray(TQ_List<double>& values, Int32& rows, Int32& columns, Int32 index,
                               UInt16 mode)
{
    TQ_String name;
    if (!ConvertName(paramList, GetParamName(index), name)) return false;
    return ParamListSyncArrayDouble(paramList, values, rows, columns, name, mode);
}

bool BaseLP::AccessDoubleArrayByName(TQ_List<double>& values, Int32& rows, Int32& columns,
                                     const TQ_String& name, UInt16 mode)
{
    return ParamListSyncArrayDouble(paramList, values, rows, columns, name, mode);
}

bool BaseLP::AccessStringArray(TQ_List<TQ_String>& values, Int32& rows, Int32& columns, Int32 index,
                               UInt16 mode)
{
    TQ_String name;
    if (!ConvertName(paramList, GetParamName(index), name)) return false;
    return ParamListSyncTextArray(paramList, values, rows, columns, name, mode);
}

bool BaseLP::AccessStringArrayByName(TQ_List<TQ_String>& values, Int32& rows, Int32& columns,
                                     const TQ_String& name, UInt16 mode)
{
    return ParamListSyncTextArray(paramList, values, rows, columns, name, mode);
}

const char* BaseIDLP::GetParamName(Int32 index)
{
    // Covers 3 to 42; index 13, for example, takes entry 10, "nodi_ostacoli".
    if (index >= kFirstSharedIndex && index < kFirstSharedIndex + kSharedCount)
        return kSharedNames[index - kFirstSharedIndex];
    return BaseLP::GetParamName(index);
}
