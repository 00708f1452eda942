// The files of tests/data, and the build's allowance for timed bounds.
#pragma once

#include <string>

// The bytes of tests/data/<name>; empty when there is no such file.
std::string ReadData(const std::string& name);

// What every timed bound and timeout is multiplied by: more than 1 in the
// builds that run slower by design (the sanitizers).
int TimeFactor();
