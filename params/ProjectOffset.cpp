#include "params/ProjectOffset.h"

double gProjectOffsetX = 0.0;
double gProjectOffsetY = 0.0;
