#pragma once

#include "import/text/Reader.h"
