#include "shell/ProjectEvents.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIProject.h"
#include "DG.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/IdConversion.h"
#include "shell/MainPalette.h"
#include "shell/ProjectOpen.h"
#include "surface/ConstraintLines.h"

namespace {

constexpr Int32 kProjectDataVersion = 1;
constexpr Int32 kWindowsPlatform = 22359;
constexpr Int16 kOffsetFormat = DG_NUMBER_PRECISION | 3;
constexpr char kNoHeightText[] = "*****";

// Error list entries: the title "Error", "Error while reading the file." for
// a stored offset that cannot be read and "Error while modifying database."
// for one that cannot be stored.
constexpr Int32 kCodeOffsetUnreadable = 8;
constexpr Int32 kCodeOffsetNotStored = 42;

const GS::UniString& DataName()
{
    static const GS::UniString name;
    return name;
}

bool IsNoHeight(double height)
{
    return std::fabs(height - kNoShapeHeight) < kCoincide;
}

void ResetOffset()
{
    gProjectOffsetX = 0.0;
    gProjectOffsetY = 0.0;
    gShapeHeight = kNoShapeHeight;
}

// The characters from start up to end; empty when end lies before start.
TQ_String Between(const TQ_String& text, Int32 start, Int32 end)
{
    if (end < start) return TQ_String("");
    return text.Mid(UInt32(start), UInt32(end - start));
}

// The number the text holds, or fallback (and read false) when it is no
// plain finite number.
double NumberOr(const TQ_String& text, double fallback, bool* read = nullptr)
{
    if (read != nullptr) *read = false;
    if (text.IsNull() || text.IsNumber() == 0) return fallback;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return fallback;
    const double value = TextToDouble(bytes.bytes);
    GS_MemoryManager_Free(bytes.bytes);
    if (!std::isfinite(value) || value == TQ_NoDouble) return fallback;
    if (read != nullptr) *read = true;
    return value;
}

// An error alert with the stored offset text as its small text, so the user
// sees which values are concerned.
void ShowOffsetAlert(Int32 code, const TQ_String& offsetText)
{
    const UInt16 errors = UInt16(TQ_StrErrors + gLanguageIndex);
    ShowAlert(TQ_AlertError, LoadLocalizedString(errors, TQ_ErrTitle),
              LoadLocalizedString(errors, code), offsetText);
}

// The stored form of the offset and the shape height.
TQ_String OffsetText()
{
    TQ_String text("OFFSET DATA   X: ");
    text.Append(TQ_String(DGDoubleToString(gProjectOffsetX, kOffsetFormat)));
    text.AppendAnsi(" Y: ");
    text.Append(TQ_String(DGDoubleToString(gProjectOffsetY, kOffsetFormat)));
    text.AppendAnsi("   SHAPE HEIGHT   ");
    text.AppendAnsi(" H: ");
    if (IsNoHeight(gShapeHeight))
        text.AppendAnsi(kNoHeightText);
    else
        text.Append(TQ_String(DGDoubleToString(gShapeHeight, kOffsetFormat)));
    return text;
}

// The lines of another project, or lines whose tags the conversion
// rewrote, were never reported: the next crossing clean-up reads them all.
void OnNewProject()
{
    ForgetConstraintLineChanges();
    if (gPalette.IsBuilt()) ForgetReadoutShape(*gPalette);
    OnProjectNewOrOpen(*gAppData);
}

void OnOpenProject()
{
    ForgetConstraintLineChanges();
    if (gPalette.IsBuilt()) ForgetReadoutShape(*gPalette);
    OnProjectNewOrOpen(*gAppData);
    ReadProjectOffset();
}

void OnCloseProject()
{
    ForgetConstraintLineChanges();
    gPalette->ClosePalette();
    gPaletteClosed = true;
}

void OnConvertIds()
{
    OnConvertElementIds();
    ForgetConstraintLineChanges();
}

void OnChangeWindow()
{
    if (!gPaletteClosed) gPalette->Refresh();
}

void OnChangeUnits()
{
    ResetInputInfoWindow(*gPalette);
}

struct ProjectEventAction {
    Int32 code;
    void (*action)();
};

// The event before a save is answered apart: its failure goes back to the host.
constexpr ProjectEventAction kProjectEventActions[] = {
    {APINotify_New, OnNewProject},
    {APINotify_NewAndReset, OnNewProject},
    {APINotify_Open, OnOpenProject},
    {APINotify_Close, OnCloseProject},
    {APINotify_ConvertElementIds, OnConvertIds},
    {APINotify_ChangeWindow, OnChangeWindow},
    {APINotify_ChangeUnits, OnChangeUnits},
};

}  // namespace

static GSErrCode HandleProjectEvent(Int32 eventCode, Int32)
{
    if (eventCode == APINotify_PreSave) {
        // The save goes on; the user learns that the offset is not in it.
        if (WriteProjectOffset() != NoError) ShowOffsetAlert(kCodeOffsetNotStored, OffsetText());
        return NoError;
    }
    for (const ProjectEventAction& entry : kProjectEventActions) {
        if (entry.code != eventCode) continue;
        entry.action();
        break;
    }
    return NoError;
}

GSErrCode ProjectEventHandler(Int32 eventCode, Int32 param)
{
    return GuardHostCall(APIERR_MEMFULL, [&] { return HandleProjectEvent(eventCode, param); });
}

static GSErrCode HandleSelectionChange(const API_Neig*)
{
    ResetInputInfoWindow(*gPalette);
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig* selected)
{
    return GuardHostCall(APIERR_MEMFULL, [&] { return HandleSelectionChange(selected); });
}

bool ReadProjectText(TQ_String& text)
{
    text.AssignAnsi("");
    API_ProjectData data;
    std::memset(&data, 0, sizeof data);
    if (HostGetProjectData(&data, DataName()) != NoError) return false;
    if (data.dataHdl == nullptr) return true;
    const GSSize size = BMGetHandleSize(data.dataHdl);
    const char* bytes = *data.dataHdl;
    const void* zero = size > 0 ? std::memchr(bytes, 0, size_t(size)) : nullptr;
    const UInt32 length =
        zero != nullptr ? UInt32(static_cast<const char*>(zero) - bytes) : UInt32(size);
    if (length > 0) text.AssignEncoded(bytes, length, TQ_Enc_Ansi);
    BMKillHandle(&data.dataHdl);
    return true;
}

Int32 ReadProjectOffset()
{
    TQ_String text;
    if (!ReadProjectText(text)) {
        ResetOffset();
        return 0;
    }
    const Int32 p = text.Find(TQ_String("X: "));
    const Int32 q = text.Find(TQ_String(" Y: "));
    const Int32 r = text.Find(TQ_String("   SHAPE HEIGHT   "));
    const Int32 s = text.Find(TQ_String(" H: "));
    if (p < 0 || q < 0 || r < 0 || s < 0) {
        ResetOffset();
        ShowOffsetAlert(kCodeOffsetUnreadable, text);
        return 1;
    }
    bool readX = false, readY = false, readH = false;
    gProjectOffsetX = NumberOr(Between(text, p + 3, q), 0.0, &readX);
    gProjectOffsetY = NumberOr(Between(text, q + 4, r), 0.0, &readY);
    const TQ_String height = text.MidToEnd(UInt32(s + 4));
    gShapeHeight = NumberOr(height, kNoShapeHeight, &readH);
    readH = readH || height.Compare(TQ_String(kNoHeightText)) == 0;
    // Values that were dropped: the user must know before importing more.
    if (!(p < q && q < r && r < s) || !readX || !readY || !readH)
        ShowOffsetAlert(kCodeOffsetUnreadable, text);
    return 1;
}

GSErrCode WriteProjectOffset()
{
    if (std::fabs(gProjectOffsetX) < kCoincide && std::fabs(gProjectOffsetY) < kCoincide &&
        IsNoHeight(gShapeHeight)) {
        const GSErrCode err = HostClearProjectData(DataName());
        return err == APIERR_NOPROJECTDATA ? NoError : err;
    }

    const TQ_String text = OffsetText();
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return APIERR_MEMFULL;
    if (bytes.count == 0) {
        GS_MemoryManager_Free(bytes.bytes);
        return APIERR_MEMFULL;
    }
    // The bytes and their terminator; the store replaces the entry in one
    // step, so a refused store leaves the project's earlier offset in place.
    GSHandle handle = BMAllocateHandle(GSSize(bytes.count), ALLOCATE_CLEAR, 0);
    GSErrCode err = APIERR_MEMFULL;
    if (handle != nullptr) {
        std::memcpy(*handle, bytes.bytes, bytes.count - 1);
        API_ProjectData data;
        std::memset(&data, 0, sizeof data);
        data.dataVersion = kProjectDataVersion;
        data.platformSign = kWindowsPlatform;
        data.dataHdl = handle;
        err = HostStoreProjectData(&data, DataName());
        BMKillHandle(&handle);
    }
    GS_MemoryManager_Free(bytes.bytes);
    return err;
}
