#include "import/AscImport.h"

namespace ASCFile {

ASCFileCls::ASCFileCls() = default;
ASCFileCls::~ASCFileCls() = default;

void ASCFileCls::Reset()
{
    points.Clear();
    buckets.Clear();
    rows.Clear();
    chunks.Clear();
    lines.Clear();
}

}  // namespace ASCFile
