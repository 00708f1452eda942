// What every settings transfer shares: the element kinds' settings and the
// preference blocks alike. A transfer runs its parameters through a
// TransferSteps in the order of its table, naming the record's fields. A
// write moves each field into its parameter at once and stops at the first
// parameter it cannot write; the parameters before it keep their new values.
// A read stages each value and Finish stores them all only after the last
// parameter was read: a part that lacks one parameter leaves the record
// exactly as it was.
//
// Mode 1 writes and mode 0 reads. Other modes read as mode 0 does, as the
// views' scalar accessors do, or, for the preference blocks, only check that
// every parameter reads and store nothing.
#pragma once

#include <utility>

#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "params/SettingsRecords.h"

// Values read and waiting for the record. A value may go to a second field
// as well.
template <class T, int Capacity>
class StagedValues {
public:
    bool Add(T& field, T value, T* also = nullptr)
    {
        if (count == Capacity) return false;
        slots[count].value = std::move(value);
        slots[count].field = &field;
        slots[count].also = also;
        ++count;
        return true;
    }

    template <class Check>
    bool AllPass(Check check)
    {
        for (int i = 0; i < count; ++i)
            if (!check(slots[i].value)) return false;
        return true;
    }

    void Store()
    {
        for (int i = 0; i < count; ++i) {
            if (slots[i].also != nullptr) *slots[i].also = slots[i].value;
            *slots[i].field = std::move(slots[i].value);
        }
    }

private:
    struct Slot {
        T value{};
        T* field = nullptr;
        T* also = nullptr;
    };
    Slot slots[Capacity];
    int count = 0;
};

// Four colours moved by one array transfer of a view.
template <class View>
using ColourTransfer = bool (*)(View&, ColourTriple&, ColourTriple&, ColourTriple&, ColourTriple&,
                                Int16);

class TransferSteps {
public:
    // What modes other than 0 and 1 do.
    enum class OtherModes { Read, Check };
    using Coding = Int16 (*)(Int16);

    TransferSteps(BaseLP& view, UInt16 mode, OtherModes other = OtherModes::Read)
        : view(view), mode(other == OtherModes::Read && mode != 1 ? 0 : mode)
    {
    }

    bool Writing() const { return mode == 1; }
    bool Reading() const { return mode != 1; }

    TransferSteps& Short(Int32 index, Int16& field)
    {
        return Coded(index, field, nullptr, nullptr);
    }
    // A parameter that holds toParameter(field), read back as toField(parameter).
    TransferSteps& Coded(Int32 index, Int16& field, Coding toParameter, Coding toField)
    {
        if (!ok) return *this;
        Int16 value = 0;
        if (Writing()) value = toParameter != nullptr ? toParameter(field) : field;
        ok = view.AccessShort(value, index, mode);
        if (ok && Reading()) ok = shorts.Add(field, toField != nullptr ? toField(value) : value);
        return *this;
    }
    TransferSteps& Int(Int32 index, Int32& field)
    {
        if (!ok) return *this;
        Int32 value = Writing() ? field : 0;
        ok = view.AccessInt(value, index, mode);
        if (ok && Reading()) ok = ints.Add(field, value);
        return *this;
    }
    // Written from field; read into field and, when given, into also.
    TransferSteps& Double(Int32 index, double& field, double* also = nullptr)
    {
        if (!ok) return *this;
        double value = Writing() ? field : 0.0;
        ok = view.AccessDouble(value, index, mode);
        if (ok && Reading()) ok = doubles.Add(field, value, also);
        return *this;
    }
    TransferSteps& Text(Int32 index, TQ_String& field) { return AnyText(index, field, texts); }
    // A font name, resolved (ResolveFontName) before a read is stored.
    TransferSteps& Font(Int32 index, TQ_String& field) { return AnyText(index, field, fonts); }
    template <class View>
    TransferSteps& Colours(ColourTransfer<View> transfer, View& colourView, ColourTriple& colour1,
                           ColourTriple& colour2, ColourTriple& colour3, ColourTriple& colour4)
    {
        if (!ok) return *this;
        ColourTriple c[4] = {};
        if (Writing()) {
            c[0] = colour1;
            c[1] = colour2;
            c[2] = colour3;
            c[3] = colour4;
        }
        ok = transfer(colourView, c[0], c[1], c[2], c[3], Int16(mode));
        if (ok && Reading())
            ok = colours.Add(colour1, c[0]) && colours.Add(colour2, c[1]) &&
                 colours.Add(colour3, c[2]) && colours.Add(colour4, c[3]);
        return *this;
    }

    // Parameters that only one direction moves.
    TransferSteps& WriteShort(Int32 index, Int16& field)
    {
        return Writing() ? Short(index, field) : *this;
    }
    TransferSteps& WriteDouble(Int32 index, double& field)
    {
        return Writing() ? Double(index, field) : *this;
    }
    TransferSteps& ReadShort(Int32 index, Int16& field)
    {
        return Reading() ? Short(index, field) : *this;
    }
    TransferSteps& ReadDouble(Int32 index, double& field)
    {
        return Reading() ? Double(index, field) : *this;
    }
    // A parameter written as 0 and read for nothing.
    TransferSteps& ZeroShort(Int32 index)
    {
        if (!ok) return *this;
        Int16 value = 0;
        ok = view.AccessShort(value, index, mode);
        return *this;
    }
    // No parameter: a read gives field this value.
    TransferSteps& ReadsAs(Int16& field, Int16 value)
    {
        if (ok && Reading()) ok = shorts.Add(field, value);
        return *this;
    }

    // The transfer's result; in mode 0 a successful read is stored first. A
    // font name that cannot be resolved (memory) fails the transfer before
    // the record is touched.
    bool Finish();

private:
    template <class Stage>
    TransferSteps& AnyText(Int32 index, TQ_String& field, Stage& stage)
    {
        if (!ok) return *this;
        if (Writing()) {
            ok = view.AccessString(field, index, mode);
            return *this;
        }
        TQ_String value;
        ok = view.AccessString(value, index, mode) && stage.Add(field, std::move(value));
        return *this;
    }

    BaseLP& view;
    UInt16 mode;
    bool ok = true;
    // Room for the largest transfer of each kind of value.
    StagedValues<Int16, 24> shorts;
    StagedValues<Int32, 6> ints;
    StagedValues<double, 16> doubles;
    StagedValues<TQ_String, 4> texts;
    StagedValues<TQ_String, 1> fonts;
    StagedValues<ColourTriple, 4> colours;
};

// The materials and 2D display that the plateau, road and railway parts keep
// under the names every element part shares, in the order their transfers
// move them. topMaterial is the record's surface material.
template <class Record>
TransferSteps& EarthworkLook(TransferSteps& steps, Int16& topMaterial, Record& r)
{
    return steps.Short(23, topMaterial)
        .Short(25, r.fillMaterial)
        .Short(24, r.cutMaterial)
        .Short(34, r.resolution)
        .Short(26, r.show2D)
        .Short(33, r.pen2D)
        .Short(37, r.obstacleShow2D)
        .Short(36, r.obstaclePen);
}

// A font name read from a parameter, as the record keeps it: taken through
// the system code page and cut to 255 bytes, and replaced by the font of the
// host's default text settings when the font list has no font of that name.
// False when memory runs out; name is then left as it was.
bool ResolveFontName(TQ_String& name);

// A signed height as the basin and building parts keep it: the part's height
// when above -1e-7, otherwise a depth in the kind's "negative_level".
void SplitHeight(double height, double& partHeight, double& negativeLevel);
