// AddressSanitizer's settings for the fuzz targets, built into them so that
// every run has them, however it is started. The quarantine (freed memory
// held back, so that a use after the free is caught) is 16 MB instead of
// 256 MB: one input allocates a few kilobytes, so a use after free within an
// input is still caught, and a run's peak memory stays well under 100 MB.
// ASAN_OPTIONS, when set, is read after these and may change them.
extern "C" __attribute__((no_sanitize("address", "undefined", "coverage"), visibility("default"), used)) const char*
__asan_default_options() {
  return "quarantine_size_mb=16";
}
