// The ESRI ASCII grid reader.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/SurveyFileBase.h"

namespace ASCFile {

struct ASCFilePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    TQ_String code;
    TQ_String comment;
};

// The points read from one run of source lines; keep flags the slots filled.
struct ASCFilePtsCls {
    TQ_List<ASCFilePoint> points;
    TQ_List<bool> keep;
};

// One line split into its fields.
struct ASCFileDatas {
    TQ_List<TQ_String> tokens;
};

class ASCFileCls : public BaseFileCls {
public:
    ASCFileCls();
    ~ASCFileCls() override;

    // Empties the lists only.
    void Reset() override;

    TQ_List<ASCFilePoint> points;  // after the duplicate filter
    TQ_List<ASCFilePtsCls> buckets;
    TQ_List<ASCFileDatas> rows;
    TQ_List<TQ_String> chunks;
    TQ_List<TQ_String> lines;
};

}  // namespace ASCFile

// Sets cancelled only when the user cancelled the options dialog.
void ReadAscFile(ASCFile::ASCFileCls& reader, bool& cancelled);
// Creates the survey hotspots; false when a creation fails.
bool PlaceAscHotspots(ASCFile::ASCFileCls& reader);
