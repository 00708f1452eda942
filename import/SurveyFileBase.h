// The common base of the survey-file readers: the chosen file, the
// attributes of the survey points an import creates, the duplicate filter
// distance, the bounding box of what was read, and the offset and import
// area chosen in the import-range dialog.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "params/SettingsRecords.h"

struct SurveyFileHolder;  // the host file object while a read runs

class BaseFileCls {
public:
    BaseFileCls();
    virtual ~BaseFileCls();
    BaseFileCls(const BaseFileCls&) = delete;
    BaseFileCls& operator=(const BaseFileCls&) = delete;

    // Every member back to its value before a read; the path stays.
    virtual void Reset();

    // The survey points of the import take these attributes.
    void SetPointSettings(const PointSettings& settings);

    Int16 kind;  // 0 text, 1 ASC, 2 DXF, 3 SOSI
    TQ_String path;
    SurveyFileHolder* file;
    UInt32 fileSize;
    UInt32 position;
    PointSettings pointSettings;
    double filterDistance;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    double offsetX;
    double offsetY;
    bool limitedImport;
    double areaXMin;
    double areaYMin;
    double areaXMax;
    double areaYMax;
    Int32 pointsRead;
    Int32 pointsKept;
    bool readAgain;
};
