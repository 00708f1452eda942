// What every settings transfer shares. A transfer copies the record's fields
// into working variables, runs its parameters through a TransferSteps in the
// order of its table and, when reading, stores the working variables into
// the record only after the last parameter was read: a part that lacks one
// parameter leaves the record exactly as it was. A write stops at the first
// parameter it cannot write; the parameters before it keep their new values.
//
// Mode 1 writes the record into the parameters; any other mode reads, as the
// views' scalar accessors do.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"

class TransferSteps {
public:
    TransferSteps(BaseLP& view, UInt16 mode) : view(view), mode(mode == 1 ? 1 : 0) {}

    bool Writing() const { return mode == 1; }
    bool Reading() const { return mode != 1; }
    UInt16 Mode() const { return mode; }
    bool Ok() const { return ok; }

    TransferSteps& Short(Int32 index, Int16& value)
    {
        if (ok) ok = view.AccessShort(value, index, mode);
        return *this;
    }
    TransferSteps& Long(Int32 index, Int32& value)
    {
        if (ok) ok = view.AccessLong(value, index, mode);
        return *this;
    }
    TransferSteps& Double(Int32 index, double& value)
    {
        if (ok) ok = view.AccessDouble(value, index, mode);
        return *this;
    }
    // Writes field as it stands, reads into readInto: the record's text is
    // not copied for a write and not touched by a read.
    TransferSteps& Text(Int32 index, TQ_String& field, TQ_String& readInto)
    {
        if (ok) ok = view.AccessString(Writing() ? field : readInto, index, mode);
        return *this;
    }
    // Parameters that only one direction moves.
    TransferSteps& WriteShort(Int32 index, Int16& value)
    {
        return Writing() ? Short(index, value) : *this;
    }
    TransferSteps& WriteDouble(Int32 index, double& value)
    {
        return Writing() ? Double(index, value) : *this;
    }
    TransferSteps& ReadShort(Int32 index, Int16& value)
    {
        return Reading() ? Short(index, value) : *this;
    }
    TransferSteps& ReadDouble(Int32 index, double& value)
    {
        return Reading() ? Double(index, value) : *this;
    }
    // Any other step, such as an array transfer, in its place in the order.
    template <class Step>
    TransferSteps& Then(Step step)
    {
        if (ok) ok = step(mode);
        return *this;
    }

private:
    BaseLP& view;
    UInt16 mode;
    bool ok = true;
};

// A font name read from a parameter, as the record keeps it: taken through
// the system code page and cut to 255 bytes, and replaced by the font of the
// host's default text settings when the font list has no font of that name.
// False when memory runs out; name is then left as it was.
bool ResolveFontName(TQ_String& name);

// A signed height as the basin and building parts keep it: the part's height
// when above -1e-7, otherwise a depth in the kind's "negative_level".
void SplitHeight(double height, double& partHeight, double& negativeLevel);
