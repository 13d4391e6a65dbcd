// Saves a change to one stretch of a large file without holding the file in
// memory: the rest streams from the old file to the new one, through
// SaveFile (links followed, a rename where that keeps what the user has, else
// in place, a file the user may not write refused).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/SaveFile.h"

namespace lumigrab {

// The old content's bytes [begin, end) become text; every other byte is kept.
struct FileSplice {
  uint64_t begin = 0;
  uint64_t end = 0;
  std::string_view text;
};

// Writes to path the regular file open for reading at source (the file path
// names, links followed) with splice applied. Holes in the old file stay
// holes where the new file is written beside it; rewritten in place, the
// changed part is reserved on disk first, so that a full disk stops the save
// before anything has changed. A splice whose text is already there writes
// nothing and succeeds, however the file may be written.
SaveResult SaveSplicedFile(const std::string& path, int source, const FileSplice& splice);

}  // namespace lumigrab
