// What the output writer's tests share: a file's status, a save's outcome
// as text, and the two kinds of temporary file every route is tried with.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "files/SaveFile.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

inline struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

inline std::string Text(const SaveResult& result) {
  return result.Ok() ? "ok" : std::string(result.failure == SaveFailure::kCannotCreate
                                              ? "cannot create: "
                                              : "write failed: ") +
                                  std::strerror(result.error);
}

// Every name under folder, relative to it.
inline std::set<std::string> AllNames(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    names.insert(entry.path().lexically_relative(folder.Path()).string());
  return names;
}

// Both ways to a temporary file: unnamed (the usual one) and named.
inline constexpr std::pair<TemporaryKind, const char*> kTemporaryKinds[] = {
    {TemporaryKind::kUnnamedWherePossible, "unnamed temporary"},
    {TemporaryKind::kNamedTemporary, "named temporary"}};

}  // namespace lumigrab
