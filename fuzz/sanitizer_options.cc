// Defaults for AddressSanitizer in every harness (ASAN_OPTIONS still
// overrides them). A builder run allocates and frees buffers of 64 KiB and
// indexes of 40 KiB: with the default quarantine of 256 MiB every run
// touched fresh pages, and 16 MiB took a third off its processor time while
// still holding the memory of several runs back.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}
