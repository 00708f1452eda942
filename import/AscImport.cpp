#include "import/AscImport.h"

namespace ASCFile {

ASCFileCls::ASCFileCls() = default;
ASCFileCls::~ASCFileCls() = default;

}  // namespace ASCFile
