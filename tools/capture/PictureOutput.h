// Where lumigrab-capture puts a picture it has: encoded into the file OUTPUT
// names, or with OUTPUT "-" onto standard output, with the saved file's name
// told afterwards. Both ways of capturing save through here.
#pragma once

#include <ostream>
#include <string>

#include "image/Picture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

// Whether path names the file standard output is open on: the names of
// saved files go there, and one written after the picture would become part
// of it. Look before the save, which may put a new file in its place.
bool IsStandardOutput(const std::string& path);

// Writes picture, each pixel enlarged to options.scale x options.scale, as
// the number-th of the run: to the output name (its "{}" read as number) in
// the format asked for or the name's, and then that name to saved; with OUTPUT "-" the picture itself goes to saved, and no name.
// Nor is a name told when the file is the program's own standard output
// (OUTPUT /dev/stdout, say), where it would end up behind the picture's bytes.
// false after telling log why, when the picture could not be written.
bool WritePicture(const CaptureOptions& options, int number, const Picture& picture,
                  std::ostream& log, std::ostream& saved);

}  // namespace lumigrab
