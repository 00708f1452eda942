/*
 * Defines an empty type and pulls in HostTable.h for its includers.
 */
#pragma once

#include "HostTable.h"

struct Viewer {};
