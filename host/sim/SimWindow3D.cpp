/*
 * Answers the host's calls on the 3D window and saves what the window shows as a library part.
 * Environment and Automate recognise their request codes, ask the failure injector and log the
 * outcome; Automate hands a save on to Save. The list set by showing the selection decides which
 * elements Save gathers. Save measures their bodies, writes the scripts and parameters to fit, and
 * leaves the model's bytes to ModelBytes, which runs when that section is read.
 */
#include "SimWindow3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "APIErrors.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimSections.h"
#include "SimText.h"

namespace sim {

namespace {

// What the window starts with: a perspective view from the south.
API_3DProjectionInfo StartProjection()
{
    // Everything not set here is zero. Both matrices get ones on the diagonal, so each is the
    // other's inverse from the start.
    API_3DProjectionInfo start{};
    start.isPersp = true;
    start.angles[0] = 270.0;
    for (int i = 0; i < 3; ++i) start.transform[i][i] = start.inverse[i][i] = 1.0;
    return start;
}

std::string Number(double value)
{
    char text[64];
    // Fixed notation with six decimals and no exponent, so 12.5 gives "12.500000".
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

Window3D::Window3D(HostSim& host) : host(host), projection(StartProjection()) {}

GSErrCode Window3D::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

bool Window3D::Environment(UInt32 code, void* par1, GSErrCode* result)
{
    const bool isProjection =
        code == APIEnv_Get3DProjectionID || code == APIEnv_Change3DProjectionID;
    const bool isWalk = code == APIEnv_GetWalkSettingsID || code == APIEnv_ChangeWalkSettingsID;
    // For a foreign code result stays untouched; the caller may read it only after true.
    if (!isProjection && !isWalk) return false;
    const std::string line = "HostEnvironment " + CodeName(code);
    // The injector is asked before par1 is looked at, so an injected failure wins over
    // APIERR_BADPARS, and neither changes the stored settings.
    if (GSErrCode err = host.Failures().Check(line))
        *result = Log(line, err);
    else if (par1 == nullptr)
        *result = Log(line, APIERR_BADPARS);
    else {
        if (code == APIEnv_Get3DProjectionID)
            *static_cast<API_3DProjectionInfo*>(par1) = projection;
        else if (code == APIEnv_Change3DProjectionID)
            projection = *static_cast<const API_3DProjectionInfo*>(par1);
        else if (code == APIEnv_GetWalkSettingsID)
            *static_cast<API_WalkSettings*>(par1) = walk;
        else
            walk = *static_cast<const API_WalkSettings*>(par1);
        *result = Log(line, NoError);
    }
    return true;
}

bool Window3D::Automate(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    if (code != APIDo_ShowSelectionIn3D && code != APIDo_ShowAllIn3D && code != APIDo_SaveID)
        return false;
    const std::string line = "HostAutomate " + CodeName(code);
    if (GSErrCode err = host.Failures().Check(line)) {
        *result = Log(line, err);
        return true;
    }
    // Save logs its own line, with the path added, so nothing is logged here.
    if (code == APIDo_SaveID) {
        *result = Save(static_cast<const API_FileSavePars*>(par1),
                       static_cast<const API_SavePars*>(par2));
        return true;
    }
    if (code == APIDo_ShowAllIn3D) {
        shown.reset();
    } else {
        // A copy of the selection's identifiers: later selection changes do not alter what is
        // shown. An empty selection leaves an empty list, not none, and a save then finds nothing
        // to write.
        shown.emplace();
        for (const API_Neig& neig : host.Elements().Selected()) shown->push_back(neig.guid);
    }
    *result = Log(line, NoError);
    return true;
}

namespace {

// A saved model's bytes ("MDL3"): each body's vertices, edges and faces, the
// top, a terrain's bulk, read straight from its surface.
void ModelBytes(
    const std::vector<std::pair<std::shared_ptr<const ElementModel>, const Body3D*>>& shown,
    std::vector<char>& bytes)
{
    // The exact size, which must follow the writing below: 8 bytes for tag and body count, then 12
    // per body for its three counts. A box of 8 vertices, 12 edges and 6 four-step faces adds 12 +
    // 192 + 96 + 120, making 428 in all.
    size_t size = 8;
    for (const auto& [model, body] : shown) {
        size += 12 + size_t(body->VertexCount()) * 3 * sizeof(double) +
                size_t(body->EdgeCount()) * 2 * sizeof(Int32);
        // The top's triangles: a step count and three steps each.
        const Int32 topFaces = body->top ? Int32(body->top->TriangleCount()) : 0;
        size += size_t(topFaces) * 4 * sizeof(Int32);
        for (Int32 p = topFaces + 1; p <= body->PolygonCount(); ++p) {
            const auto [first, last] = body->FacePedges(p);
            size += (1 + size_t(std::max(Int32(0), last - first + 1))) * sizeof(Int32);
        }
    }
    // Written through a small buffer: a million points' model is some
    // hundred megabytes, which a vector of that size would clear first.
    // Room too small for them goes first: the two need not be held at once.
    if (bytes.capacity() < size) std::vector<char>().swap(bytes);
    bytes.clear();
    bytes.reserve(size);
    char buffer[1 << 14];
    char* at = buffer;
    const auto flush = [&] {
        bytes.insert(bytes.end(), buffer, at);
        at = buffer;
    };
    // The argument's type sets how many bytes are written, so counts and steps must be Int32 and
    // coordinates double. The copy goes through memcpy because a double may land at an offset that
    // is no multiple of 8.
    auto put = [&](auto value) {
        if (at + sizeof value > buffer + sizeof buffer) flush();
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    };
    put('M'), put('D'), put('L'), put('3');
    put(Int32(shown.size()));
    auto putVertex = [&](const API_Coord3D& vertex) { put(vertex.x), put(vertex.y), put(vertex.z); };
    for (const auto& [model, body] : shown) {
        const MeshSurface* top = body->top.get();
        put(body->VertexCount());
        Int32 v = 1;
        if (top != nullptr) {
            // A structured binding is not captured by older compilers.
            const double base = body->topBase;
            // The surface's heights are relative to the body's base, which is added here. Its
            // vertices come first, and v then goes on with the body's own numbering after them.
            top->EachVertex([&](const API_Coord3D& t) { putVertex({t.x, t.y, base + t.z}); });
            v += Int32(top->VertexCount());
        }
        for (; v <= body->VertexCount(); ++v) putVertex(body->Vertex(v));
        put(body->EdgeCount());
        Int32 e = 1;
        if (top != nullptr) {
            // The surface counts vertices from 0, the section from 1; the body's own edges below
            // are written as they stand.
            top->EachEdge([&](const std::array<Int32, 2>& t) { put(t[0] + 1), put(t[1] + 1); });
            e += Int32(top->EdgeCount());
        }
        for (; e <= body->EdgeCount(); ++e) {
            const std::array<Int32, 2> edge = body->Edge(e);
            put(edge[0]), put(edge[1]);
        }
        put(body->PolygonCount());
        Int32 f = 1;
        if (top != nullptr) {
            top->EachTriangleEdges([&](const std::array<Int32, 3>& steps) {
                put(Int32(3)), put(steps[0]), put(steps[1]), put(steps[2]);
            });
            f += Int32(top->TriangleCount());
        }
        for (; f <= body->PolygonCount(); ++f) {
            const auto [first, last] = body->FacePedges(f);
            // Steps 5 to 8 give a count of 4; a face whose last step precedes its first gives 0. A
            // step out of range is written as 0, which keeps the count true.
            put(std::max(Int32(0), last - first + 1));
            for (Int32 p = first; p <= last; ++p)
                put(p >= 1 && p <= body->PedgeCount() ? body->Pedge(p) : 0);
        }
    }
    flush();
}

}  // namespace

GSErrCode Window3D::Save(const API_FileSavePars* file, const API_SavePars* options)
{
    std::string line = "HostAutomate SAVE";
    if (file == nullptr || options == nullptr || file->file == nullptr ||
        file->fileTypeID != APIFType_ObjectFile || options->kind != APISave_Object ||
        !options->blocks[APISave_Object - 1].object.option1 ||
        !options->blocks[APISave_Object - 1].object.option2)
        return Log(line, APIERR_BADPARS);
    const std::string path = file->file->HostPath().ToUtf8();
    line += " " + path;
    const size_t cut = path.rfind('\\');
    const size_t dot = path.rfind('.');
    // For "C:\Parts\Hill.gsm" cut is 8 and dot is 13, giving folder "C:\Parts" and name "Hill". An
    // empty folder or name is refused, and so is a dot that stands only in a folder's name.
    if (cut == std::string::npos || cut == 0 || dot == std::string::npos || dot <= cut + 1 ||
        !EqualNoCase(path.substr(dot + 1), "gsm"))
        return Log(line, APIERR_BADPARS);
    const std::string folder = path.substr(0, cut);
    const std::string name = path.substr(cut + 1, dot - cut - 1);
    // Starts as Missing, so a lookup that does not set it ends as IOERR_NOT_FOUND, as does a path
    // that is no folder.
    Int32 type = IO::Folder::Missing;
    if (host.Files().ItemAt(GS::UniString(folder.c_str()), &type) == IOERR_BAD_LOCATION)
        return Log(line, IOERR_BAD_LOCATION);
    if (type != IO::Folder::FolderItem) return Log(line, IOERR_NOT_FOUND);

    std::vector<API_Guid> content;
    if (shown) {
        content = *shown;
    } else {
        // With no list set, the meshes alone are gathered.
        GS::Array<API_Guid> meshes;
        host.Elements().GetElementList(API_MeshID, &meshes);
        for (const API_Guid& guid : meshes) content.push_back(guid);
    }
    // The model: every body of the shown elements that have one, kept as
    // the models that hold them (which share the terrain's surface) and
    // written out when the section is read.
    std::vector<std::pair<std::shared_ptr<const ElementModel>, const Body3D*>> shownBodies;
    for (const API_Guid& guid : content) {
        API_Elem_Head head{};
        head.guid = guid;
        API_ElemInfo3D info{};
        if (host.Models().GetElement3DInfo(&head, &info) != NoError) continue;
        for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
            const Body3D* body = host.Models().BodyAt(b);
            if (body == nullptr) continue;
            // The shared model goes along to keep the raw body pointer valid until the section is
            // read.
            shownBodies.emplace_back(host.Models().ModelAt(b), body);
        }
    }
    const Int32 bodyCount = Int32(shownBodies.size());
    // Inside out, so that the first vertex sets every bound.
    API_Box3D box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const auto& [model, body] : shownBodies) {
        Int32 v = 1;
        if (body->top) {
            const double base = body->topBase;
            body->top->EachVertex([&](const API_Coord3D& t) { GrowBox(box, {t.x, t.y, base + t.z}); });
            v += Int32(body->top->VertexCount());
        }
        for (; v <= body->VertexCount(); ++v) GrowBox(box, body->Vertex(v));
    }
    // Must precede the sizes below: the untouched box would give a width of -2e300.
    if (bodyCount == 0) return Log(line + " (nothing shown)", APIERR_GENERAL);

    const double w = box.xMax - box.xMin;
    const double d = box.yMax - box.yMin;
    // The box's low corner is moved to the origin and then stretched to A by B. With x from 5 to
    // 15, w is 10; A set to 20 takes x = 15 to (15 - 5) * 20 / 10 = 20. Heights are not scaled.
    const std::string script =
        "! " + name + ".gsm\r\n" + "! 3D model saved from the 3D window\r\n" + "MULX A/" +
        Number(w) + "\r\n" + "MULY B/" + Number(d) + "\r\n" + "ADDX " + Number(-box.xMin) + "\r\n" +
        "ADDY " + Number(-box.yMin) + "\r\n" + "ADDZ " + Number(-box.zMin) + "\r\n" + "addz 0\r\n" +
        "BINARY 3, 1\r\n" + "AddZ " + Number(box.zMin) + "\r\n" + "DEL TOP\r\n";
    std::vector<PartParam> params(2);
    // The defaults are the measured sizes, so an unchanged part is scaled by 1.
    params[0].name = "A", params[0].type = APIParT_Length, params[0].number = w;
    params[1].name = "B", params[1].type = APIParT_Length, params[1].number = d;
    std::vector<SectionService::NewSection> sections(4);
    sections[0].type = API_SectParamDef;
    sections[0].data = ParamSectionOf(host.Mem(), w, d, params);
    sections[1].type = HostRequestCode("2DSC");
    sections[1].text = GS::UniString("PROJECT2 0, 270, 1\r\n");
    sections[2].type = HostRequestCode("3DSC");
    sections[2].text = GS::UniString(script.c_str());
    sections[3].type = kSectModel3D;
    // shownBodies is moved from here and must not be used afterwards.
    sections[3].made = std::make_shared<const SectionService::MadeBytes>(SectionService::MadeBytes{
        std::move(shownBodies),
        [](const SectionService::MadeBytes& made, std::vector<char>& bytes) {
            ModelBytes(made.bodies, bytes);
        }});
    // Tested before WritePart, so a failed parameter section writes no part.
    if (sections[0].data.empty()) return Log(line, APIERR_MEMFULL);
    if (host.Sections().WritePart(folder, name, std::move(sections)) == 0)
        return Log(line, APIERR_GENERAL);
    // Reached only on success; a failed save keeps the earlier projection.
    savedWith = projection;
    return Log(line, NoError);
}

}  // namespace sim
