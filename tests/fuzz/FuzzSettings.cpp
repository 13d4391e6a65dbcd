// Fuzzes the settings file with any content and any number to store. Input:
// the number as four bytes, least significant first, then the file's content;
// an input shorter than four bytes means no file at all and the number 2.
// Loading must give 1 or the number the stored text reads as (by an
// independent reading of the rules); saving then loading must give back the
// number saved, and every other line of the file must be kept byte for byte;
// the USB link's key, saved after it, must leave the port as saved.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "settings/IniInteger.h"
#include "settings/IniText.h"
#include "settings/SettingsFile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/SettingsOracle.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

fs::path configDir;

void RemoveConfigDir() {
  std::error_code ignored;
  fs::remove_all(configDir, ignored);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckReading(std::string_view text, const char* what) {
  const std::optional<int> parsed = ParseIniInteger(text);
  const ReferenceReading reference = ReadReference(text);
  if (reference.eitherWay) {
    Require(!parsed || parsed == reference.alsoAccepted, std::string(what) + " misread as hex");
  } else {
    Require(parsed == reference.value, std::string(what) + " read differently from the rules");
  }
}

}  // namespace

// Each run gets the settings file in a folder of its own, on a memory file
// system where there is one: saving flushes the file to disk every time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "lumigrab-fuzz-XXXXXX").string();
  Require(mkdtemp(pattern.data()) != nullptr, "cannot make a folder for the settings file");
  configDir = pattern;
  setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
  std::atexit(RemoveConfigDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = SettingsFilePath();
  Require(file.parent_path() == configDir, "settings file outside XDG_CONFIG_HOME");
  std::error_code ignored;
  fs::remove(file, ignored);

  const bool fileExists = size >= 4;
  int32_t number = 2;
  std::string before;
  if (fileExists) {
    number = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                     uint32_t(data[3]) << 24);
    before.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::ofstream(file, std::ios::binary).write(before.data(), std::streamsize(before.size()));
  }

  // Reading: the value stored, if any, read by the rules; anything else is 1.
  // The integer reading also gets raw texts the INI reader would have trimmed.
  CheckReading(before, "the whole file as a value");
  for (std::string_view rest = before; !rest.empty();) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (const size_t equals = line.find('='); equals != std::string_view::npos)
      CheckReading(line.substr(equals + 1), "the text after an equals sign");
  }
  const std::optional<std::string> stored = FindIniValue(before, "Settings", "LPT");
  if (stored) CheckReading(*stored, "the stored value");
  const int loaded = LoadPortNumber();
  Require(loaded == ParsePortNumber(stored.value_or("")), "loaded number is not the stored one");
  Require(loaded == 1 || (stored && ParseIniInteger(*stored) == loaded),
          "loaded neither 1 nor a number read from the file");

  // Writing: the number comes back, and nothing else in the file changes.
  // A file that holds the number already is left exactly as it was.
  Require(SavePortNumber(number).empty(), "saving failed");
  const std::string after = ReadFile(file);
  const bool held = stored == std::to_string(number);
  Require(after == (held ? before : SetIniValue(before, "Settings", "LPT", std::to_string(number))),
          "the file saved is not the text SetIniValue makes");
  const std::string keyLine = "LPT=" + std::to_string(number);
  const std::string kept = held ? std::string() : CheckLinesKept(before, after, keyLine, stored.has_value());
  Require(kept.empty(), "saving " + keyLine + ": " + kept);
  Require(FindIniValue(after, "Settings", "LPT") == std::to_string(number),
          "the value saved is not found again");
  Require(LoadPortNumber() == number, "the number saved does not load again");

  // The USB link's key beside it: read by the same rules, and written
  // without changing what the port reads as.
  Require(LoadLinkChoice() == FindIniValue(after, "Settings", "Link").value_or(""),
          "the link read is not the stored one");
  const std::string link = "directlink 0451:e008";
  Require(SaveLinkChoice(link).empty(), "saving the link failed");
  const bool linkHeld = FindIniValue(after, "Settings", "Link") == link;
  Require(ReadFile(file) == (linkHeld ? after : SetIniValue(after, "Settings", "Link", link)),
          "the file saved with the link is not the text SetIniValue makes");
  Require(LoadLinkChoice() == link, "the link saved does not load again");
  Require(LoadPortNumber() == number, "saving the link changed the port");
  return 0;
}

}  // namespace lumigrab
