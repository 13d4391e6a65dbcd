// Writing a whole file the way a plain write would be allowed to, but safer:
// where it can, the new content goes to an unnamed file beside the target and
// takes the target's place in one rename, so a reader sees the old file or the
// new one and a failed or killed write leaves the old file as it was. The
// settings file, lumigrab-capture and the window's "Save..." all write this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/FileDescriptor.h"
#include "files/SaveSource.h"
#include "files/TemporaryFile.h"

namespace lumigrab {

enum class SaveFailure {
  kNone,
  kCannotCreate,  // the file could not be opened or created (or put in place)
  kWriteFailed,   // the content did not reach the file
};

struct SaveResult {
  SaveFailure failure = SaveFailure::kNone;
  int error = 0;  // the errno behind a failure

  bool Ok() const { return failure == SaveFailure::kNone; }
};

// What a save may write to.
enum class SaveTarget {
  kAnyFile,           // also devices and pipes, written to as a plain write would
  kRegularFileOnly,   // anything but a regular file (or a name not yet taken)
                      // is refused, without ever waiting for a pipe's reader
};

// Writes bytes to path:
// - symbolic links at path are followed, and a dangling one gets its target
//   created, so the link stays a link; a link whose target is not a path (a
//   descriptor's link in /proc onto a pipe, a socket or an unnamed file, as
//   /dev/stdout is) is written through as it is;
// - a file the user may not write is refused, as a plain write would refuse it;
// - a regular file is replaced through a rename only where that keeps what the
//   user has (its owner, group, mode, its other hard links, an access control
//   list) and the folder allows it; otherwise it is rewritten in place, after
//   the room for the whole new content has been reserved, so that a full disk
//   is found before the old content is touched;
// - a new file gets mode 0666 less the umask;
// - no temporary file outlives the call, even when SIGHUP, SIGINT, SIGQUIT or
//   SIGTERM ends the process: it has no name until the moment before the
//   final rename (on file systems without unnamed files it has a short one
//   from the start), and while it has one those signals remove it first.
//
// kNamedTemporary takes the way used on file systems without unnamed files
// even where they exist, so that tests can try it.
SaveResult SaveFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    TemporaryKind kind = TemporaryKind::kUnnamedWherePossible,
                    SaveTarget target = SaveTarget::kAnyFile);

// The same for content that source writes as it goes, so that it need not
// be held in memory. A source that edits a file finds any other file at
// path refused (kCannotCreate, ESTALE), as is a path that names none (ENOENT).
SaveResult SaveFile(const std::string& path, const SaveSource& source,
                    TemporaryKind kind = TemporaryKind::kUnnamedWherePossible,
                    SaveTarget target = SaveTarget::kAnyFile);

// Writes bytes as a new regular file at path (mode 0666 less the umask), never
// over anything there: a taken name gives kCannotCreate with EEXIST, even
// when it was taken while we wrote. The file appears at its name whole, or
// not at all.
SaveResult SaveNewFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Saves bytes as a new content of a regular file at path, as SaveFile does
// (anything else at path is refused), and on success leaves in kept a
// descriptor, open for writing, of the file now at path, so that what comes
// after (a recording's next frames) goes on into it.
SaveResult SaveAndKeepFile(const std::string& path, const std::vector<uint8_t>& bytes,
                           FileDescriptor& kept);

// The same, with the outcome as text: empty on success, otherwise
// "cannot create file PATH: REASON" or "writing PATH failed: REASON".
std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace lumigrab
