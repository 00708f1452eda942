// The library part that shows a terrain result: the terrain's 3D model saved
// by the host as a temporary object, its scripts rewritten so that the model
// is moved by the terrain box's minimum x and y and scaled by the object's A
// and B, and the final part created under a name derived from the terrain's
// mesh reference.
#pragma once

#include <functional>

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "terrain/BaseCls.h"

// The temporary part the host saves the 3D model as; a number is added when
// a part of that name exists already.
inline constexpr char kTempPartName[] = "tmpCL";

// Places or replaces the generated object of a terrain result in one
// undoable command "External command", which makes the part first (so that
// its undo takes the part back too), then runs the element class's
// PlaceGeneratedObject and, when that succeeded, AfterGeneratedObject. A
// part that cannot be made rolls the command back. The object tool's
// defaults are kept and put back. True when both ran without failure. kind
// is not used.
bool PlaceTerrainObject(BaseCls& object, Int32 kind, bool flag, Int16 mode, Int16 value, void* list,
                        API_Element* existing);

// The same with the caller's work inside the one step: after the part,
// before, the object's placement and after run in the undoable
// command. When any of them fails the whole step is rolled back, so that
// nothing placed on the way is left behind; false then.
bool PlaceTerrainObjectInStep(BaseCls& object, const std::function<bool()>& before,
                              const std::function<bool()>& after);

// Has the host save the terrain mesh, shown alone in the 3D window in a
// fixed parallel view, as a temporary part in the project's embedded
// library, under a name no part has (tempName, its file path in path), and
// rewrites its scripts for the part name. False when there is no embedded
// library, the host refuses a step or the save, or a script cannot be
// written; the window and projection are put back on every path. The
// temporary part is the caller's to remove (RemoveTempPart), also after a
// failure.
bool SaveModelAsTempPart(const BaseCls& object, const TQ_String& name, TQ_String& path,
                         TQ_String& tempName);

// Removes the temporary part's file at path; nothing for an empty path.
void RemoveTempPart(const TQ_String& path);

// "CL" and zeros, 45 characters, ending in the terrain tag's mesh reference
// without its first '_'. The name becomes a file name, so every character of
// the reference other than a letter, digit or '_' is written as '_' (the
// GUID's '-' too). A reference longer than 43 characters keeps its first 43.
void MakeGeneratedPartName(const BaseCls& object, TQ_String& name);

// A script number: metres with '.' and every digit needed to read the same
// value back, never in exponent form, whatever the working unit.
TQ_String ScriptNumberText(double value);

// The temporary part's 3D script rewritten for the final part: the first
// tempName + ".gsm" (case-sensitive) becomes name + ".gsm"; every line holding
// "ADDZ" in any case goes; the first line holding "MULX", "MULY", "ADDX",
// "ADDY" and "BINARY" (any case) each is replaced by "MULX A/" w, "MULY B/" d,
// "ADDX " -xmin, "ADDY " -ymin and "BINARY 0,1". Lines come without their
// line breaks.
void RewriteScriptLines(TQ_List<TQ_String>& lines, const API_Box3D& box, const TQ_String& name,
                        const TQ_String& tempName);

// Splits a script text at CR LF, CR or LF; the line ends are dropped.
void SplitLines(const TQ_String& text, TQ_List<TQ_String>& lines);

// Writes the temporary part's 2D script: the one line "PROJECT2 3, 270, 2".
bool WriteObject2DScript(const BaseCls& object, const TQ_String& tempName);

// Reads, rewrites (RewriteScriptLines) and writes back the temporary part's
// 3D script, every line ending in CR LF.
bool RewriteObject3DScript(const BaseCls& object, const TQ_String& name, const TQ_String& tempName);

// Creates the final part in the temporary part's folder from all its
// sections, with A and B the terrain box's x and y extents.
bool CreateGeneratedPart(const BaseCls& object, const TQ_String& name, const TQ_String& tempName);
