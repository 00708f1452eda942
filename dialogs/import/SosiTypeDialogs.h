// The object-type dialogs of the SOSI import for GDL objects and for an
// independent worksheet: which object types of the parsed files are
// imported, with which pen and own filter distance, and the import's two
// filter distances and default pen. The worksheet dialog adds the reference
// id and name of the worksheet.
//
// The command builds one dialog object per batch of parsed files, sets the
// worksheet target (worksheet dialog), runs RunModal and reads the result
// from the file data (and, for the worksheet, from the target). The dialog
// edits a copy of the file's types: Cancel leaves the file data, the
// remembered choices and the general settings as they were.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/sosi/SosiImport.h"
#include "import/sosi/SosiObjectType.h"

constexpr Int32 kSosiObjectsTypeDialogId = 32539;
constexpr Int32 kSosiWorksheetTypeDialogId = 32542;

// Whether an independent worksheet of that reference id and name exists:
// 1 yes, 0 no, -1 the host could not tell (taken as no).
using SosiWorksheetFinder = Int32 (*)(const TQ_String& referenceId, const TQ_String& name);

// What the worksheet dialog is told and answers.
struct SosiWorksheetTarget {
    // In: 1 the import makes (or adds to) a worksheet of the reference id and
    // name asked here; 0 it draws into the current worksheet, whose reference
    // id and name are then shown, not edited.
    UInt8 newWorksheet = 1;
    TQ_String currentReferenceId;
    TQ_String currentName;
    SosiWorksheetFinder find = nullptr;
    // Out, after OK with a new worksheet: the reference id and name chosen
    // (also kept in general settings 10 and 11) and whether the data go into
    // an existing worksheet of that name (1 Add) or replace its content (0).
    TQ_String referenceId;
    TQ_String name;
    UInt8 addToExisting = 1;
};

class SOSIDlg {
public:
    SOSIDlg() = default;
    virtual ~SOSIDlg() = default;
    SOSIDlg(const SOSIDlg&) = delete;
    SOSIDlg& operator=(const SOSIDlg&) = delete;

    // Forgets the file data and the rows; the header toggles start over.
    virtual void Reset();
    // Shows the file's object types, with the remembered choices put back.
    // On OK (true) the file's types, filter distances and default pen carry
    // the choices, the memory remembers them and general setting 12 holds
    // the default pen.
    bool RunModal(SOSIFileCls* file, TQ_List<SOSIOType>& memory);

    // The dialog's own handlers, run by its callback.
    virtual void Init();
    virtual void ReadBack();
    virtual Int16 Click(Int16 item, DGMessageData messageData);
    void Change(Int16 item);
    void Track(Int16 item);
    void DrawListItem(Int16 item, DGMessageData messageData);
    virtual void Resize(const DGResizeData& resize);
    virtual void AfterInit() {}

    UInt16 dialogId = 0;

protected:
    virtual Int32 LayoutId() const = 0;
    void FillObjectTypeList();
    void UpdateRowIcons(Int32 row);
    void ShowPenControls(Int32 row);
    void ShowValueControl(Int32 row);
    void RemoveEditors();
    void ApplyDefaultPen();
    bool InTab(Int16 x, Int16 tab) const;

    SOSIFileCls* file = nullptr;
    TQ_List<SOSIOType>* memory = nullptr;
    TQ_List<SOSIOType> rows;
    UInt8 importAll = 0;
    UInt8 penAll = 0;
    UInt8 distanceAll = 0;
    // The list's tab fields, {left, right}, as a resize left them.
    Int16 tabs[8][2] = {};
};

// Conversion of SOSI entities to GDL objects.
class SOSIGDLDlg : public SOSIDlg {
public:
    void AfterInit() override;

protected:
    Int32 LayoutId() const override { return kSosiObjectsTypeDialogId; }
};

// Import as an independent worksheet.
class SOSI2DDlg : public SOSIDlg {
public:
    void Init() override;
    void ReadBack() override;
    Int16 Click(Int16 item, DGMessageData messageData) override;
    void Resize(const DGResizeData& resize) override;
    void AfterInit() override;

    SosiWorksheetTarget worksheet;

protected:
    Int32 LayoutId() const override { return kSosiWorksheetTypeDialogId; }
};

// The host's messages to the dialog object in the user data.
Int16 SosiDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                         DGMessageData messageData);

// The reference id made unique against the existing worksheets of that
// name: the number at its end counts up with carry in as many digits as it
// had at least ("A099" to "A100", "X9" to "X10"), and an id without one gets
// "-01". An empty id or name first takes its default ("LV-01",
// "Kartunderlag").
void MakeWorksheetReferenceUnique(TQ_String& referenceId, TQ_String& name,
                                  SosiWorksheetFinder find);
// One step of the count: the id's trailing number plus one.
TQ_String NextWorksheetReferenceId(const TQ_String& referenceId);
