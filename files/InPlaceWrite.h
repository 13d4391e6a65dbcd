// Writing bytes into a file that is already open, and rewriting an existing
// file in place where it cannot be replaced whole: the room for the new
// content is reserved before the old content is touched, so that a full disk
// leaves the old file as it was.
#pragma once

#include <cstdint>
#include <vector>

// Writes all of bytes at fd's offset; false with errno set when it cannot.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes);

// Flushes a regular file to disk. File systems that cannot (EINVAL) are
// taken at their word that nothing is pending.
bool Flush(int fd);

// Makes what fd holds exactly bytes. A regular file (opened at offset 0)
// first gets the room for all of them, then is written over and cut to
// their length; anything else (a pipe, a device) is simply written to.
// false with errno set when it fails; a file whose room could not be
// reserved is left untouched.
bool RewriteInPlace(int fd, const std::vector<uint8_t>& bytes);
