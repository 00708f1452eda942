#include "shell/ProjectEvents.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIProject.h"
#include "DG.h"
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

const GS::UniString& DataName()
{
    static const GS::UniString name;
    return name;
}

bool IsNoHeight(double height)
{
    return std::fabs(height - kNoShapeHeight) < 1e-7;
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

// The number the text holds, or fallback when it is no plain number.
double NumberOr(const TQ_String& text, double fallback)
{
    if (text.IsNull() || text.IsNumber() == 0) return fallback;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return fallback;
    const double value = TextToDouble(bytes.bytes);
    GS_MemoryManager_Free(bytes.bytes);
    return value;
}

void OnNewProject()
{
    OnProjectNewOrOpen(*gAppData);
}

void OnOpenProject()
{
    OnProjectNewOrOpen(*gAppData);
    ReadProjectOffset();
}

void OnCloseProject()
{
    gPalette->ClosePalette();
    gPaletteClosed = true;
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
    {APINotify_ConvertElementIds, OnConvertElementIds},
    {APINotify_ChangeWindow, OnChangeWindow},
    {APINotify_ChangeUnits, OnChangeUnits},
};

}  // namespace

GSErrCode ProjectEventHandler(Int32 eventCode, Int32)
{
    if (eventCode == APINotify_PreSave) return WriteProjectOffset();
    for (const ProjectEventAction& entry : kProjectEventActions) {
        if (entry.code != eventCode) continue;
        entry.action();
        break;
    }
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig*)
{
    ResetInputInfoWindow(*gPalette);
    return NoError;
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
        return 1;
    }
    gProjectOffsetX = NumberOr(Between(text, p + 3, q), 0.0);
    gProjectOffsetY = NumberOr(Between(text, q + 4, r), 0.0);
    gShapeHeight = NumberOr(text.MidToEnd(UInt32(s + 4)), kNoShapeHeight);
    return 1;
}

GSErrCode WriteProjectOffset()
{
    if (std::fabs(gProjectOffsetX) < 1e-7 && std::fabs(gProjectOffsetY) < 1e-7 &&
        IsNoHeight(gShapeHeight)) {
        const GSErrCode err = HostClearProjectData(DataName());
        return err == APIERR_NOPROJECTDATA ? NoError : err;
    }

    TQ_String text("OFFSET DATA   X: ");
    text.Append(TQ_String(DGDoubleToString(gProjectOffsetX, kOffsetFormat)));
    text.AppendAnsi(" Y: ");
    text.Append(TQ_String(DGDoubleToString(gProjectOffsetY, kOffsetFormat)));
    text.AppendAnsi("   SHAPE HEIGHT   ");
    text.AppendAnsi(" H: ");
    if (IsNoHeight(gShapeHeight))
        text.AppendAnsi("*****");
    else
        text.Append(TQ_String(DGDoubleToString(gShapeHeight, kOffsetFormat)));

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
