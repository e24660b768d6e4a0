// The file a precompiled header is made with (korvan_precompile in korvan.cmake): nothing of its own.
int main() { return 0; }
