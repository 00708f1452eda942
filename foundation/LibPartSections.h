// Reading and replacing one section of a library part: its parameters
// ('PARD', the part's default parameter list) or any other section the host
// keeps for it, such as its preview picture ('GIFF').
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The add-on's own "not found" answer of the section operations.
constexpr Int32 TQ_SectionNotFound = -7003;

// One section. The data is owned; for 'PARD' it is a parameter list whose
// array handles go with it, and a and b are the part's sizes.
struct TQ_LibPartSection {
    TQ_LibPartSection() = default;
    TQ_LibPartSection(const TQ_LibPartSection&) = delete;
    TQ_LibPartSection& operator=(const TQ_LibPartSection&) = delete;
    ~TQ_LibPartSection() { Clear(); }

    // Zeroes the header and the sizes, frees the data and the text.
    void Clear();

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
