// What can be known about lumigrab-capture's OUTPUT before any picture is
// asked for, so that a name that cannot be written is refused at once, not
// after the picture it was meant for has arrived and been lost. A check
// only: the files are still written by the shared writer, which may yet fail
// for other reasons (a full disk, say).
#pragma once

#include <string>

#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

// Empty when the output may be usable, otherwise why not, worded as the
// writer would word it ("cannot create file NAME: No such file or directory").
// "-" is standard output, checked where it is taken over. A name with "{}"
// is checked with the first and the last number put in. A recording's GIF
// is checked instead of OUTPUT.
std::string OutputProblem(const CaptureOptions& options);

}  // namespace lumigrab
