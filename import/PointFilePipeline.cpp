#include "import/PointFilePipeline.h"

PointFileReader::PointFileReader() = default;
PointFileReader::~PointFileReader() = default;

void PointFileReader::Reset()
{
    points.Clear();
    buckets.Clear();
    rows.Clear();
    chunks.Clear();
    lines.Clear();
}
