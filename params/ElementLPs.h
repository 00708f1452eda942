// Parameter views of the library parts the add-on places. Each one only maps
// its own indices to parameter names and leaves every other index to its
// base: the element parts answer 3 to 42 through BaseIDLP, all parts answer
// 0 to 2 through BaseLP. These tables are the contract with the parts in
// VRN_Library; every index must name a parameter of the part.
#pragma once

#include "params/BaseLP.h"

// "LV_BasinBuilder"
class BasinBuilderLP : public BaseIDLP {
public:
    BasinBuilderLP() : BaseIDLP(0) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_BASIN"
class BasinLP : public BaseIDLP {
public:
    BasinLP() : BaseIDLP(12) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_BRIDGE"
class BridgeLP : public BaseIDLP {
public:
    BridgeLP() : BaseIDLP(20) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_BUILDING"
class BuildingLP : public BaseIDLP {
public:
    BuildingLP() : BaseIDLP(9) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_CONTOURLINES"
class ContourLineLP : public BaseIDLP {
public:
    ContourLineLP() : BaseIDLP(5) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_CURB"
class CurbLP : public BaseIDLP {
public:
    CurbLP() : BaseIDLP(23) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_PLATEAU" and "LV_SLOPED_PLATEAU". Only the sloped part has the slope
// parameters 46 to 49; without the flag they resolve to "???".
class DiggingLP : public BaseIDLP {
public:
    DiggingLP() : BaseIDLP(7) {}
    const char* GetParamName(Int32 index) override;

    unsigned char sloped = 0;
};

// "LV_DITCH"
class DitchLP : public BaseIDLP {
public:
    DitchLP() : BaseIDLP(22) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_slope_marker"
class GradientLP : public BaseIDLP {
public:
    GradientLP() : BaseIDLP(24) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_RETAINING_WALL"
class ObstacleLP : public BaseIDLP {
public:
    ObstacleLP() : BaseIDLP(15) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_PAINTER"
class PaintLP : public BaseIDLP {
public:
    PaintLP() : BaseIDLP(8) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_RAILWAY"
class RailwayLP : public BaseIDLP {
public:
    RailwayLP() : BaseIDLP(21) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_ROAD", for the road objects and their cross-section objects alike.
class RoadLP : public BaseIDLP {
public:
    RoadLP() : BaseIDLP(6) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_SIDEWALK"
class SideWalkLP : public BaseIDLP {
public:
    SideWalkLP() : BaseIDLP(11) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_WALL"
class WallLP : public BaseIDLP {
public:
    WallLP() : BaseIDLP(10) {}
    const char* GetParamName(Int32 index) override;
};

// "LV_Localizator"
class LocalizatorLP : public BaseLP {
public:
    const char* GetParamName(Int32 index) override;
};

// "LV_LEVEL_MARKER"
class MarkerLP : public BaseLP {
public:
    const char* GetParamName(Int32 index) override;
};

// "LV_POINT_MARKER"
class MarkerPtLP : public BaseLP {
public:
    const char* GetParamName(Int32 index) override;
};

// "LV_SLOPE_RANGE"
class SlopeRangeLP : public BaseLP {
public:
    const char* GetParamName(Int32 index) override;
};
