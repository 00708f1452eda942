// Typed views of a library part's parameters. A view wraps one parameter
// handle (a part's defaults or a placed object's parameters, owned by whoever
// fetched it) and addresses each parameter by name or by a small fixed index
// that a subclass maps to a name. Views are plain values built next to the
// code that uses them; they are never deleted through a base pointer.
//
// Accessor modes: 1 writes the caller's value into the parameter, any other
// mode reads it (the array accessors: 0 reads, 1 writes, others fail). On
// failure an accessor answers false and leaves the reason in
// paramList.status (the TQ_ParamStatus codes).
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_ParamList.h"
#include "foundation/TQ_String.h"

class BaseLP {
public:
    BaseLP() = default;

    // Back to the state as built: no handle, case-insensitive, status 0.
    void SetUnbound();
    // Views the records of handle (null binds an empty list); names are then
    // matched with case.
    void Bind(API_AddParType** handle);

    // Index 0 "A", 1 "B", 2 "ZZYZX", anything else "???".
    virtual const char* GetParamName(Int32 index);

    virtual bool AccessShort(Int16& value, Int32 index, UInt16 mode);
    virtual bool AccessInt(Int32& value, Int32 index, UInt16 mode);
    virtual bool AccessInt2(Int32& value, Int32 index, UInt16 mode);
    virtual bool AccessLong(Int32& value, Int32 index, UInt16 mode);
    virtual bool AccessDouble(double& value, Int32 index, UInt16 mode);
    virtual bool AccessDoubleByName(double& value, const TQ_String& name, UInt16 mode);
    virtual bool AccessString(TQ_String& value, Int32 index, UInt16 mode);
    virtual bool AccessStringByName(TQ_String& value, const TQ_String& name, UInt16 mode);
    virtual bool AccessIntArray(TQ_List<Int32>& values, Int32& rows, Int32& columns, Int32 index,
                                UInt16 mode);
    virtual bool AccessShortArray(TQ_List<Int16>& values, Int32& rows, Int32& columns, Int32 index,
                                  UInt16 mode);
    virtual bool AccessLongArray(TQ_List<Int32>& values, Int32& rows, Int32& columns, Int32 index,
                                 UInt16 mode);
    virtual bool AccessDoubleArray(TQ_List<double>& values, Int32& rows, Int32& columns,
                                   Int32 index, UInt16 mode);
    virtual bool AccessDoubleArrayByName(TQ_List<double>& values, Int32& rows, Int32& columns,
                                         const TQ_String& name, UInt16 mode);
    virtual bool AccessStringArray(TQ_List<TQ_String>& values, Int32& rows, Int32& columns,
                                   Int32 index, UInt16 mode);
    virtual bool AccessStringArrayByName(TQ_List<TQ_String>& values, Int32& rows, Int32& columns,
                                         const TQ_String& name, UInt16 mode);

    // Index of the named parameter (null name: the last index), or -1; does
    // not store the index.
    Int32 FindParamIndex(const TQ_String& name);
    // A numeric scalar's value; 0.0 on failure.
    double GetDoubleByName(const char* name);
    // Writes a numeric scalar; the parameter's index, or -1.
    Int32 SetDoubleByName(const char* name, double value);
    bool AccessDoubleByNameImpl(double& value, const TQ_String& name, UInt16 mode);
    // Texts longer than the record's value place are cut to its 255 units.
    bool ExchangeStringByName(TQ_String& value, const TQ_String& name, UInt16 mode);

    TQ_ParamList paramList;

private:
    bool AccessInteger(Int32& value, Int32 index, UInt16 mode);
};

// Common base of the element parts' views: the names every element part
// shares (indices 3 to 42) and the element kind the object belongs to.
class BaseIDLP : public BaseLP {
public:
    explicit BaseIDLP(Int32 kind = 0) : kind(kind) {}

    const char* GetParamName(Int32 index) override;

    Int32 kind;
};
