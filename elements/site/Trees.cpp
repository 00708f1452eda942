/*
 * Grows random branch hierarchies for tree objects, places new trees and rewrites selected ones.
 * The first placement and each edit read the settings from object parameters, the dialog changes
 * them, and they are written back. The settings, change marks, first-use flag and random state are
 * globals here; placing and editing do nothing until StartTrees has built the settings. The
 * hierarchy grows depth first: a branch fills one row of the parameter arrays, chains its frame to
 * its parent's and widens the box with its tip. An edit regrows the branches only when the angle
 * or a count was marked.
 */
#include "elements/site/Trees.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/TreeSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/TQ_ParamList.h"
#include "foundation/TQ_Poly.h"
#include "foundation/Tolerances.h"
#include "params/PlacedObjectParams.h"
#include "params/TreeLibraryPart.h"
#include "terrain/BaseCls.h"
#include "terrain/ElementAccess.h"
#include "terrain/HeightEngine.h"

ModuleGlobal<TreeSettings> gTreeSettings;
UInt8 gTreeChangeMarks[kTreeFieldCount] = {};
bool gTreeFirstUse = true;

namespace {

constexpr double kToRadians = 0.017453292519943295;
constexpr double kHalfPi = 1.5707963267948966;
// One over 32768, so the 15-bit numbers 0 to 32767 map to 0 up to just below 1.
constexpr double kRandomUnit = 3.0517578125e-05;

UInt32 gTreeRandomState = 1;

double Draw()
{
    return NextTreeRandom() * kRandomUnit;
}

// The sums go into a fresh frame, so a caller may assign the product over either factor.
TreeFrame Multiply(const TreeFrame& a, const TreeFrame& b)
{
    TreeFrame r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

void Write(BaseLP& list, const char* name, Int32 row, Int32 column, double value)
{
    SetNumericArrayCell(list.paramList, name, row, column, value);
}

// Row k0's own values and, in its column, each of its descendants' rows.
void WriteBranch(BaseLP& list, Int32 k0, Int32 level, Int32 descendants, double offset,
                 double length, double azimuth, double elevation)
{
    Write(list, "lunghezza", k0, 0, length);
    Write(list, "ciclo", k0, 0, level);
    // A row carries the whole chain from the trunk to its branch: a level 2 row gets column 1 from
    // its parent's call and column 2 from its own. This holds because the descendants take the
    // rows directly after k0.
    for (Int32 row = k0; row <= k0 + descendants; ++row) {
        Write(list, "spostamento", row, level, offset);
        Write(list, "alfa", row, level, azimuth);
        Write(list, "beta", row, level, elevation);
    }
}

}  // namespace

void StartTrees()
{
    gTreeSettings.Build();
    std::memset(gTreeChangeMarks, 0, sizeof gTreeChangeMarks);
    gTreeFirstUse = true;
    // Restarting from 1 repeats the sequence after each start, so the same settings and steps grow
    // the same trees.
    gTreeRandomState = 1;
}

void StopTrees()
{
    gTreeSettings.Destroy();
}

TreeFrame TreeFrame::Identity()
{
    TreeFrame f{};
    for (int i = 0; i < 4; ++i) f.m[i][i] = 1.0;
    return f;
}

void SeedTreeRandom(UInt32 seed)
{
    gTreeRandomState = seed;
}

Int32 NextTreeRandom()
{
    // The state wraps modulo 2^32, which unsigned arithmetic guarantees. From state 1 the next
    // state is 2745024, and the bits above the low 16 give 41.
    gTreeRandomState = gTreeRandomState * 214013u + 2531011u;
    return Int32((gTreeRandomState >> 16) & 0x7FFFu);
}

// Repeated multiplication keeps whole powers exact up to 2^53, which matters because the callers
// cast them to integers. An exponent of 0 or less gives 1.
double IntPower(double base, Int32 exponent)
{
    double result = 1.0;
    for (Int32 i = 0; i < exponent; ++i) result *= base;
    return result;
}

// For n = 3 and c = 4 the sum is 1 + 3 + 9 + 27 + 81 = 121.
Int64 TreeRowCount(Int32 n, Int32 c)
{
    if (n < 1 || c < 1) return 0;
    Int64 rows = 1;
    for (Int32 k = 1; k <= c; ++k) {
        rows += Int64(IntPower(n, k));
        // Stopping at the first partial sum past the limit keeps the next power from overflowing.
        // Such a result says only that the hierarchy is too big, not its true size.
        if (rows > kMaxTreeRows) return rows;
    }
    return rows;
}

bool TreeCountsUsable(Int32 n, Int32 c)
{
    return n >= kTreeMinBranches && n <= kTreeMaxBranches && c >= kTreeMinLevels &&
           c <= kTreeMaxLevels;
}

// The branch runs along its frame's own z axis. It moves by offset along the parent, turns by
// azimuth about the parent's axis, then tilts; the order matters, as each step works in the axes
// the one before it left. An elevation of 90 degrees continues the parent, 0 stands square to it
// and a negative one points back. With an identity parent, offset 1, azimuth 0, elevation 30
// degrees and length 2/3, the tip lies at about x 0.577, z 1.333.
void ChainBranchFrame(double offset, double azimuth, double elevation, double length,
                      const TreeFrame& parent, TreeFrame& out, TreeTipBox& box)
{
    TreeFrame t = TreeFrame::Identity();
    t.m[2][3] = offset;
    TreeFrame rz = TreeFrame::Identity();
    rz.m[0][0] = std::cos(azimuth);
    rz.m[0][1] = -std::sin(azimuth);
    rz.m[1][0] = std::sin(azimuth);
    rz.m[1][1] = std::cos(azimuth);
    const double tilt = kHalfPi - elevation;
    TreeFrame ry = TreeFrame::Identity();
    ry.m[0][0] = std::cos(tilt);
    ry.m[0][2] = std::sin(tilt);
    ry.m[2][0] = -std::sin(tilt);
    ry.m[2][2] = std::cos(tilt);
    out = Multiply(Multiply(Multiply(parent, t), rz), ry);
    // The local point (0, 0, length) carried through the frame: the third column times the length,
    // plus the translation column.
    const double tip[3] = {out.m[0][2] * length + out.m[0][3], out.m[1][2] * length + out.m[1][3],
                           out.m[2][2] * length + out.m[2][3]};
    if (tip[0] > box.maxX) box.maxX = tip[0];
    if (tip[0] < box.minX) box.minX = tip[0];
    if (tip[1] > box.maxY) box.maxY = tip[1];
    if (tip[1] < box.minY) box.minY = tip[1];
    if (tip[2] > box.maxZ) box.maxZ = tip[2];
}

// Writes the n branches of one parent, each followed at once by its whole subtree; counter enters
// as the next free row and leaves just past the last one written. Random numbers are drawn in this
// same order, so adding or moving a Draw call shifts the numbers for the branches and trees after
// it. The level must not start above lastLevel, since the recursion ends only when the two are
// equal.
void GenerateTreeBranches(bool negative, double parentLength, Int32 level, Int32 lastLevel,
                          BaseLP& list, Int32& counter, Int32 n, double azimuthStep, double angle,
                          const TreeFrame& parent, TreeTipBox& box)
{
    const double L = parentLength;
    Int32 descendants = 0;
    // The size of one branch's subtree without the branch itself. With n = 3 and 4 levels a level
    // 1 branch has 3 + 9 + 27 = 39 descendants, so the level 1 rows are 1, 41 and 81.
    for (Int32 k = 1; k <= lastLevel - level; ++k) descendants += Int32(IntPower(n, k));
    // A negative angle points only the first level backwards. With -30, level 1 draws elevations
    // from -40 to -20 degrees; level 2 flips the sign, and as grow hands t on, deeper levels stay
    // at 20 to 40.
    const double t = negative && level == 2 ? -angle : angle;
    const double lo = (t - 10.0) * kToRadians;
    const double hi = (t + 10.0) * kToRadians;

    auto grow = [&](double offset, double azimuth, double elevation, double length) {
        TreeFrame frame;
        ChainBranchFrame(offset, azimuth, elevation, length, parent, frame, box);
        // The row is written before the recursion moves counter on, so a branch comes directly
        // before its descendants.
        WriteBranch(list, counter, level, descendants, offset, length, azimuth, elevation);
        ++counter;
        if (level != lastLevel)
            GenerateTreeBranches(negative, length, level + 1, lastLevel, list, counter, n,
                                 azimuthStep, t, frame, box);
    };

    // The leader starts at the parent's tip, its azimuth near 0.
    {
        // From 350 up to 370 degrees, in radians.
        const double azimuth = 6.1086523819801535 + Draw() * 0.3490658503988655;
        double elevation = kHalfPi;
        // At level 2 of a negative tree the leader runs straight on along its parent and takes no
        // elevation draw.
        if (!(negative && level == 2)) elevation = lo + (hi - lo) * Draw();
        double length = 2.0 * L / 3.0;
        if (negative) length = level == 1 ? L * 0.0625 : L * 0.5;
        grow(L, azimuth, elevation, length);
    }
    for (Int32 k = 1; k < n; ++k) {
        // Level 1 of a negative tree spaces its offsets evenly instead of drawing them: with n = 4
        // and L = 1 they are 0.333, 0.556 and 0.778, and the leader follows at 1. The loop runs
        // only for n of 2 or more, so n - 1 is not 0 here.
        double offset;
        if (negative && level == 1)
            offset = L / 3.0 + (2.0 * L / 3.0) / (n - 1) * (k - 1);
        else if (negative)
            offset = (2.0 * L / 3.0) * Draw();
        else
            offset = L / 3.0 + (L - L / 3.0) * Draw();
        // The branches share out the circle, each within 10 degrees of its own direction: with n =
        // 4, branch 1 draws from 80 to 100 degrees.
        const double m = k * azimuthStep;
        const double azimuthLo = (m - 10.0) * kToRadians;
        const double azimuthHi = (m + 10.0) * kToRadians;
        const double azimuth = azimuthLo + (azimuthHi - azimuthLo) * Draw();
        const double elevation = lo + (hi - lo) * Draw();
        // Level 1 lengths of a negative tree shrink evenly towards the tip: with n = 4 and L = 1
        // they are 0.25, 0.1875 and 0.125, and the leader's 0.0625 continues the steps.
        double length = 2.0 * L / 3.0;
        if (negative && level == 1)
            length = L / 4.0 - (L / 4.0 - L / 16.0) / (n - 1) * (k - 1);
        else if (negative)
            length = L / 2.0;
        grow(offset, azimuth, elevation, length);
    }
}

bool FillTreeBranchArrays(BaseLP& list, Int32 n, Int32 c, double angleDegrees)
{
    // The generator stops only at level c and divides by n: both come from
    // parameters a user can type, so they are checked before anything moves.
    const Int64 rows = TreeRowCount(n, c);
    if (rows < 1 || rows > kMaxTreeRows || !std::isfinite(angleDegrees)) return false;
    const Int32 N = Int32(rows);
    TQ_ParamList& params = list.paramList;
    // The arrays must have their full size before the generator writes cells. Each branch has a
    // row, with the trunk in row 0, and c + 1 columns give one to each level from 0 to c.
    ParamListResizeArrayByName(params, "spostamento", N, c + 1, true);
    ParamListResizeArrayByName(params, "lunghezza", N, 1, true);
    ParamListResizeArrayByName(params, "alfa", N, c + 1, true);
    ParamListResizeArrayByName(params, "beta", N, c + 1, true);
    ParamListResizeArrayByName(params, "ciclo", N, 1, true);
    list.SetDoubleByName("enne_rami", n);
    list.SetDoubleByName("enne_cicli", c);
    list.SetDoubleByName("angolo", angleDegrees * kToRadians);
    list.SetDoubleByName("max_height", 1.0);
    Write(list, "lunghezza", 0, 0, 1.0);
    Write(list, "ciclo", 0, 0, 0.0);
    // The trunk has taken row 0; the generator leaves the counter at N.
    Int32 counter = 1;
    TreeTipBox box;
    GenerateTreeBranches(angleDegrees < 0.0, 1.0, 1, c, list, counter, n, 360.0 / n, angleDegrees,
                         TreeFrame::Identity(), box);
    // Replaces the 1.0 written above now that the tips are known. The trunk has length 1, so this
    // height and the box are measured in trunk lengths.
    list.SetDoubleByName("max_height", box.maxZ);
    Write(list, "XY_box", 0, 0, box.minX);
    Write(list, "XY_box", 0, 1, box.minY);
    Write(list, "XY_box", 1, 0, box.maxX);
    Write(list, "XY_box", 1, 1, box.maxY);
    return true;
}

// The settings and the tree parameters

namespace {

enum class Unit { Plain, Angle };

// A number field of the record and the parameter that holds it.
struct NumberParam {
    const char* name;
    Int32 field;
    Unit unit;
};

// A number field added to the parameter tables needs a case here, or its parameter is written as
// 0.
double FieldValue(const TreeSettings& r, Int32 field)
{
    switch (field) {
        case 0:
            return r.branches;
        case 2:
            return r.levels;
        case 4:
            return r.trunkMaterial;
        case 5:
            return r.leafMaterial;
        case 6:
            return r.doubled;
        case 8:
            return r.symbolType;
        case 9:
            return r.crownPen;
        case 10:
            return r.borderPen;
        case 11:
            return r.shadowPen;
        case 12:
            return r.shadowPen2;
        case 17:
            return r.sun;
        case 18:
            return r.showText;
        case 19:
            return r.textPen;
        case 21:
            return r.resolution;
        case 22:
            return r.trunkStyle;
        case 23:
            return r.leafStyle;
        case 24:
            return r.height;
        case 25:
            return r.branchAngle;
        case 26:
            return r.trunkDiameter;
        case 27:
            return r.shadowDirection;
        case 28:
            return r.textSize;
        default:
            return 0.0;
    }
}

// Field 32 has no case of its own: the default answers for it, and would do so for a wrong number
// too.
TQ_String& TextField(TreeSettings& r, Int32 field)
{
    switch (field) {
        case 29:
            return r.text;
        case 30:
            return r.font;
        case 31:
            return r.customTrunk;
        default:
            return r.customLeaf;
    }
}

// A parameter written at placement or edit: a number or a text field; the
// marks that make an edit write it.
struct TreeParam {
    const char* name;
    Int32 field;
    Unit unit;
    bool text;
    // Either mark is enough to have the parameter written. "penna_chioma" answers to 9 or 13; a
    // field with a single mark repeats its number.
    Int32 mark1;
    Int32 mark2;
};

// In the order a placement writes them.
constexpr TreeParam kPlaced[] = {
    {"penna_chioma", 9, Unit::Plain, false, 9, 13},
    {"penna_bordo", 10, Unit::Plain, false, 10, 14},
    {"penna_ombra", 11, Unit::Plain, false, 11, 15},
    {"penna_ombra_2", 12, Unit::Plain, false, 12, 16},
    {"ZZYZX", 24, Unit::Plain, false, 24, 24},
    {"tronco", 26, Unit::Plain, false, 26, 26},
    {"mat", 4, Unit::Plain, false, 4, 4},
    {"mat_foglie", 5, Unit::Plain, false, 5, 5},
    {"doppio", 6, Unit::Plain, false, 6, 6},
    {"tipo_simbolo", 8, Unit::Plain, false, 8, 8},
    {"sole", 17, Unit::Plain, false, 17, 17},
    {"angolo", 25, Unit::Angle, false, 25, 25},
    {"verso_ombra", 27, Unit::Angle, false, 27, 27},
    {"D", 18, Unit::Plain, false, 18, 18},
    {"nome", 29, Unit::Plain, true, 29, 29},
    {"F", 28, Unit::Plain, false, 28, 28},
    {"penna_font", 19, Unit::Plain, false, 19, 20},
    {"E", 30, Unit::Plain, true, 30, 30},
    {"risoluzione", 21, Unit::Plain, false, 21, 21},
    {"stile", 22, Unit::Plain, false, 22, 22},
    {"ramo_custom", 31, Unit::Plain, true, 31, 31},
    {"tipo_foglia", 23, Unit::Plain, false, 23, 23},
    {"foglia_custom", 32, Unit::Plain, true, 32, 32},
};

// The edit also writes the branch counts, which a placement leaves to the
// generator.
constexpr TreeParam kCounts[] = {
    {"enne_cicli", 2, Unit::Plain, false, 2, 3},
    {"enne_rami", 0, Unit::Plain, false, 0, 1},
};

// With skipEmptyText a placement keeps the text already in the parameters where the record has
// none; an edit passes false, so a text the user emptied is written empty. The record holds angles
// in degrees and the parameter takes radians: 45 becomes about 0.785.
void WriteParam(BaseLP& list, const TreeParam& p, TreeSettings& r, bool skipEmptyText)
{
    if (p.text) {
        TQ_String& text = TextField(r, p.field);
        if (skipEmptyText && text.Length() == 0) return;
        // The value place holds 255 units; a longer text is cut there.
        list.ExchangeStringByName(text, TQ_String(p.name), 1);
        return;
    }
    const double value = FieldValue(r, p.field);
    list.SetDoubleByName(p.name, p.unit == Unit::Angle ? value * kToRadians : value);
}

bool Marked(const TreeParam& p)
{
    return gTreeChangeMarks[p.mark1] != 0 || gTreeChangeMarks[p.mark2] != 0;
}

bool GeometryMarked()
{
    for (Int32 field : {25, 0, 1, 2, 3})
        if (gTreeChangeMarks[field] != 0) return true;
    return false;
}

}  // namespace

void ReadTreeSettingsFromParams(BaseLP& list, TreeSettings& record, const API_Element& element)
{
    ReadTreeSettingsFromList(list, record);
    record.layer = element.header.layer;
}

// The marks are taken over only from a confirmed dialog. One that ends otherwise with its result
// flag set also returns 0, but leaves the marks as they were.
Int32 RunTreeCommandDialog()
{
    TreeDialogData data;
    if (RunTreeSettingsDialog(data, &*gTreeSettings)) {
        std::memcpy(gTreeChangeMarks, data.changed, sizeof gTreeChangeMarks);
        return 0;
    }
    return data.header.resultFlag != 0 ? 0 : 1;
}

// Placement

namespace {

// Disposes the memo on every way out of the scope. It must not be copied, as two holders would
// dispose the same handles.
struct TreeMemo {
    API_ElementMemo memo{};
    ~TreeMemo() { DisposeElementMemo(memo); }
};

// The terrain the trees stand on: its outline, and heights from its faces
// (the probe where no face answers).
struct TreeGround {
    BaseCls terrain;
    TQ_Poly outline;

    bool Load(const API_Element& mesh)
    {
        return terrain.FillTerrainData(mesh, true) && outline.SetFromElement(mesh.header, 0);
    }
    bool Inside(const API_Coord& p) const
    {
        // Only the answer 1 counts as on the terrain; with any other the tree is placed as if
        // there were none.
        return outline.ClassifyPoint(p, nullptr, kCoincide) == 1;
    }
    bool Height(const API_Coord& p, double& z)
    {
        if (BuildHeightPolys(terrain.terrainElement) && InterpolateZAtPoint(p, z)) return true;
        return ProbeTerrainHeight(terrain, p, z);
    }
};

}  // namespace

void PlaceTrees(const API_Element* terrain)
{
    if (!gTreeSettings.IsBuilt()) return;
    Int32 partIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("VT_TREE"), &partIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return;
    TreeGround ground;
    if (terrain != nullptr) {
        API_StoryCmdType story{API_StoryCmd_GoTo, terrain->header.story};
        if (HostEnvironment(APIEnv_ChangeStory, &story) != NoError) return;
        if (!ground.Load(*terrain)) return;
    }
    API_Element object;
    std::memset(static_cast<void*>(&object), 0, sizeof object);
    object.header.type = API_ObjectID;
    TreeMemo held;
    if (HostGetElementDefaults(&object, &held.memo) != NoError)
        ShowErrorAlert(TQ_ErrCreatingObjectStart);
    API_AddParType** params = nullptr;
    if (GetLibPartParams(partIndex, &params, nullptr, nullptr, nullptr)) {
        // The defaults' parameters are freed before the part's own take their place; from then on
        // held owns the new ones.
        if (held.memo.params != nullptr) HostDisposeLibPartParams(&held.memo.params);
        held.memo.params = params;
    } else {
        ShowErrorAlert(TQ_ErrCreatingObjectStart);
    }
    object.header.type = API_ObjectID;
    object.object.libPartIndex = partIndex;
    const double defaultLevel = object.object.level;

    BaseLP list;
    list.Bind(held.memo.params);
    // Later placements open the dialog with the settings as they were last left.
    if (gTreeFirstUse) {
        ReadTreeSettingsFromParams(list, *gTreeSettings, object);
        gTreeFirstUse = false;
    }
    gSettingsMode = SettingsMode::Create;
    if (RunTreeCommandDialog() != 0) return;
    TreeSettings& settings = *gTreeSettings;
    if (!TreeCountsUsable(settings.branches, settings.levels)) {
        ShowErrorAlert(TQ_ErrSettings);
        return;
    }

    // One object and one memo serve as the template for all points. Each round regrows the
    // branches in the same parameters with fresh random numbers, and cancelling the input is the
    // normal way out.
    for (;;) {
        API_Coord3D point{};
        API_Neig neig{};
        const GSErrCode input =
            GetPointWithPrompt(point, neig, TQ_String(""), nullptr, nullptr, nullptr, nullptr,
                               TQ_NoSnapFilter, nullptr, nullptr, true);
        if (input == APIERR_CANCEL) return;
        if (input != NoError) {
            ShowErrorAlert(TQ_ErrPointInput);
            return;
        }
        const API_Coord at{point.x, point.y};
        bool onTerrain = false;
        double groundZ = 0.0;
        if (terrain != nullptr && ground.Inside(at)) {
            // A point inside the outline that gets no height ends the command, whereas a point
            // outside it goes on the current story at the default level.
            if (!ground.Height(at, groundZ)) return;
            onTerrain = true;
        }
        Int16 story = 0;
        if (onTerrain) {
            story = terrain->header.story;
        } else {
            const Int32 current = GetCurrentStoryIndex();
            story = Int16(current == kNoStoryIndex ? -32768 : current);
        }
        FillTreeBranchArrays(list, settings.branches, settings.levels, settings.branchAngle);
        object.header.story = story;
        object.object.position = at;
        // Reset each round, since the round before may have left a terrain level in the template.
        // The level counts from the story: ground at 5.0 on a story at 3.0 gives 2.0.
        object.object.level = defaultLevel;
        if (onTerrain) object.object.level = groundZ - GetStoryLevel(story);
        object.header.layer = settings.layer;
        if (!CheckLayerVisibleUnlocked(settings.layer)) ShowErrorAlert(TQ_ErrLayerSettings);
        for (const TreeParam& p : kPlaced) WriteParam(list, p, settings, true);
        gOwnElementCreation = true;
        // The creation call gets a copy, so whatever it writes into the element stays out of the
        // template.
        API_Element placed = object;
        if (CreateElementAndSelect(&placed, &held.memo, false) != NoError)
            ShowErrorAlert(TQ_ErrCreatingObject);
    }
}

// Editing

void RegenerateTrees(TQ_List<API_Element>& selected)
{
    if (!gTreeSettings.IsBuilt() || selected.Count() == 0) return;
    TreeSettings& settings = *gTreeSettings;
    {
        TreeMemo held;
        // The last selected tree fills the dialog; the marked values then go to the whole
        // selection.
        const API_Element& last = selected[selected.Count() - 1];
        if (GetElementMemo(&held.memo, last) != NoError) {
            ShowErrorAlert(TQ_ErrObjectInformation);
            return;
        }
        BaseLP list;
        list.Bind(held.memo.params);
        ReadTreeSettingsFromParams(list, settings, last);
    }
    // The dialog compares its paired items with the second copies: stale
    // copies would mark the counts changed and regrow every tree.
    settings.branches2 = settings.branches;
    settings.levels2 = settings.levels;
    // With the marks cleared, a dialog that returns 0 without handing over new ones changes no
    // tree parameter.
    std::memset(gTreeChangeMarks, 0, sizeof gTreeChangeMarks);
    gSettingsMode = SettingsMode::Edit;
    if (RunTreeCommandDialog() != 0) return;
    const bool regrow = GeometryMarked();
    if (regrow && !TreeCountsUsable(settings.branches, settings.levels)) {
        ShowErrorAlert(TQ_ErrSettings);
        return;
    }

    Int32 failed = 0;
    for (Int32 i = 0; i < selected.Count(); ++i) {
        API_Element& tree = selected[i];
        TreeMemo held;
        // A tree that fails is counted and passed over while the others go on; one alert at the
        // end covers them all.
        if (GetElementMemo(&held.memo, tree) != NoError || held.memo.params == nullptr) {
            ++failed;
            continue;
        }
        BaseLP list;
        list.Bind(held.memo.params);
        // In the order an edit writes them: the angle, the counts, then the rest.
        const TreeParam& angle = kPlaced[11];
        // The index must stay on the "angolo" row of kPlaced: if the table is reordered, the loop
        // below skips the wrong parameter.
        if (Marked(angle)) WriteParam(list, angle, settings, false);
        for (const TreeParam& p : kCounts)
            if (Marked(p)) WriteParam(list, p, settings, false);
        for (const TreeParam& p : kPlaced)
            if (&p != &angle && Marked(p)) WriteParam(list, p, settings, false);
        if (gTreeChangeMarks[7] != 0) tree.header.layer = settings.layer;
        API_Element mask;
        std::memset(static_cast<void*>(&mask), 0xFF, sizeof mask);
        // Regrowing draws new random numbers for each tree and writes the angle and counts again.
        // On failure the tree is passed over before the host is asked to change it.
        if (regrow &&
            !FillTreeBranchArrays(list, settings.branches, settings.levels, settings.branchAngle)) {
            ++failed;
            continue;
        }
        list.SetUnbound();
        GS::Array<API_Guid> guid;
        guid.Push(tree.header.guid);
        if (HostChangeElementParameters(guid, &tree, &held.memo, &mask) != NoError) ++failed;
    }
    if (failed > 0) ShowErrorAlert(TQ_ErrModifyingObjects);
}
