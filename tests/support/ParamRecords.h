// Builds handles of library-part parameter records in the add-on's memory, as
// the host hands them out, and reads them back for checks. Array values may
// be given shorter than their dimensions to model damaged parameters.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "APIParams.h"
#include "GSRoot.h"

// Collects parameters in the order of the calls, which can be chained, and keeps array cells as
// plain bytes until Build copies everything into handles. Build leaves the collection as it was
// and allocates anew each time, so one builder can give several independent sets, each to be
// released with FreeParamRecords.
class ParamRecords {
public:
    // The type changes only the record's typeID; the value is stored as a real in any case.
    ParamRecords& Number(const char* name, double value, Int32 type = APIParT_RealNum)
    {
        Param param = Named(name, type);
        param.record.value.real = value;
        params.push_back(param);
        return *this;
    }

    ParamRecords& Text(const char* name, const std::u16string& value)
    {
        Param param = Named(name, APIParT_CString);
        // Longer texts are cut one unit short of the field, whose last unit stays zero from Named
        // and ends the text.
        const size_t length = std::min<size_t>(value.size(), API_ParamTextUnits - 1);
        std::memcpy(param.record.value.uStr, value.data(), length * sizeof(GSUniChar));
        params.push_back(param);
        return *this;
    }

    // The dimensions are recorded as given, while the handle's size follows the cells: 2 rows by 3
    // columns with four cells gives 32 bytes.
    ParamRecords& Numbers(const char* name, Int32 rows, Int32 columns,
                          const std::vector<double>& cells, Int32 type = APIParT_RealNum)
    {
        Param param = Named(name, type);
        param.record.dim1 = rows;
        param.record.dim2 = columns;
        param.isArray = true;
        param.bytes.resize(cells.size() * sizeof(double));
        if (!cells.empty()) std::memcpy(param.bytes.data(), cells.data(), param.bytes.size());
        params.push_back(param);
        return *this;
    }

    ParamRecords& Texts(const char* name, Int32 rows, Int32 columns,
                        const std::vector<std::u16string>& cells)
    {
        std::u16string joined;
        for (const std::u16string& cell : cells) {
            // Every cell gets its own terminator, so an empty one still takes a unit: "A", "" and
            // "BC" become six units.
            joined += cell;
            joined.push_back(0);
        }
        return RawTexts(name, rows, columns, joined);
    }

    // The text cells' units as given, terminators included or left out.
    ParamRecords& RawTexts(const char* name, Int32 rows, Int32 columns, const std::u16string& units)
    {
        Param param = Named(name, APIParT_CString);
        param.record.dim1 = rows;
        param.record.dim2 = columns;
        param.isArray = true;
        param.bytes.resize(units.size() * sizeof(GSUniChar));
        if (!units.empty()) std::memcpy(param.bytes.data(), units.data(), param.bytes.size());
        params.push_back(param);
        return *this;
    }

    // Null when the records' handle cannot be allocated. When only an array's cells cannot be,
    // that record is kept with a null array, which ParamNumbers and ParamTexts read as empty.
    API_AddParType** Build() const
    {
        GSHandle handle =
            BMAllocateHandle(GSSize(params.size() * sizeof(API_AddParType)), ALLOCATE_CLEAR, 0);
        if (handle == nullptr) return nullptr;
        API_AddParType* records = reinterpret_cast<API_AddParType*>(*handle);
        for (size_t i = 0; i < params.size(); ++i) {
            records[i] = params[i].record;
            records[i].index = Int16(i);
            if (params[i].isArray) {
                GSHandle cells =
                    BMAllocateHandle(GSSize(params[i].bytes.size()), ALLOCATE_CLEAR, 0);
                if (cells != nullptr && !params[i].bytes.empty())
                    std::memcpy(*cells, params[i].bytes.data(), params[i].bytes.size());
                // The records' address is taken from the handle again, in case allocating the
                // cells moved the block.
                records = reinterpret_cast<API_AddParType*>(*handle);
                records[i].value.array = cells;
            }
        }
        return reinterpret_cast<API_AddParType**>(handle);
    }

private:
    struct Param {
        API_AddParType record;
        bool isArray = false;
        std::vector<char> bytes;
    };

    static Param Named(const char* name, Int32 type)
    {
        Param param;
        // Clearing the record leaves both dimensions 0, which marks a single value until an array
        // adder sets them, and ends a name that strncpy had to cut.
        std::memset(&param.record, 0, sizeof(param.record));
        param.record.typeID = type;
        std::strncpy(param.record.name, name, sizeof(param.record.name) - 1);
        return param;
    }

    std::vector<Param> params;
};

// The count comes from the handle's size in bytes, and a null handle counts as empty.
inline Int32 ParamRecordCount(API_AddParType** handle)
{
    return handle != nullptr ? Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) /
                                     GSSize(sizeof(API_AddParType)))
                             : 0;
}

// Frees the records and every array handle in them.
inline void FreeParamRecords(API_AddParType** handle)
{
    if (handle == nullptr) return;
    for (Int32 i = 0; i < ParamRecordCount(handle); ++i) {
        // Both dimensions must be set before value.array is taken for a handle, since a single
        // value keeps its number or text in value instead.
        API_AddParType& param = (*handle)[i];
        if (param.dim1 != 0 && param.dim2 != 0 && param.value.array != nullptr)
            BMKillHandle(&param.value.array);
    }
    // The records go last, because the array handles are reached through them. The caller's own
    // pointer is not cleared.
    GSHandle records = reinterpret_cast<GSHandle>(handle);
    BMKillHandle(&records);
}

// The index counts from 0 and is not checked, so it must lie below ParamRecordCount.
inline API_AddParType& ParamRecord(API_AddParType** handle, Int32 index)
{
    return (*handle)[index];
}

// The length comes from the handle's size and not from the dimensions, so an array given too short
// is read back with just the cells it has.
inline std::vector<double> ParamNumbers(API_AddParType** handle, Int32 index)
{
    GSHandle cells = ParamRecord(handle, index).value.array;
    if (cells == nullptr) return {};
    const double* values = reinterpret_cast<const double*>(*cells);
    return std::vector<double>(values, values + BMGetHandleSize(cells) / GSSize(sizeof(double)));
}

// Every text of the array's handle, cut at each terminator; a last text
// without one is given as it stands.
inline std::vector<std::u16string> ParamTexts(API_AddParType** handle, Int32 index)
{
    GSHandle cells = ParamRecord(handle, index).value.array;
    std::vector<std::u16string> texts;
    if (cells == nullptr) return texts;
    const GSUniChar* units = reinterpret_cast<const GSUniChar*>(*cells);
    const size_t count = size_t(BMGetHandleSize(cells)) / sizeof(GSUniChar);
    // The units A 0 0 B C give "A", an empty text and "BC".
    std::u16string current;
    for (size_t i = 0; i < count; ++i) {
        if (units[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(units[i]);
        }
    }
    if (!current.empty()) texts.push_back(current);
    return texts;
}

inline std::u16string ParamText(API_AddParType** handle, Int32 index)
{
    // The scan stops at the field's end, so a text that fills it without a terminator is returned
    // whole.
    const GSUniChar* units = ParamRecord(handle, index).value.uStr;
    size_t length = 0;
    while (length < size_t(API_ParamTextUnits) && units[length] != 0) ++length;
    return std::u16string(units, length);
}
