#include "surface/TerrainMesh.h"

#include <cstring>

namespace {

struct NeigKind {
    Int32 type;
    Int32 kind;
    bool inIndex;
};

// The host's neig kind of each element type; types not listed have none.
constexpr NeigKind kNeigKinds[] = {
    {1, 1, true},     {2, 5, false},   {3, 6, true},    {4, 10, false},  {5, 12, false},
    {6, 13, true},    {7, 14, true},   {8, 15, true},   {9, 17, true},   {10, 21, true},
    {11, 27, true},   {12, 28, true},  {13, 29, true},  {14, 31, true},  {15, 32, true},
    {16, 33, true},   {17, 34, true},  {18, 38, true},  {19, 40, true},  {20, 42, true},
    {21, 44, true},   {22, 46, true},  {23, 48, true},  {24, 50, true},  {25, 51, true},
    {26, 53, true},   {29, 55, true},  {30, 77, true},  {31, 57, true},  {32, 58, true},
    {33, 88, true},   {34, 91, true},  {35, 84, true},  {37, 97, true},  {38, 101, true},
    {39, 105, true},  {40, 108, true}, {41, 110, true}, {42, 112, true}, {43, 114, true},
    {44, 117, false}, {45, 122, true},
};

}  // namespace

TerrainSettings::TerrainSettings()
{
    head.SetDefaults();
}

TerrainSettings::~TerrainSettings() = default;

bool MakeNeigForElement(API_Neig& neig, const API_Elem_Head& head)
{
    std::memset(&neig, 0, sizeof(neig));
    neig.guid = head.guid;
    for (const NeigKind& entry : kNeigKinds) {
        if (entry.type != head.type) continue;
        neig.kind = entry.kind;
        neig.inIndex = entry.inIndex;
        return true;
    }
    return false;
}
