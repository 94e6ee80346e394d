// How many times slower than a native processor the tests run here. A test whose outcome depends
// on wall time (a timer's ticks, the steps taken while another program holds a file) stretches
// its intervals, holds and slack by it, so that it holds on a slow processor (an emulated one on
// a busy host) and still fails on the fault it is there for. TIMELAPSE_TIME_SCALE declares it, a
// whole number from 1 to 100 (scripts/guest32.sh measures it for the emulated machine); without
// it the scale is 1, the native one. Wine hands the variable on to the Windows programs, and a
// program hands it on to the programs it starts.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace test_support {

inline int TimeScale() {
  static const int scale = [] {
    const char* text = std::getenv("TIMELAPSE_TIME_SCALE");
    if (!text || !*text) return 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 100) {
      std::fprintf(stderr, "TIMELAPSE_TIME_SCALE='%s' is not a whole number from 1 to 100\n", text);
      std::exit(2);
    }
    return static_cast<int>(value);
  }();
  return scale;
}

// `ms` milliseconds of a native processor, at this processor's time scale.
inline long Scaled(long ms) {
  return ms * TimeScale();
}

}  // namespace test_support
