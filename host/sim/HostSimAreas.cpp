// The simulated host's service table and its areas: built with the host, and
// each request of the table routed to whichever area owns its code.
#include <memory>

#include "HostSim.h"

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "Model3D.h"
#include "SimApplication.h"
#include "SimAttributes.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimParams.h"
#include "SimPictures.h"
#include "SimPrimitives.h"
#include "SimProjectData.h"
#include "SimReport.h"
#include "SimResources.h"
#include "SimSections.h"
#include "SimSelection.h"
#include "SimWindow3D.h"

namespace sim {

namespace {

// Not owned: the constructor's last statement sets it and the destructor clears it if it still
// names that host. A host built while another lives takes over; when the later one goes, the
// pointer becomes null and does not return to the earlier one.
HostSim* gCurrent = nullptr;

// Precondition for the memory forwards below: a host is current, since the pointer is followed
// without a test.
Memory& Mem()
{
    return HostSim::Current()->Mem();
}

GSHandle TableAllocateHandle(GSSize size, int flags)
{
    return Mem().AllocateHandle(size, flags);
}
// On failure the answer is null and the old handle keeps its block and size. On success the same
// handle comes back, but its block has moved, so pointers into the old block are dead.
GSHandle TableReallocHandle(GSHandle handle, GSSize newSize, int flags)
{
    return Mem().ReallocHandle(handle, newSize, flags);
}
// 0 stands both for a handle the host does not know and for a known one of size 0.
GSSize TableGetHandleSize(GSHandle handle)
{
    return Mem().HandleSize(handle);
}
// An unknown handle is counted as a bad release and answered with APIERR_GENERAL; nothing is
// freed.
GSErrCode TableKillHandle(GSHandle handle)
{
    return Mem().KillHandle(handle);
}
void* TableAllocate(size_t size)
{
    return Mem().Allocate(size);
}
void TableFree(void* pointer)
{
    Mem().Free(pointer);
}
GSSize TableBlockSize(const void* pointer)
{
    return Mem().BlockSize(pointer);
}

// The table holds plain function pointers with no host argument, so each forward looks the host up
// at call time. Without a current host the request ends here with APIERR_GENERAL.
GSErrCode TableEnvironment(UInt32 code, void* par1, void* par2)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Environment(code, par1, par2) : APIERR_GENERAL;
}

// Pens, line types, fills and materials are the attribute store's; layers
// and fonts the project's.
GSErrCode TableGetAttribute(API_Attribute* attribute)
{
    HostSim* host = HostSim::Current();
    if (host == nullptr) return APIERR_GENERAL;
    // The null test must come first, as the type is read through the pointer. A null attribute
    // goes on to the project's function, like a type the store does not hold.
    if (attribute != nullptr && Attributes::Holds(attribute->header.typeID))
        return host->Attrs().Get(attribute);
    // Taken from the database's own table, not from RoutedElementTable(): there getAttribute is
    // this very function, and the call would never end.
    return ElementDatabase::Table().getAttribute(attribute);
}

GSErrCode TableElementTool(const API_Guid* guids, UInt32 count, UInt32 code)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Tools().ElementTool(guids, count, code) : APIERR_GENERAL;
}

GSErrCode TableDatabase(UInt32 code, void* par1, void* par2)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Database(code, par1, par2) : APIERR_GENERAL;
}

GSErrCode TableInterfaceRequest(UInt32 code, void* par1, void* par2, void* par3, void* par4,
                                void* par5)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Interface(code, par1, par2, par3, par4, par5) : APIERR_GENERAL;
}

GSErrCode TableUtility(UInt32 code, void* par1, void* par2)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Utility(code, par1, par2) : APIERR_GENERAL;
}

GSErrCode TableGetLibPart(API_LibPart* libPart)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().GetLibPart(libPart) : APIERR_GENERAL;
}

// Answered by the libraries area, unlike the neighbouring library-part calls, which go to the
// sections area.
GSErrCode TableGetLibPartCount(Int32* count)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Libs().PartCount(count) : APIERR_GENERAL;
}

GSErrCode TableGetLibPartSectionList(Int32 libPartIndex, Int32* count,
                                     API_LibPartSection*** sections)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().GetSectionList(libPartIndex, count, sections)
                           : APIERR_GENERAL;
}

GSErrCode TableGetLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                 GSHandle* data, GS::UniString* text)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().GetSection(libPartIndex, section, data, text)
                           : APIERR_GENERAL;
}

GSErrCode TableUpdateLibPartSection(Int32 libPartIndex, const API_LibPartSection* section,
                                    GSHandle data, const GS::UniString* text)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().UpdateSection(libPartIndex, section, data, text)
                           : APIERR_GENERAL;
}

GSErrCode TableSetUpLibPartParamSection(const API_LibPart* libPart, API_AddParType** params,
                                        double a, double b, GSHandle* section)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().SetUpParamSection(libPart, params, a, b, section)
                           : APIERR_GENERAL;
}

GSErrCode TableCreateLibPart(API_LibPart* libPart)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().CreateLibPart(libPart) : APIERR_GENERAL;
}

GSErrCode TableAddLibPartSection(const API_LibPartSection* section, GSHandle data,
                                 const GS::UniString* text)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().AddSection(section, data, text) : APIERR_GENERAL;
}

GSErrCode TableSaveLibPart(API_LibPart* libPart)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().SaveLibPart(libPart) : APIERR_GENERAL;
}

GSErrCode TableDeleteLibPart(const IO::Location& location)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Sections().DeleteLibPart(location) : APIERR_GENERAL;
}

// The parameter table, with the picture conversions going to the picture
// area and the library-part sections to theirs.
const HostParamTable& RoutedParamTable()
{
    // Built once, at the first call, as a copy of the area's table with some entries replaced; an
    // entry not named below keeps the area's own function. The forwards find the host themselves,
    // so one table serves every host built in turn.
    static const HostParamTable table = [] {
        HostParamTable routed = ParamService::Table();
        // The parameter area still gets the codes nobody else takes: TableUtility leads to
        // HostSim::Utility, which ends in the area's Utility method.
        routed.utility = TableUtility;
        routed.getLibPart = TableGetLibPart;
        routed.getLibPartSectionList = TableGetLibPartSectionList;
        routed.getLibPartSection = TableGetLibPartSection;
        routed.updateLibPartSection = TableUpdateLibPartSection;
        routed.setUpLibPartParamSection = TableSetUpLibPartParamSection;
        routed.createLibPart = TableCreateLibPart;
        routed.addLibPartSection = TableAddLibPartSection;
        routed.saveLibPart = TableSaveLibPart;
        routed.deleteLibPart = TableDeleteLibPart;
        routed.getLibPartCount = TableGetLibPartCount;
        return routed;
    }();
    return table;
}

// The interface table, with the progress-window requests going to the
// report area.
const HostInterfaceTable& RoutedInterfaceTable()
{
    static const HostInterfaceTable table = [] {
        // The copy leaves SimInterfaceTable() itself unchanged, which HostSim::Interface relies on
        // for its last step.
        HostInterfaceTable routed = SimInterfaceTable();
        routed.interfaceRequest = TableInterfaceRequest;
        return routed;
    }();
    return table;
}

// The project's table, with the environment requests going to whichever area
// owns their code.
const HostElementTable& RoutedElementTable()
{
    static const HostElementTable table = [] {
        HostElementTable routed = ElementDatabase::Table();
        routed.environment = TableEnvironment;
        routed.database = TableDatabase;
        routed.getAttribute = TableGetAttribute;
        routed.elementTool = TableElementTool;
        routed.shapePrims = SimElementShapePrims;
        return routed;
    }();
    return table;
}

}  // namespace

// Members are built in the order they are declared, whatever the order of the initializer list,
// and destroyed in reverse: files comes first and goes last, window3D the other way round.
struct HostSim::Areas {
    // Runs while the host's own areas pointer is not yet set. An area's constructor may keep the
    // host reference, but must not call accessors such as Files() or Elements(), which go through
    // that pointer; Mem(), Log() and Failures() are ready by then.
    Areas(HostSim& host, Journal& journal, FailureInjector& failures)
        : files{journal, failures},
          ui{journal, resources},
          elements{host},
          libraries{host},
          params{host},
          application{host},
          models{host},
          reports{journal},
          menus{host},
          pictures{host},
          sections{host},
          palettes{host},
          input{journal},
          attributes{host},
          notifications{host},
          projectStore{host},
          toolbox{host},
          fileDialogs{journal},
          hostDialogs{host},
          shapePrims{host},
          window3D{host}
    {
    }

    FileSystem files;
    // Must stay declared before ui, whose initializer is handed this object. It is missing from
    // the initializer list because it is default-constructed.
    Resources resources;
    UserInterface ui;
    ElementDatabase elements;
    Libraries libraries;
    ParamService params;
    Application application;
    Model3D models;
    Reporting reports;
    MenuService menus;
    PictureService pictures;
    SectionService sections;
    Palettes palettes;
    PlanInput input;
    Attributes attributes;
    Notifications notifications;
    ProjectStore projectStore;
    Toolbox toolbox;
    FileDialogs fileDialogs;
    HostDialogs hostDialogs;
    ShapePrimitives shapePrims;
    Window3D window3D;
};

// The accessors are defined here because Areas is a complete type in this file alone; the header
// just declares it. The references stay valid as long as the host lives.
FileSystem& HostSim::Files()
{
    return areas->files;
}
Resources& HostSim::Res()
{
    return areas->resources;
}
UserInterface& HostSim::UI()
{
    return areas->ui;
}
ElementDatabase& HostSim::Elements()
{
    return areas->elements;
}
Libraries& HostSim::Libs()
{
    return areas->libraries;
}
ParamService& HostSim::Params()
{
    return areas->params;
}
Application& HostSim::App()
{
    return areas->application;
}
Model3D& HostSim::Models()
{
    return areas->models;
}
Reporting& HostSim::Reports()
{
    return areas->reports;
}
MenuService& HostSim::Menus()
{
    return areas->menus;
}
PictureService& HostSim::Pictures()
{
    return areas->pictures;
}
SectionService& HostSim::Sections()
{
    return areas->sections;
}
Palettes& HostSim::Pals()
{
    return areas->palettes;
}
PlanInput& HostSim::Input()
{
    return areas->input;
}
Attributes& HostSim::Attrs()
{
    return areas->attributes;
}
Notifications& HostSim::Notify()
{
    return areas->notifications;
}
ProjectStore& HostSim::Project()
{
    return areas->projectStore;
}
Toolbox& HostSim::Tools()
{
    return areas->toolbox;
}
FileDialogs& HostSim::FileDialog()
{
    return areas->fileDialogs;
}
HostDialogs& HostSim::SettingsDialogs()
{
    return areas->hostDialogs;
}
ShapePrimitives& HostSim::Prims()
{
    return areas->shapePrims;
}
Window3D& HostSim::View3D()
{
    return areas->window3D;
}

// The journal and the failure injector can be passed on because the header declares them before
// areas, so they are already built.
HostSim::HostSim() : areas(std::make_unique<Areas>(*this, journal, failures))
{
    // Filled by position: the functions must stand in the order of HostMemoryTable's fields.
    // Static, because the host's table keeps just a pointer to it.
    static const HostMemoryTable memoryTable = {
        TableAllocateHandle, TableReallocHandle, TableGetHandleSize, TableKillHandle,
        TableAllocate,       TableFree,          TableBlockSize};
    static const HostTextTable textTable = {SimMultiByteToWide, SimWideToMultiByte, SimLowerChar};
    table.size = sizeof(HostServiceTable);
    table.memory = &memoryTable;
    table.text = &textTable;
    // Sub-tables of later areas are set here.
    table.elements = &RoutedElementTable();
    table.resources = &SimResourceTable();
    table.ui = &RoutedInterfaceTable();
    table.files = &FileSystem::Table();
    table.addon = &SimAddonTable();
    table.attributes = &Attributes::Table();
    table.model = &Model3D::Table();
    table.report = &Reporting::Table();
    table.params = &RoutedParamTable();
    table.gdi = &PictureService::GdiTable();
    table.project = &ProjectStore::Table();
    table.palettes = &Palettes::Table();
    // Comes last, so a host becomes current with its areas built and its table filled. Until then
    // Current() answers the earlier host, or null.
    gCurrent = this;
}

// This body runs before the members are destroyed, so Current() no longer answers this host while
// its areas go. The areas pointer, declared last, is released first; memory and journal outlive
// it. The destructor has to be defined where Areas is complete, as the unique_ptr deletes it.
HostSim::~HostSim()
{
    if (gCurrent == this) gCurrent = nullptr;
}

HostSim* HostSim::Current()
{
    return gCurrent;
}

GSErrCode HostSim::Environment(UInt32 code, void* par1, void* par2)
{
    GSErrCode result = NoError;
    // An area returns true when the code is its own and leaves its answer in result, so an error
    // code ends the search just as NoError does. The order decides if two areas would take the
    // same code. For a code the application owns, sections, window3D and libraries decline, the
    // application answers, and toolbox is never asked.
    if (areas->sections.Environment(code, par1, &result) ||
        areas->window3D.Environment(code, par1, &result) ||
        areas->libraries.Environment(code, par1, par2, &result) ||
        areas->application.Environment(code, par1, par2, &result) ||
        areas->toolbox.Environment(code, par1, par2, &result))
        return result;
    // The database is the last resort and gives its answer directly, also for codes that no area
    // knows.
    return areas->elements.Environment(code, par1, par2);
}

GSErrCode HostSim::Database(UInt32 code, void* par1, void* par2)
{
    // The one database request that needs the 3D model. The casts are unchecked: par1 must point
    // to an element head and par2 to a 3D box.
    if (code == APIDb_CalcBounds)
        return areas->models.CalcBounds(static_cast<const API_Elem_Head*>(par1),
                                        static_cast<API_Box3D*>(par2));
    return areas->elements.Database(code, par1, par2);
}

GSErrCode HostSim::Interface(UInt32 code, void* par1, void* par2, void* par3, void* par4,
                             void* par5)
{
    GSErrCode result = NoError;
    // The areas get just the parameters they use: par3 reaches the input area, while par4 and par5
    // matter to the final fallback alone.
    if (areas->reports.Request(code, par1, par2, &result)) return result;
    if (areas->menus.Request(code, par1, par2, &result)) return result;
    if (areas->input.Request(code, par1, par2, par3, &result)) return result;
    if (areas->hostDialogs.Request(code, par1, &result)) return result;
    // The unrouted table on purpose: the routed one's interfaceRequest leads back into this method
    // and would recurse without end.
    return SimInterfaceTable().interfaceRequest(code, par1, par2, par3, par4, par5);
}

GSErrCode HostSim::Utility(UInt32 code, void* par1, void* par2)
{
    GSErrCode result = NoError;
    // Same protocol as in Environment: true means taken, with the answer in result. The parameter
    // area comes last because it answers without a way to decline.
    if (areas->pictures.Utility(code, par1, par2, &result)) return result;
    if (areas->libraries.Utility(code, par1, par2, &result)) return result;
    return areas->params.Utility(code, par1, par2);
}

}  // namespace sim
