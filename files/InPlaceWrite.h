// Writing bytes into a file that is already open, and reserving the room for
// a rewrite in place before the old content is touched, so that a full disk
// (or the file size limit) leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumigrab {

// Writes all of bytes at fd's offset; false with errno set when it cannot.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes);

// Writes count bytes from bytes at offset in fd, leaving fd's own offset
// alone; false with errno set when it cannot.
bool WriteAt(int fd, const void* bytes, std::size_t count, uint64_t offset);

// Flushes a regular file to disk. File systems that cannot (EINVAL) are
// taken at their word that nothing is pending.
bool Flush(int fd);

// Claims the disk blocks for bytes [from, to) of the regular file fd, which
// grows to at least to. false with errno set when they cannot be had; the
// file then keeps its old length and content. A file system that cannot
// reserve ahead is written as before (and may still run out part-way).
bool ReserveRoom(int fd, uint64_t from, uint64_t to);

}  // namespace lumigrab
