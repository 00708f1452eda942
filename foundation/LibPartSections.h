// The sections of library parts: reading and replacing one section (the
// parameters 'PARD', the part's default parameter list, or any other section
// the host keeps, such as the scripts or the preview picture 'GIFF'), loading
// all of them, and making a new part from a list of them. The add-on never
// writes a part's file itself: it copies the sections of an existing part,
// replaces what it needs and has the host build the new part.
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The add-on's own "not found" answer of the section operations.
constexpr Int32 TQ_SectionNotFound = -7003;

// One section. The data is owned; for 'PARD' it is a parameter list whose
// array handles go with it, and a and b are the part's sizes.
struct TQ_LibPartSection {
    TQ_LibPartSection() = default;
    // A copy holds copies of the data (with a parameter list's array
    // handles) and of the text; when memory runs out the copy has no data.
    TQ_LibPartSection(const TQ_LibPartSection& other);
    TQ_LibPartSection& operator=(const TQ_LibPartSection& other);
    ~TQ_LibPartSection() { Clear(); }

    // Zeroes the header and the sizes, frees the data and the text.
    void Clear();
    // data becomes a copy of the handle (nothing for a null handle).
    bool SetData(GSHandle handle);

    API_LibPartSection header{};
    double a = 0.0;
    double b = 0.0;
    GSHandle data = nullptr;
    TQ_String text;  // null when the host keeps the section as bytes
};

// The part's first readable section of that type into section (its old
// content released first). False, with error TQ_SectionNotFound when given,
// when the part has no such section or the host cannot list them; error 0
// on success. A section the host cannot read is passed over.
bool GetLibPartSection(Int32 libIndex, UInt32 sectionType, TQ_LibPartSection& section,
                       Int32* error = nullptr);

// Replaces that section of the part, which must exist and be loadable; a
// section with neither data nor text is refused. True when the host took it.
bool UpdateLibPartSection(Int32 libIndex, const TQ_LibPartSection& section);

// The part's current parameter list through the host's parameter utility, in
// a new handle the caller disposes of (HostDisposeLibPartParams), and, when
// asked, the part's sizes. False, with *params null, when any call fails.
bool ReadLibPartParams(Int32 libIndex, API_AddParType*** params, double* a = nullptr,
                       double* b = nullptr);

// Empties the list and fills it with every section of the part, in the
// host's order. A section the host cannot read is left out. False only when
// the host cannot list the sections or the list cannot hold them.
bool LoadLibPartSections(Int32 libIndex, TQ_List<TQ_LibPartSection>& list);

// Appends the sections to kept, less the first of the given type (a part made
// from a prototype must not carry its ancestry), growing kept once.
bool AppendSectionsWithoutFirst(const TQ_List<TQ_LibPartSection>& sections, UInt32 sectionType,
                                TQ_List<TQ_LibPartSection>& kept);

// Joins the lines without separators (each carries its own line break) and
// makes them the text of the part's section of that type.
bool UpdateLibPartTextSection(Int32 libIndex, UInt32 sectionType, const TQ_List<TQ_String>& lines,
                              Int16 subIdent = 0);

// Adds every section to the part under creation (between HostCreateLibPart
// and HostSaveLibPart). The parameter section is built from params, a and b
// where given, else from the entry's own. A section with neither data nor
// text, or a host error, stops with false; an empty list gives true.
bool CreateLibPartFromSections(const API_LibPart& record,
                               const TQ_List<TQ_LibPartSection>& sections,
                               API_AddParType** params = nullptr, const double* a = nullptr,
                               const double* b = nullptr);

// What a new part is made of beside its sections.
struct TQ_NewLibPart {
    bool placeable = false;  // the record's first creation flag
    bool isTemplate = false;
    TQ_String name;  // empty: taken from the path
    bool setParentId = false;
    const char* parentId = nullptr;  // null: the template's own identifier
    API_AddParType** params = nullptr;
    const double* a = nullptr;
    const double* b = nullptr;
};

// Creates and saves an object part from the sections, in the folder path,
// named by part.name; with an empty name, path is the part's file path and
// the name is its file name without extension (a part of a path's folder
// never counts as extension). The template's record must be readable. A part
// of the same name in the folder is replaced. True with the new part's index
// in outIndex (-1 otherwise); nothing is saved on failure.
bool CreateLibPartFile(Int32 templateIndex, const TQ_String& path,
                       const TQ_List<TQ_LibPartSection>& sections, const TQ_NewLibPart& part,
                       Int32* outIndex = nullptr);

// Creates the part named by fileName (without its extension) anew over
// itself from its own sections, with its first creation flag set to flag.
bool ResaveLibPartWithFlag(const TQ_String& fileName, bool flag);
