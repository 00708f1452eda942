#include "import/ShapefileImport.h"

Int32 gGisSubtypeParamCount = 0;
