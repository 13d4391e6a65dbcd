// The seeds of fuzz_usb_answers: each calculator on its own USB port asked
// on auto and by its model, answered honestly, and a few answers that go
// wrong in each of the script's ways (UsbAnswerScript.h).
#pragma once

#include <filesystem>

namespace lumigrab {

void WriteUsbAnswerSeeds(const std::filesystem::path& dir);

}  // namespace lumigrab
