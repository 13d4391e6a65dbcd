// The new content of a file that SaveFile writes, handed over as the means to
// write it rather than as bytes held in memory: content worked out from a
// large old file can then stream from it, whichever way the save goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "files/InPlaceWrite.h"

namespace lumigrab {

// Which file on which device: what a save checks it still has in hand.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

class SaveSource {
 public:
  virtual ~SaveSource() = default;

  // The length of the new content.
  virtual uint64_t Size() const = 0;

  // Bytes before this offset read the same in the old content and the new:
  // an in-place rewrite leaves them alone and reserves room only after them.
  virtual uint64_t UnchangedUpTo() const { return 0; }

  // Claims on disk, for fd (the old regular file open for writing), the room
  // RewriteInPlace needs, before anything in it changes: every byte from
  // UnchangedUpTo() to Size() unless the source knows better (an edit that
  // leaves holes where they are). false with errno set, and the file as it
  // was, when the room cannot be had.
  virtual bool ReserveInPlace(int fd) const { return ReserveRoom(fd, UnchangedUpTo(), Size()); }

  // The file the content was worked out from, when it is an edit of one: any
  // other file (or none) at the path is refused rather than overwritten.
  virtual std::optional<FileIdentity> Edits() const { return std::nullopt; }

  // Writes the whole content at fd's offset: a new, empty file (opened at
  // offset 0), or a pipe or device written to as a plain write would.
  // false with errno set when it cannot.
  virtual bool WriteFresh(int fd) const = 0;

  // Makes fd, the old regular file opened for writing at offset 0, hold the
  // new content, length included. The writer has already reserved the room
  // for it (ReserveInPlace), and flushes it afterwards. false with errno set
  // when it cannot.
  virtual bool RewriteInPlace(int fd) const = 0;

  // fd (open for writing) is the regular file that will be at the path: a
  // source that goes on writing to the file after the save (a recording)
  // takes its own descriptor of it (dup) here. Called before the content
  // takes the old file's place (before the rename, before an in-place
  // rewrite starts), so that nothing the source needs is asked for once the
  // old content is gone; when the save turns to another way after all, it is
  // called again and the last fd counts. false with errno set stops the
  // save, the old file as it was. A save that still fails after a true
  // leaves the caller to drop what the source took.
  virtual bool Keep(int /*fd*/) const { return true; }
};

}  // namespace lumigrab
