/*
 * Each call runs the whole text through its own IniScanner, then returns the value found or a copy
 * with one edit applied.
 */
#include "settings/IniText.h"

#include "settings/IniScanner.h"

namespace lumigrab {

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  IniScanner scanner(section, key);
  scanner.Feed(text);
  // A key on a last line without a line break is only taken here.
  scanner.Finish();
  return scanner.Value();
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  IniScanner scanner(section, key);
  scanner.Feed(text);
  scanner.Finish();
  const IniEdit edit = scanner.SetValueEdit(value);
  std::string result(text);
  // When begin equals end, nothing is removed and the new line is inserted.
  return result.replace(static_cast<std::size_t>(edit.begin),
                        static_cast<std::size_t>(edit.end - edit.begin), edit.text);
}

}  // namespace lumigrab
