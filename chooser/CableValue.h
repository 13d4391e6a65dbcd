// Reading the value of the --cable option, shared by the window and
// lumigrab-capture: parport:/dev/parportN, silverlink, graylink:DEVICE or
// blacklink:DEVICE.
#pragma once

#include <string>

#include "chooser/OpenPortBackend.h"

// The accepted forms, for help and error texts.
inline constexpr const char* kCableForms =
    "parport:/dev/parportN, silverlink, graylink:DEVICE or blacklink:DEVICE";

// Sets choice's kind, device and cable model from value. Empty when the value
// can be used, otherwise why not (choice is then left as it was).
std::string ParseCableValue(const std::string& value, BackendChoice& choice);
