// Keeps descriptors 0, 1 and 2 open. A program started with one of them
// closed would hand that number to the next file it opens, and its status
// texts (or the picture meant for standard output) would then be written into
// that file: a saved picture or the virtual cable's file.
#pragma once

namespace lumigrab {

// Opens /dev/null onto each of descriptors 0-2 that is closed. Call it first
// thing in main, before anything else opens a file. Returns the descriptors
// that were closed, bit n for descriptor n: a program that meant to write
// its result to one of them must still know that it was closed.
int KeepStandardDescriptorsOpen();

}  // namespace lumigrab
