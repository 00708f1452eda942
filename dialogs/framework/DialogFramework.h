// The skeleton every modal dialog of the add-on follows, and what they share.
//
// A run function fills the caller's dialog-data record (its header zeroed
// by the caller), opens the dialog and answers true exactly when OK closed
// it. One callback per dialog hands the host's messages to the dialog's
// handlers (DispatchDialogMessage). The dialog edits a working copy; only the
// read-back at Close with OK writes into the caller's record, field by field
// where they differ, and sets the field's change flag.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "foundation/Tolerances.h"
#include "params/SettingsRecords.h"

enum class DialogMessage : Int16 {
    Init = 1,
    Close = 3,
    Click = 4,
    Change = 6,
    Track = 7,
    Resize = 13,
    UserItemUpdate = 16,
};

// The first fields of every dialog-data record.
struct DialogDataHeader {
    UInt16 dialogId = 0;  // set at Init, 0 again at Close
    Int16 savedX = 0;     // saved client position
    Int16 savedY = 0;
    UInt8 resultFlag = 0;  // 1: closed by the apply-and-close path, 0: by Cancel
};

// gSettingsMode: what the next settings dialog edits.
namespace SettingsMode {
enum : Int16 {
    Default = 1,  // default settings
    Create = 2,   // settings of elements about to be created
    Edit = 3,     // settings of the selected elements; any other value too
};
}
// Defined with the shell's globals.
extern Int16 gSettingsMode;

// A dialog's handlers; any may be null. data is the dialog-data record.
struct DialogHandlers {
    Int16 width;  // client size set at Init
    Int16 height;
    void (*init)(void* data, Int16 dialogId);
    void (*readBack)(void* data, Int16 dialogId);
    Int16 (*click)(void* data, Int16 dialogId, Int16 item);  // the closing item, or 0
    void (*change)(void* data, Int16 dialogId, Int16 item);
    void (*track)(void* data, Int16 dialogId, Int16 item);
    void (*userItem)(void* data, Int16 dialogId, Int16 item, DGMessageData messageData);
};

// The common callback: Init runs the init handler, sets the client size,
// restores a saved position and clears the focus; Close runs the read-back
// when OK closed the dialog and clears the dialog id; any other message is
// answered with 0.
Int16 DispatchDialogMessage(const DialogHandlers& handlers, DialogDataHeader& header, void* data,
                            Int16 message, Int16 dialogId, Int16 item, DGMessageData messageData);

// The callback of a dialog whose data record has a header: without a
// record, or without what the record's Needed member points to, there is no
// answer.
template <class Data, const DialogHandlers& Handlers, auto Needed = nullptr>
Int16 RecordDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                           DGMessageData messageData)
{
    auto* data = reinterpret_cast<Data*>(userData);
    if (data == nullptr) return 0;
    if constexpr (Needed != nullptr) {
        if (data->*Needed == nullptr) return 0;
    }
    return DispatchDialogMessage(Handlers, data->header, data, message, dialogId, item,
                                 messageData);
}

// The data record of a settings dialog that keeps nothing more: the
// caller's record, a change flag a field id, and the working copy.
template <class Settings, UInt16 FieldCount = Settings::kFieldCount>
struct SettingsDialogData {
    static_assert(FieldCount == Settings::kFieldCount, "a flag for each field id of the kind");
    DialogDataHeader header;
    Settings* settings = nullptr;
    UInt8 changed[FieldCount] = {};
    Settings working;
};

// The change flags a confirmed dialog hands its tool: both are as long as
// the kind's field list (Settings::kFieldCount), or this does not compile.
template <size_t N, size_t M>
void TakeChangeFlags(UInt8 (&flags)[N], const UInt8 (&changed)[M])
{
    static_assert(N == M, "a tool's change flags and its dialog's have one length");
    std::copy(std::begin(changed), std::end(changed), flags);
}

// The start of a settings edit: the caller's record, no change flags yet,
// and the working copy.
template <class Data, class Settings>
void BeginSettingsEdit(Data& data, Settings* settings)
{
    data.settings = settings;
    for (UInt8& flag : data.changed) flag = 0;
    data.working = *settings;
}

// Runs the layout of the module's resources with the dialog-data record as
// the callback's user data; true when OK closed it.
bool RunModalDialog(Int32 layoutId, DGDialogCallback callback, void* data);

// Runs a dialog on what its record's Needed member then points to; true
// when OK closed it.
template <const DialogHandlers& Handlers, auto Needed, class Data, class Target>
bool RunDialogOn(Int32 layoutId, Data& data, Target& target)
{
    data.*Needed = &target;
    return RunModalDialog(layoutId, RecordDialogCallback<Data, Handlers, Needed>, &data);
}

// A settings dialog's run: false without a record, else the edit begins
// afresh and true when OK closed the dialog.
template <const DialogHandlers& Handlers, class Data, class Settings>
bool RunSettingsEdit(Int32 layoutId, Data& data, Settings* settings)
{
    if (settings == nullptr) return false;
    BeginSettingsEdit(data, settings);
    return RunModalDialog(layoutId, RecordDialogCallback<Data, Handlers>, &data);
}

// The field-change rules of the read-backs.
inline bool DoublesDiffer(double a, double b)
{
    return !(std::fabs(a - b) < kCoincide);
}
inline bool TextsDiffer(const TQ_String& a, const TQ_String& b)
{
    return a.Compare(b, 0, 0, 0) != 0;
}
// A read-back step: the working value goes into the caller's field, and the
// field's change flag is set, only when they differ.
template <class Data, class T>
void TakeFlagged(Data& dialog, T& field, const T& value, UInt16 id)
{
    if (field != value) {
        field = value;
        dialog.changed[id] = 1;
    }
}
template <class Data>
void TakeFlaggedDouble(Data& dialog, double& field, double value, UInt16 id)
{
    if (DoublesDiffer(field, value)) {
        field = value;
        dialog.changed[id] = 1;
    }
}

// The name read-back: the text compared as the read-backs compare texts.
template <class Data>
void TakeFlaggedText(Data& dialog, TQ_String& field, const TQ_String& value, UInt16 id)
{
    if (TextsDiffer(field, value)) {
        field = value;
        dialog.changed[id] = 1;
    }
}

// Angles are stored in radians and shown in degrees.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;

// One field a dialog shows in an item: the item, the record's member and
// its field id, whose change flag the read-back sets. A dialog lists its
// fields once (Item(kItemHeight, &Record::height, Record::kHeight), ...)
// and ReadBackItems reads them all; a number item holds a double, a short
// (pens, materials, fills, counts) or a long (the layer), a text item a
// text. An angle item shows degrees of a field in radians; a check box
// stores 1 for any value but 0.
template <class Record>
struct ItemField {
    Int16 item;
    UInt16 id;
    double Record::*number = nullptr;
    Int16 Record::*shortValue = nullptr;
    Int32 Record::*longValue = nullptr;
    TQ_String Record::*text = nullptr;
    double scale = 1.0;  // from the item's number to the field's
    bool check = false;
};
template <class Record>
constexpr ItemField<Record> Item(Int16 item, double Record::*member, UInt16 id)
{
    return {item, id, member, nullptr, nullptr, nullptr};
}
template <class Record>
constexpr ItemField<Record> Item(Int16 item, Int16 Record::*member, UInt16 id)
{
    return {item, id, nullptr, member, nullptr, nullptr};
}
template <class Record>
constexpr ItemField<Record> Item(Int16 item, Int32 Record::*member, UInt16 id)
{
    return {item, id, nullptr, nullptr, member, nullptr};
}
template <class Record>
constexpr ItemField<Record> Item(Int16 item, TQ_String Record::*member, UInt16 id)
{
    return {item, id, nullptr, nullptr, nullptr, member};
}
template <class Record>
constexpr ItemField<Record> AngleItem(Int16 item, double Record::*member, UInt16 id)
{
    return {item, id, member, nullptr, nullptr, nullptr, kDegreesToRadians};
}
template <class Record>
constexpr ItemField<Record> CheckItem(Int16 item, Int16 Record::*member, UInt16 id)
{
    return {item, id, nullptr, member, nullptr, nullptr, 1.0, true};
}

// A text item's text, never null.
TQ_String GetItemString(Int16 dialogId, Int16 item);

// The items of a dialog's table into its working copy.
template <class Data, class Record, size_t N>
void ReadItems(Data& dialog, Int16 dialogId, const ItemField<Record> (&fields)[N])
{
    Record& work = dialog.working;
    for (const ItemField<Record>& field : fields) {
        if (field.number != nullptr) {
            work.*field.number = DGGetItemValDouble(dialogId, field.item) * field.scale;
        } else if (field.shortValue != nullptr) {
            const Int32 value = DGGetItemValLong(dialogId, field.item);
            work.*field.shortValue = field.check ? Int16(value != 0 ? 1 : 0) : Int16(value);
        } else if (field.longValue != nullptr) {
            work.*field.longValue = DGGetItemValLong(dialogId, field.item);
        } else if (field.text != nullptr) {
            work.*field.text = GetItemString(dialogId, field.item);
        }
    }
}

// The fields of a dialog's table from its working copy into the caller's
// record, each with its change flag, where they differ.
template <class Data, class Record, size_t N>
void TakeItems(Data& dialog, const ItemField<Record> (&fields)[N])
{
    Record& record = *dialog.settings;
    const Record& work = dialog.working;
    for (const ItemField<Record>& field : fields) {
        if (field.number != nullptr)
            TakeFlaggedDouble(dialog, record.*field.number, work.*field.number, field.id);
        else if (field.shortValue != nullptr)
            TakeFlagged(dialog, record.*field.shortValue, work.*field.shortValue, field.id);
        else if (field.longValue != nullptr)
            TakeFlagged(dialog, record.*field.longValue, work.*field.longValue, field.id);
        else if (field.text != nullptr)
            TakeFlaggedText(dialog, record.*field.text, work.*field.text, field.id);
    }
}

// The read-back of a dialog's item table: each item's value into the
// working copy, and into the caller's record with its change flag where
// they differ.
template <class Data, class Record, size_t N>
void ReadBackItems(Data& dialog, Int16 dialogId, const ItemField<Record> (&fields)[N])
{
    ReadItems(dialog, dialogId, fields);
    TakeItems(dialog, fields);
}

// The four slope angle items of the roads, railways and plateaus' kin.
struct SlopeAngleItems {
    Int16 leftCut;
    Int16 rightCut;
    Int16 leftFill;
    Int16 rightFill;
};
template <class Record>
void SetSlopeAngleItems(Int16 dialogId, const SlopeAngleItems& items, const Record& record)
{
    DGSetItemValDouble(dialogId, items.leftCut, record.leftCutAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, items.rightCut, record.rightCutAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, items.leftFill, record.leftFillAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, items.rightFill, record.rightFillAngle * kRadiansToDegrees);
}

// A type chosen by radio items: type 1 is the first item, 2 the second and
// so on; any other value is the last item.
void SetTypeRadio(Int16 dialogId, std::initializer_list<Int16> radios, Int32 type);
Int16 GetTypeRadio(Int16 dialogId, std::initializer_list<Int16> radios);

void EnableItems(Int16 dialogId, std::initializer_list<Int16> items, bool on);

// Material pickers a link box ties together. With the link on, a changed
// picker sets the others; turning the link on copies the first picker.
struct LinkedMaterialItems {
    Int16 link;
    Int16 materials[3];
};
// Change: true when the item was the link or one of its pickers.
bool FollowLinkedMaterials(Int16 dialogId, Int16 item, const LinkedMaterialItems& items);

// "Default", "Creation" or "Editing <n> entities" for gSettingsMode.
TQ_String ModeHeaderText();
void SetModeHeader(Int16 dialogId, Int16 item);
// A settings dialog's frame: the mode header, the title with OK and Cancel,
// and "ID:" before the identifier.
void SetSettingsDialogFrame(Int16 dialogId, Int16 modeHeaderItem, Int32 titleEntry,
                            Int16 idLabelItem);
// Item texts from a string list base (the language index is added).
void SetLocalizedItemText(Int16 dialogId, Int16 item, UInt16 listBase, Int32 entry);
// The dialog's title from the dialog titles, and "OK" and "Cancel" on items 1 and 2.
void SetDialogTitleAndButtons(Int16 dialogId, Int32 titleEntry);
// Registers an attribute picker of that control type on a user-control item.
void RegisterUserControl(Int16 dialogId, Int16 item, Int32 controlType);

void RestoreDialogPosition(const DialogDataHeader& header);
void SaveDialogPosition(DialogDataHeader& header);

// The host's alert with the buttons given (empty texts are left out); the
// number of the button pressed, 1 to 3.
Int32 ShowAlertWithButtons(Int16 alertType, const TQ_String& title, const TQ_String& largeText,
                           const TQ_String& smallText, const TQ_String& button1,
                           const TQ_String& button2, const TQ_String& button3);

// True when the layer exists and is visible and unlocked; a hidden or locked
// layer is made visible and unlocked in the whole project when the user
// agrees. A deleted layer, a refusal or a failed write: an alert where the
// user should know, and false.
bool CheckLayerVisibleUnlocked(Int32 layerIndex);

// Shows the module's image in the item.
void SetDialogItemImage(Int16 dialogId, Int16 item, Int16 imageId);

// Moves a point code between the code and name items and a point record.
enum : Int16 {
    kCodeFill = 0,   // the code number into the code item, at least 5 digits
    kCodeCheck = 1,  // non-digits of the code item (first 5 characters) become '0'
    kCodeRead = 2,   // the code (5 digits) and name (20 characters) into the record
};
void ExchangeCodeItems(Int16 dialogId, Int16 codeItem, Int16 nameItem, Int16 mode,
                       PointSettings& record);
