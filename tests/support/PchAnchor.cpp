// The one source of the library that builds the tests' precompiled headers
// (tests/CMakeLists.txt): every test program reuses them.
