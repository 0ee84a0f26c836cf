// The translation unit that makes the tests' shared precompiled header.
int main() { return 0; }
