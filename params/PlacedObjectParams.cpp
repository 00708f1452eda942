/*
 * Carries out single operations on placed objects. A parameter operation builds a BoundParams on
 * the stack, which fetches the object's memo and binds the view to it, then reads or changes
 * entries through the view's Access methods; a change reaches the host only through Apply. Links
 * to other objects also live in an ElementTag, which is read and written apart from the memo. The
 * remaining functions need no view: they ask the host for library part parameters, fonts and
 * stories, or turn and move points between an object's frame and the plan.
 */
#include "params/PlacedObjectParams.h"

#include <cmath>
#include <cstring>

#include "APIOperations.h"
#include "params/ArrayTransfers.h"
#include "params/FontList.h"

namespace {

// Parameter indices of the element parts' shared names and of the parts'
// own names used here.
constexpr Int32 kIdResult = 3;
// These numbers must match the parameter order of the placed parts, as the view finds an entry by
// index and not by name.
constexpr Int32 kIdCut = 4;
constexpr Int32 kIdFill = 5;
constexpr Int32 kIdTerrain = 6;
constexpr Int32 kOperator = 7;
constexpr Int32 kMeshSkirtMaterial = 9;
constexpr Int32 kMeshSkirt = 10;
constexpr Int32 kChangeLevel = 17;
constexpr Int32 kMacroName = 30;
constexpr Int32 kArcResolution = 34;
constexpr Int32 kOnlyCut = 42;
constexpr Int32 kDiggingLevel = 45;

// The object's memo, fetched for one call with the view bound to its
// parameters. Releasing it leaves the view without a list, so that a later
// access fails instead of reading the freed handle; the status stays.
class BoundParams {
public:
    // The view is unbound and the memo zeroed before the fetch, so after a failed fetch the view
    // holds no earlier binding and the destructor has a cleared memo to dispose of. Callers test
    // Fetched before any access.
    BoundParams(BaseLP& view, const API_Element& element) : view(view)
    {
        view.SetUnbound();
        std::memset(&memo, 0, sizeof memo);
        fetched = HostGetElementMemo(element.header.guid, &memo, kPlacedObjectMemoMask) == NoError;
        if (fetched) view.Bind(memo.params);
    }
    ~BoundParams()
    {
        DisposeElementMemo(memo);
        view.paramList.handle = nullptr;
        view.paramList.count = 0;
    }
    // A copy would hold the same memo handles, and both destructors would dispose of them.
    BoundParams(const BoundParams&) = delete;
    BoundParams& operator=(const BoundParams&) = delete;

    bool Fetched() const { return fetched; }
    // Writes the view's parameters back to the object; the host's result.
    GSErrCode Apply(const API_Element& element) const
    {
        GS::Array<API_Guid> guids;
        guids.Push(element.header.guid);
        API_Element mask;
        // The empty mask marks no field of the element record as changed, so the call is about the
        // memo's parameters.
        std::memset(&mask, 0, sizeof mask);
        return HostChangeElementParameters(guids, &element, &memo, &mask);
    }

private:
    // Held by reference and written to in the destructor, so the view must outlive this object.
    BaseLP& view;
    API_ElementMemo memo;
    bool fetched = false;
};

// Kinds that ReadOperatorName looks into. 22 and 23 are among them but are answered from a number
// instead of the operator text.
bool IsOperatorKind(Int32 kind)
{
    return kind == 6 || kind == 7 || kind == 11 || kind == 19 || kind == 22 || kind == 23;
}

// The curb keeps its link to the curb in the place the others keep their
// result object.
const TQ_String& ResultText(const ElementTag& tag, TagKind kind)
{
    return kind == TagKind::Curb ? tag.curbRef : tag.resultRef;
}

void SetIfWanted(API_Guid* guid, const TQ_String& text)
{
    if (guid != nullptr) *guid = GuidFromTQString(text);
}

// Run ahead of the steps that can fail, so that a GUID the caller asked for is null and not stale
// when a later read gives up.
void ClearIfWanted(API_Guid* guid)
{
    if (guid != nullptr) *guid = APINULLGuid;
}

bool ReadTextElementDefaults(API_Element& text)
{
    // The type and variation tell the host which tool's defaults to fill in, so they are set after
    // the clearing and before the call.
    std::memset(&text, 0, sizeof text);
    text.header.type = API_TextID;
    text.header.variation = 0;
    return HostGetElementDefaults(&text, nullptr) == NoError;
}

}  // namespace

// The GUID comes from the tag and not from the memo, yet a failed memo fetch already ends the call
// with false. The view is used only for the fetch and is without a list again on return.
bool OpenParamsOnElement(BaseLP& view, TagKind kind, const API_Element& element, API_Guid& meshGuid,
                         bool onFloorPlan)
{
    meshGuid = APINULLGuid;
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    ElementTag tag;
    if (!tag.ReadFields(kind, element, onFloorPlan)) return false;
    meshGuid = GuidFromTQString(tag.terrainRef);
    return true;
}

// What the caller gets depends on where it stops: a failed fetch leaves the GUIDs untouched, a
// failed name or tag read leaves them null, and only full success fills them. The name is read
// before the tag, so it may be filled although the result is false.
bool ReadOperatorIds(BaseIDLP& view, const API_Element& element, API_Guid* resultGuid,
                     API_Guid* cutGuid, API_Guid* fillGuid, TQ_String* operatorName, TagKind kind,
                     bool onFloorPlan)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    ClearIfWanted(resultGuid);
    ClearIfWanted(cutGuid);
    ClearIfWanted(fillGuid);
    if (operatorName != nullptr && !view.AccessString(*operatorName, kOperator, 0)) return false;
    ElementTag tag;
    if (!tag.ReadFields(kind, element, onFloorPlan)) return false;
    SetIfWanted(resultGuid, ResultText(tag, kind));
    SetIfWanted(cutGuid, tag.cutRef);
    SetIfWanted(fillGuid, tag.fillRef);
    return true;
}

bool ReadObjectIdPair(BaseIDLP& view, const API_Element& element, API_Guid* firstGuid,
                      API_Guid* secondGuid, TagKind kind, bool onFloorPlan)
{
    // The first null leaves out the fill link and the second the operator name, so no parameter is
    // read here.
    return ReadOperatorIds(view, element, firstGuid, secondGuid, nullptr, nullptr, kind,
                           onFloorPlan);
}

bool ReadOperatorName(BaseIDLP& view, const API_Element& element, TQ_String& name)
{
    name.AssignAnsi("");
    // Comes before the kind test, so the early return for other kinds also leaves the view
    // unbound. The tests below rely on view.kind still being set after it.
    view.SetUnbound();
    // A railway's objects carry their operator as well.
    if (!IsOperatorKind(view.kind) && view.kind != 21) return true;
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    // These two kinds get their text from the only-cut number: 0 gives "result", any other value
    // leaves the text empty, and both count as success.
    if (view.kind == 22 || view.kind == 23) {
        Int16 onlyCut = 0;
        if (!view.AccessShort(onlyCut, kOnlyCut, 0)) return false;
        if (onlyCut == 0) name.AssignAnsi("result");
        return true;
    }
    return view.AccessString(name, kOperator, 0);
}

bool ReadDiggingLevel(DiggingLP& view, const API_Element& element, double& level)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    return view.AccessDouble(level, kDiggingLevel, 0);
}

bool ReadArcResolution(BaseIDLP& view, const API_Element& element, Int16& resolution)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    // Read into a local first, so the caller's value changes only once the access has succeeded.
    Int16 value = 0;
    if (!view.AccessShort(value, kArcResolution, 0)) return false;
    resolution = value;
    return true;
}

bool ClearMacroName(BaseIDLP& view, const API_Element& element)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    TQ_String empty("");
    // The last argument gives the direction: 1 writes the variable into the parameter, 0 reads the
    // parameter into the variable. The write changes the fetched memo only, hence the Apply that
    // follows.
    if (!view.AccessString(empty, kMacroName, 1)) return false;
    return bound.Apply(element) == NoError;
}

bool SetChangeLevelFlag(BaseIDLP& view, const API_Element& element, bool flag, Int16* previous)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    // Must come before the write below, which replaces the same entry. The caller gets the raw
    // parameter, so a previous value of 0 means the flag was on.
    if (previous != nullptr && !view.AccessShort(*previous, kChangeLevel, 0)) return false;
    Int16 value = flag ? 0 : 1;
    if (!view.AccessShort(value, kChangeLevel, 1)) return false;
    return bound.Apply(element) == NoError;
}

bool ReadChangeLevel(BaseIDLP& view, const API_Element& element, Int16& value)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    Int16 read = 0;
    if (!view.AccessShort(read, kChangeLevel, 0)) return false;
    value = read;
    return true;
}

bool WriteMeshSkirtParams(BaseIDLP& view, const API_Element& element, const API_Element& mesh,
                          bool material, bool skirt)
{
    // Leaves before anything is bound, so in this case the view keeps the binding it came with.
    if (!material && !skirt) return true;
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    if (material) {
        // The access takes a variable it could also write to, so the constant mesh record's value
        // is copied first.
        Int32 index = mesh.mesh.sideMaterial.index;
        if (!view.AccessInt2(index, kMeshSkirtMaterial, 1)) return false;
    }
    if (skirt) {
        double level = mesh.mesh.skirtLevel;
        if (!view.AccessDouble(level, kMeshSkirt, 1)) return false;
    }
    // Both values go to the host in one step; if either access failed, the function has already
    // returned and the object is unchanged.
    return bound.Apply(element) == NoError;
}

bool WritePaintOrigin(PaintLP& view, const API_Element& element, double x, double y, bool apply)
{
    BoundParams bound(view, element);
    if (!bound.Fetched()) return false;
    API_Coord point{x, y};
    if (!TransferPaintOrigin(view, point, 1)) return false;
    // Without apply the point reaches only the fetched memo, which is released on return, so the
    // result then tells just whether the transfer worked.
    return !apply || bound.Apply(element) == NoError;
}

bool WriteElementIdParams(BaseIDLP& view, const API_Element& element, TagKind kind)
{
    {
        // The inner block ends the binding and frees the memo before the tag is touched.
        BoundParams bound(view, element);
        if (!bound.Fetched()) return false;
        for (Int32 index : {kIdResult, kIdCut, kIdFill, kIdTerrain}) {
            Int32 none = -1;
            if (!view.AccessLong(none, index, 1)) return false;
        }
        if (bound.Apply(element) != NoError) return false;
    }

    ElementTag tag;
    // Starts from an empty tag instead of the stored one, so nothing of the old tag is carried
    // over. WriteTerrainIdParam, in contrast, reads the tag first to keep its other links.
    tag.Clear();
    const TQ_String nullText = GuidToTQString(APINULLGuid);
    tag.resultRef = nullText;
    tag.curbRef = nullText;
    tag.fillRef = nullText;
    tag.cutRef = nullText;
    tag.terrainRef = nullText;
    // Has to stand before the Write: clearing the user data afterwards would wipe out the new tag.
    if (HostClearElementUserData(&element.header) != NoError) return false;
    return tag.Write(kind, element);
}

bool WriteTerrainIdParam(BaseIDLP& view, TagKind kind, const API_Element& element)
{
    {
        BoundParams bound(view, element);
        if (!bound.Fetched()) return false;
        Int32 none = -1;
        if (!view.AccessLong(none, kIdTerrain, 1)) return false;
        if (bound.Apply(element) != NoError) return false;
    }

    ElementTag tag;
    // The stored tag is read first, so that writing it back changes the terrain link and keeps the
    // other fields that were read.
    if (!tag.ReadFields(kind, element, false)) return false;
    tag.terrainRef = GuidToTQString(APINULLGuid);
    return tag.Write(kind, element);
}

// Works in two passes: the sizes and count come from the part's defaults, the parameter handle
// from an open, get and close sequence on the host's parameter list. The second pass runs even
// when no handle is wanted, and its success is the result, so sizes may be filled although the
// answer is false.
bool GetLibPartParams(Int32& libPartIndex, API_AddParType*** params, double* a, double* b,
                      Int32* paramCount)
{
    if (params != nullptr) *params = nullptr;

    if (a != nullptr || b != nullptr || paramCount != nullptr) {
        API_LibPartParams defaults;
        std::memset(&defaults, 0, sizeof defaults);
        if (HostGetLibPartParams(libPartIndex, &defaults) != NoError) return false;
        if (a != nullptr) *a = defaults.a;
        if (b != nullptr) *b = defaults.b;
        if (paramCount != nullptr) *paramCount = defaults.paramCount;
        // This handle comes with the defaults and is not the one given to the caller, so it is
        // freed here.
        if (defaults.params != nullptr) HostDisposeLibPartParams(&defaults.params);
    }

    API_ParamOwnerType owner;
    std::memset(&owner, 0, sizeof owner);
    owner.libInd = libPartIndex;
    // The read below works on the list opened here. If opening fails there is nothing to close, so
    // returning at once is right.
    if (HostUtility(APIAny_OpenParametersID, &owner) != NoError) return false;

    API_GetParamsType request;
    std::memset(&request, 0, sizeof request);
    const bool read = HostUtility(APIAny_GetActParametersID, &request) == NoError;
    // The list is closed whatever the read gave, and a handle the caller did
    // not ask for is not left behind.
    if (read && params != nullptr)
        *params = request.params;
    else if (request.params != nullptr)
        HostDisposeLibPartParams(&request.params);
    HostUtility(APIAny_CloseParametersID);
    return read;
}

bool FontListHasFont(const TQ_String& name)
{
    if (name.IsNull() || !gFontList.IsBuilt()) return false;
    API_Element text;
    ReadTextElementDefaults(text);
    const TQ_List<API_FontType>& fonts = *gFontList;
    for (Int32 i = 0; i < fonts.Count(); ++i) {
        // An entry has to match in character set as well as in name; a font with the right name
        // but another set is passed over.
        if (fonts[i].charCode != text.text.charCode) continue;
        const TQ_String fontName = FontEntryName(fonts[i]);
        if (!fontName.IsNull() && fontName.CompareNoCase(name) == 0) return true;
    }
    return false;
}

bool GetDefaultTextFont(API_FontType* font)
{
    API_Element text;
    if (!ReadTextElementDefaults(text)) return false;
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = API_FontAttrID;
    // The text defaults hold only the font's index, so the record itself is looked up as a font
    // attribute.
    attribute.header.index = text.text.fontIndex;
    if (HostGetAttribute(&attribute) != NoError) return false;
    if (font != nullptr) *font = attribute.font;
    return true;
}

void GetDefaultFontName(TQ_String& name)
{
    API_FontType font;
    std::memset(&font, 0, sizeof(font));
    if (!GetDefaultTextFont(&font)) {
        name.AssignAnsi("");
        return;
    }
    // The name may fill its array without a closing zero, and AssignAnsi gets no length, so the
    // last byte is forced to zero.
    font.head.name[sizeof(font.head.name) - 1] = 0;
    name.AssignAnsi(font.head.name);
}

GSErrCode DisposeElementMemo(API_ElementMemo& memo)
{
    return HostDisposeElementMemo(&memo);
}

// Tests by asking the host to go to the story, so a true answer also means that the current story
// has been switched. GetStoryLevel looks a story up without moving.
bool StoryExists(Int16 storyIndex)
{
    API_StoryCmdType command;
    std::memset(&command, 0, sizeof command);
    command.action = API_StoryCmd_GoTo;
    command.index = storyIndex;
    return HostEnvironment(APIEnv_ChangeStory, &command) == NoError;
}

double GetStoryLevel(Int16 storyIndex)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    if (HostEnvironment(APIEnv_GetStories, &info) != NoError) return kNoStoryLevel;

    double level = kNoStoryLevel;
    if (info.stories != nullptr) {
        GSHandle handle = reinterpret_cast<GSHandle>(info.stories);
        // The walk stays inside the handle whatever the story range says.
        const Int32 stored = Int32(BMGetHandleSize(handle) / GSSize(sizeof(API_StoryType)));
        // Both ends of the range count: stories -1 to 3 give 3 - (-1) + 1 = 5. If the handle holds
        // only 4 records, 4 are walked.
        const Int32 listed = Int32(info.lastStory) - Int32(info.firstStory) + 1;
        const Int32 count = listed < stored ? listed : stored;
        const API_StoryType* stories = *info.stories;
        for (Int32 i = 0; i < count; ++i) {
            // Matched by the record's own index and not by its place in the list, since the lowest
            // story may have a negative index.
            if (stories[i].index == storyIndex) {
                level = stories[i].level;
                break;
            }
        }
        // Reached whether or not the story was found, because the break leaves only the loop; a
        // return from inside it would leak the handle.
        BMKillHandle(&handle);
    }
    return level;
}

void RotatePoint(double& x, double& y, const double& centreX, const double& centreY,
                 const double& angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both offsets are taken before x is overwritten, as y needs the old x. Turning (2, 0) about
    // (1, 0) by a quarter turn gives dx = 1, dy = 0 and the result (1, 1). The angle is in
    // radians.
    const double dx = x - centreX;
    const double dy = y - centreY;
    x = centreX + c * dx - s * dy;
    y = centreY + s * dx + c * dy;
}

void SwitchTo3DAndRebuild(bool switchWindow, bool rebuild, unsigned char rebuildOption)
{
    // A rebuild asked for without the window switch is ignored.
    if (!switchWindow) return;
    API_DatabaseInfo database;
    std::memset(&database, 0, sizeof database);
    database.typeID = APIWind_3DModel;
    HostDatabase(APIDb_ChangeDatabase, &database);
    if (rebuild) HostAutomate(APIDo_Rebuild, &rebuildOption);
}

namespace {

constexpr Int32 kOriginalMeshLevelParam = 38;

// Written for any point type with x and y. Example: a mirrored object turned by 90 degrees at (10,
// 5) takes (2, 1) to (-2, 1), then to (-1, -2), then to (9, 3). Mirroring has to come before the
// turn, or the turn would run the other way.
template <class Point>
void ToPlacement(const API_Element& object, Point& p)
{
    const API_ObjectType& placed = object.object;
    if (placed.mirrored) p.x = -p.x;
    if (placed.angle != 0.0) {
        const double c = std::cos(placed.angle);
        const double s = std::sin(placed.angle);
        // Kept in a local because the next line still needs the old p.x.
        const double x = p.x * c - p.y * s;
        p.y = p.x * s + p.y * c;
        p.x = x;
    }
    p.x += placed.position.x;
    p.y += placed.position.y;
}

// Undoes the steps of ToPlacement in reverse order: (9, 3) goes back to (-1, -2), to (-2, 1) and
// to (2, 1) for the same object. A change to one of the two needs its counterpart in the other.
template <class Point>
void FromPlacement(const API_Element& object, Point& p)
{
    const API_ObjectType& placed = object.object;
    p.x -= placed.position.x;
    p.y -= placed.position.y;
    if (placed.angle != 0.0) {
        const double c = std::cos(-placed.angle);
        const double s = std::sin(-placed.angle);
        const double x = c * p.x - s * p.y;
        p.y = s * p.x + c * p.y;
        p.x = x;
    }
    if (placed.mirrored) p.x = -p.x;
}

}  // namespace

// The points are overwritten in place, so a second call would place them twice. An empty list is
// left as it is.
void TransformCoordsToPlacement(const API_Element& object, TQ_List<API_Coord3D>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) ToPlacement(object, points[i]);
}

void TransformCoordsFromPlacement(const API_Element& object, TQ_List<API_Coord3D>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) FromPlacement(object, points[i]);
}

void TransformPointsToPlacement(const API_Element& object, TQ_List<TQ_Coord3DLong>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) ToPlacement(object, points[i]);
}

void TransformPointsFromPlacement(const API_Element& object, TQ_List<TQ_Coord3DLong>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) FromPlacement(object, points[i]);
}

// Plan points without a height go through the same template, which touches only x and y.
void TransformPointsToPlacement(const API_Element& object, TQ_List<TQ_CoordLong>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) ToPlacement(object, points[i]);
}

void TransformPointsFromPlacement(const API_Element& object, TQ_List<TQ_CoordLong>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i) FromPlacement(object, points[i]);
}

// Binds nothing itself: the view must already be bound by the caller, who also has to send a
// written value to the host. A level of 1.5 on a story at 3.0 is stored as 4.5.
bool SetOriginalMeshLevel(BaseIDLP& view, const double& level, Int16 story, UInt16 mode)
{
    const double storyLevel = GetStoryLevel(story);
    // An exact comparison is enough, since GetStoryLevel returns this very constant on failure.
    // Without the test the huge value would be added in and stored as a level.
    if (storyLevel == kNoStoryLevel) return false;
    double value = level + storyLevel;
    return view.AccessDouble(value, kOriginalMeshLevelParam, mode);
}
