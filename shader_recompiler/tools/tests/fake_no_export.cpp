// A library that loads but is no shader compiler: it has no DxcCreateInstance.

#ifdef _WIN32
extern "C" __declspec(dllexport) int FakeNotACompiler() { return 0; }
#else
extern "C" __attribute__((visibility("default"))) int FakeNotACompiler() { return 0; }
#endif
