/*
 * Holds the global AppData object and routes reads and writes of single settings to the right
 * record. An accessor resolves its group through Find to a record and the field table describing
 * it, then leaves the id to settings_detail. Clearing and defaults run over the rows of
 * SettingsKinds, so a kind takes part through its row there. CreateAppData has to run before
 * gAppData is used, and DestroyAppData ends that period.
 */
#include "params/AppData.h"

#include <new>

#include "params/SettingsKinds.h"

AppData* gAppData = nullptr;

namespace {

// Raw bytes, so no AppData constructor runs at load time; alignas makes the address fit for the
// placement new in CreateAppData.
alignas(AppData) unsigned char gAppDataStorage[sizeof(AppData)];

}  // namespace

AppData::AppData() : selectedObjectCount(0), gEditedElementCount(0)
{
    // The members came up cleared; clear once more, as a reload would.
    ClearAll();
}

void AppData::ClearAll()
{
    for (const SettingsKindRow& kind : SettingsKinds()) kind.clear(*this);
}

// Serves getters and setters alike. The const_cast is there because the row's record function
// takes a mutable AppData. An unknown group yields two null pointers, so callers test the record
// before dereferencing the table.
AppData::Target AppData::Find(Int32 group) const
{
    const SettingsKindRow* kind = FindSettingsKind(group);
    if (kind == nullptr) return {nullptr, nullptr};
    return {kind->record(const_cast<AppData&>(*this)), kind->fields};
}

Int32 AppData::GetInt(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0;
    return settings_detail::GetInt(target.record, *target.table, id);
}

double AppData::GetDouble(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0.0;
    return settings_detail::GetDouble(target.record, *target.table, id);
}

UInt16 AppData::GetShort(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0;
    return settings_detail::GetShort(target.record, *target.table, id);
}

const TQ_String& AppData::GetText(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return SettingsEmptyText();
    return settings_detail::GetText(target.record, *target.table, id);
}

void AppData::SetInt(Int32 group, UInt16 id, Int32 value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetInt(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetDouble(Int32 group, UInt16 id, double value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetDouble(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetShort(Int32 group, UInt16 id, Int16 value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetShort(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetText(Int32 group, UInt16 id, const TQ_String& text)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetText(const_cast<void*>(target.record), *target.table, id, text);
}

void AppData::SetObstacleDisplay(const Int16& show, const Int16& pen, const Int16& lineType)
{
    roadSettings.obstacleShow2D = railwaySettings.obstacleShow2D = show;
    roadSettings.obstaclePen = railwaySettings.obstaclePen = pen;
    roadSettings.obstacleLineType = railwaySettings.obstacleLineType = lineType;
    // The digging record is the one the header calls plateau.
    generalSettings.obstacleShow2D = diggingSettings.obstacleShow2D = show;
    generalSettings.obstaclePen = diggingSettings.obstaclePen = pen;
    generalSettings.obstacleLineType = diggingSettings.obstacleLineType = lineType;
}

void AppData::SetDefaults(const TQ_String& fontName)
{
    for (const SettingsKindRow& kind : SettingsKinds()) kind.setDefaults(*this, fontName);
}

void CreateAppData()
{
    if (gAppData != nullptr) return;
    // The shared empty text comes before gAppData is set, since GetText answers an unknown group
    // with it.
    PrepareSettingsEmptyText();
    gAppData = ::new (static_cast<void*>(gAppDataStorage)) AppData();
}

void DestroyAppData()
{
    if (gAppData == nullptr) return;
    // The object lives in static storage, so its destructor is called by hand instead of through
    // delete. Nulling the pointer lets a later CreateAppData build a fresh object in the same
    // bytes.
    gAppData->~AppData();
    gAppData = nullptr;
    ReleaseSettingsEmptyText();
}
