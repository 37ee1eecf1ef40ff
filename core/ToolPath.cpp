#include "core/ToolPath.h"

// Until the display file is built a generation records nothing: the segment is dropped.
void ToolPath::AppendSegment(int, double, double, double, double, double, double, double, double, double, double,
                             double, double, int, int, int, int, int)
{
}
