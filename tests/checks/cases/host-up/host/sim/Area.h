#pragma once

#include <vector>

#include "HostTable.h"
#include "Viewer.h"
