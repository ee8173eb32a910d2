// A library for the loader tests: counts the calls of its init entry point, which returns
// the result it was built with.
extern "C" {

__attribute__((visibility("default"))) int initCalls = 0;

__attribute__((visibility("default"))) int Plexary_SharedLibrary_init() {
  ++initCalls;
  return INIT_RESULT;
}

__attribute__((visibility("default"))) int answer() { return 42; }
}
