// Writing a whole file at once: whoever reads it sees either the file that
// was there before or the complete new one, never a part, and a failed write
// leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to a temporary file beside path, flushes it to disk and renames
// it over path. A file that was there keeps its permissions; a new one gets
// 0666 less the umask. Returns an empty text on success, otherwise why not
// (naming path), and then no temporary file is left behind.
std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
