// How the fuzzers report a broken promise: a message on stderr and abort(),
// which libFuzzer turns into a crash report with the input saved.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lumigrab {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Two forms so that a fixed message costs nothing on the hot paths.
inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}
inline void Require(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

}  // namespace lumigrab
