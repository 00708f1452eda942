// The files of tests/data.
#pragma once

#include <string>

// The bytes of tests/data/<name>; empty when there is no such file.
std::string ReadData(const std::string& name);
