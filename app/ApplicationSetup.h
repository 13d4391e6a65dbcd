// The application-wide settings the program makes before it opens its
// window: its name, version and icon. Shared by the program entry and the
// tests that check what the desktop shows.
#pragma once

namespace lumigrab {

// Needs the QApplication to exist.
void SetUpApplication();

}  // namespace lumigrab
