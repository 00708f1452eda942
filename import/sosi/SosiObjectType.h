// One SOSI object type with the user's import choices for it: a row of the
// SOSI dialogs' lists, kept by the import and remembered between imports.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

struct SOSIOType {
    SOSIOType() : name("") { SetDefaults(); }
    SOSIOType(const SOSIOType& other) : name(other.name) { CopyFields(other); }
    // The name is emptied and every other field takes its default again.
    ~SOSIOType()
    {
        name.Clear();
        SetDefaults();
    }

    SOSIOType& operator=(const SOSIOType& other)
    {
        if (this != &other) {
            name.CopyFrom(other.name);
            CopyFields(other);
        }
        return *this;
    }

    TQ_String name;
    unsigned char import;       // objects of this type are imported
    unsigned char ownPen;       // keeps its own pen instead of the dialog's
    Int16 pen;                  // 0 to 255
    unsigned char ownDistance;  // its own filter distance replaces the dialog's
    double distance;            // metres
    unsigned char line;
    unsigned char ownLineType;
    Int16 lineType;
    unsigned char terrainType;  // one of the terrain types the import knows
    Int32 partnerIndex;         // its row in the companion list, -1 none

private:
    void SetDefaults()
    {
        import = 0;
        ownPen = 0;
        pen = 1;
        ownDistance = 0;
        distance = 0.001;
        line = 0;
        ownLineType = 0;
        lineType = 1;
        terrainType = 0;
        partnerIndex = -1;
    }

    void CopyFields(const SOSIOType& other)
    {
        import = other.import;
        ownPen = other.ownPen;
        pen = other.pen;
        ownDistance = other.ownDistance;
        distance = other.distance;
        line = other.line;
        ownLineType = other.ownLineType;
        lineType = other.lineType;
        terrainType = other.terrainType;
        partnerIndex = other.partnerIndex;
    }
};
