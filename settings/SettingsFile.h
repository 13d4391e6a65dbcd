// The settings file, Lumigrab.ini in the user's configuration directory: it
// remembers the chosen port, the USB link chosen instead of it, the
// calculator that answered last and the window's zoom between runs, each under a key of its own
// in [Settings]. Each call opens, reads or replaces
// the file and closes it again; nothing stays open in between. However large
// the file, it is read and rewritten a chunk at a time, never held whole.
#pragma once

#include <string>

namespace lumigrab {

// Full path of the settings file: $XDG_CONFIG_HOME/Lumigrab.ini, or
// $HOME/.config/Lumigrab.ini when XDG_CONFIG_HOME is unset, empty or relative.
std::string SettingsFilePath();

// The stored port number, or 1 when the file/section/key is missing or the value does not parse.
int LoadPortNumber();

// Stores number under [Settings] LPT. Returns "" on success, otherwise "Unable to write to <full path>".
// Written the way SaveFile writes (through symbolic links; replaced in one
// rename where that keeps what the user has, else rewritten in place); a file
// that cannot be read, or is not a regular file, is never written. A file
// that already holds number (as LoadPortNumber reads it) is left as it is,
// and that succeeds even where the file could not be written: every Save
// below follows the same rules.
std::string SavePortNumber(int number);

// The calculator that answered last, as --model names it ("ti83plus"), under
// [Settings] Calculator; empty when the file, section or key is missing. The
// port's key means what it always did, and a file without this key reads
// as before.
std::string LoadCalculatorName();
// Stores name under [Settings] Calculator, as SavePortNumber stores the port.
std::string SaveCalculatorName(const std::string& name);

// The USB link or calculator chosen in the window's port list, as its kind
// and USB id ("directlink 0451:e008"), under [Settings] Link; empty when
// the file, section or key is missing, or an LPT entry was chosen last. LPT
// keeps its meaning beside it (the LPT entry chosen last).
std::string LoadLinkChoice();
// Stores choice under [Settings] Link, as SavePortNumber stores the port.
std::string SaveLinkChoice(const std::string& choice);

// The window's zoom under [Settings] Zoom, 1 to 4 (each pixel drawn as a
// block of that many); 1 when the file, section or key is missing or the
// value is not a number from 1 to 4.
int LoadZoom();
// Stores zoom under [Settings] Zoom, as SavePortNumber stores the port.
std::string SaveZoom(int zoom);

}  // namespace lumigrab
