#pragma once

#include "foundation/TQ_String.h"
