// The user's stored default settings: the records of the application data
// kept in step with the preferences part "LV_PREFS" and the preferences
// file. Each flow works on a copy of the part's default parameters that it
// fetches and releases; the part itself is never changed.
#pragma once

#include "params/AppData.h"

// "Capture settings": the records go through the part's parameters into the
// preferences file. Error 49 when the parameters cannot be had, a record
// cannot be written or the file cannot be written; the file is then left as
// it was. A missing part ends it after the lookup's own alert.
void SaveSettings(AppData& data);

// "Restore settings": the part's own defaults replace the preferences file
// and are read into the records. Error 49 when the parameters cannot be had,
// a record cannot be read (the records before it keep their new values), or
// the file cannot be written (the records are read all the same).
void LoadSettings(AppData& data);

// When the palette opens: the records from the part's defaults with the
// preferences file applied on top, with a fixed set of fields forced
// afterwards; or, when the part, its parameters or the file cannot be had or
// do not fit, every record's built-in defaults. Then every record's layer
// becomes the mesh tool's layer. Reports nothing.
void LoadOrDefaultSettings(AppData& data);
