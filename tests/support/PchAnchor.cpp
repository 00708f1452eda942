// The one source of the program that builds the tests' precompiled headers
// (tests/CMakeLists.txt): every test program reuses them. It does nothing.
int main()
{
    return 0;
}
