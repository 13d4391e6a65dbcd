// A file beside the one being written that nobody else can reach while it is
// filled: unnamed where the file system allows it, else under a short name
// that an interruption removes. It gets a name only to be renamed over the
// target (or, for a new file, it becomes the target directly).
#pragma once

#include <optional>
#include <string>

#include "files/FileDescriptor.h"
#include "files/PendingFile.h"

namespace lumigrab {

enum class TemporaryKind { kUnnamedWherePossible, kNamedTemporary };

struct TemporaryFile {
  FileDescriptor fd;
  std::string name;  // empty while unnamed
  std::optional<PendingFileGuard> guard;

  // Creates the file in folder; a replacement (for an existing file) starts
  // readable by its owner alone, as its mode is set afterwards. false when
  // the folder allows neither kind.
  bool Open(const std::string& folder, bool replacing, TemporaryKind kind);

  // Gives an unnamed file a name: exactly target when exclusive (a new
  // file), else a short one in folder. false with errno set when that fails.
  bool Name(const std::string& folder, const std::string& target, bool exclusive);

  // Removes the name, if it has one, and forgets it.
  void Discard();
};

// The folder part of path ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace lumigrab
