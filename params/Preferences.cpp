#include "params/Preferences.h"

#include <cstring>
#include <span>

#include "APIAddon.h"
#include "APIElements.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "params/PlacedObjectParams.h"
#include "params/PreferencesFile.h"
#include "params/PrefsLP.h"
#include "params/SettingsKinds.h"

namespace {

constexpr const char* kPrefsPartName = "LV_PREFS";
// "Error while managing settings."

// The first block that fails ends the run with false.
bool RunAllBlocks(API_AddParType** params, AppData& data, UInt16 mode)
{
    PrefsLP view;
    view.Bind(params);
    for (const SettingsKindRow& kind : SettingsKinds())
        if (!kind.prefs(view, data, mode)) return false;
    return true;
}

void ReleaseParams(API_AddParType**& params)
{
    if (params != nullptr) HostDisposeLibPartParams(&params);
    params = nullptr;
}

// The part's index among the loaded libraries, asking the user for a library
// folder when it is missing.
bool FindPrefsPart(Int32& index)
{
    return FindLibPartOrAskFolder(TQ_String(kPrefsPartName), &index, true, TQ_String(""),
                                  APILib_ObjectID);
}

// The part's index without asking anyone; -1 when it has none.
Int32 SearchPrefsPart()
{
    TQ_String name(kPrefsPartName);
    const Int32 dot = name.FindChar('.');
    if (dot >= 0) name = name.Mid(0, UInt32(dot));
    API_LibPart record;
    if (SearchLibPartRecord(name, APILib_ObjectID, &record) != NoError) return -1;
    delete record.location;
    return record.index;
}

bool ReadPrefsIntoParams(API_AddParType** params)
{
    TQ_PrefList list;
    TQ_String path;
    MakePrefsFilePath(path);
    return ReadPrefsFile(list, path, true) && ApplyPrefListToParams(list, params);
}

bool WriteParamsToPrefsFile(API_AddParType** params)
{
    TQ_PrefList list;
    if (!ParamsToPrefList(list, params, true)) return false;
    TQ_String path;
    MakePrefsFilePath(path);
    return WritePrefsFile(list, path);
}

// True when the records were read from the part and the file.
bool LoadFromPreferences(AppData& data)
{
    Int32 index = SearchPrefsPart();
    if (index < 0) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(index, &params, nullptr, nullptr, nullptr)) {
        ReleaseParams(params);
        return false;
    }
    if (!ReadPrefsIntoParams(params)) {
        ReleaseParams(params);
        return false;
    }

    // A block that cannot be read keeps its record; the others still load.
    PrefsLP view;
    view.Bind(params);
    const std::span<const SettingsKindRow> kinds = SettingsKinds();
    for (size_t step = 1; step <= kinds.size(); ++step)
        for (const SettingsKindRow& kind : kinds)
            if (kind.loadStep == step) kind.prefs(view, data, 0);
    view.SetUnbound();
    for (const SettingsKindRow& kind : kinds)
        if (kind.afterLoad != nullptr) kind.afterLoad(data);
    ReleaseParams(params);
    return true;
}

// The layer of the host's mesh tool, or 1 when the host cannot tell.
Int32 MeshToolLayer()
{
    API_Element element;
    std::memset(static_cast<void*>(&element), 0, sizeof(element));
    element.header.type = API_MeshID;
    if (HostGetElementDefaults(&element, nullptr) != NoError) return 1;
    return element.header.layer;
}

void SetAllLayers(AppData& data, Int32 layer)
{
    for (const SettingsKindRow& kind : SettingsKinds())
        if (kind.setLayer != nullptr) kind.setLayer(data, layer);
    data.contourLineSettings.editLayer = layer;
}

}  // namespace

void SaveSettings(AppData& data)
{
    Int32 index = -1;
    if (!FindPrefsPart(index)) return;
    API_AddParType** params = nullptr;
    const bool saved = GetLibPartParams(index, &params, nullptr, nullptr, nullptr) &&
                       RunAllBlocks(params, data, 1) && WriteParamsToPrefsFile(params);
    ReleaseParams(params);
    if (!saved) ShowErrorAlert(TQ_ErrSettings);
}

void LoadSettings(AppData& data)
{
    Int32 index = -1;
    if (!FindPrefsPart(index)) return;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(index, &params, nullptr, nullptr, nullptr)) {
        ReleaseParams(params);
        ShowErrorAlert(TQ_ErrSettings);
        return;
    }
    // Reported after the records are read: a file left unwritten would
    // bring the captured settings back at the next palette opening.
    const bool written = WriteParamsToPrefsFile(params);
    const bool read = RunAllBlocks(params, data, 0);
    ReleaseParams(params);
    if (!read || !written) ShowErrorAlert(TQ_ErrSettings);
}

void LoadOrDefaultSettings(AppData& data)
{
    data.contourLineSettings.SetEditDefaults();
    if (!LoadFromPreferences(data)) {
        TQ_String fontName;
        GetDefaultFontName(fontName);
        data.SetDefaults(fontName);
    }
    SetAllLayers(data, MeshToolLayer());
}
