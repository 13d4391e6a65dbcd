#include "app/IniText.h"

#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class LineKind { kBlank, kComment, kSection, kKey, kOther };

// One line of the text: where it starts, where its content ends (before "\n" or
// "\r\n") and where the next line starts; name and value as the reader sees them.
struct IniLine {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::string_view value;
};

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

void Classify(std::string_view content, IniLine& line) {
  const std::string_view trimmed = Trim(content);
  if (trimmed.empty()) {
    line.kind = LineKind::kBlank;
  } else if (trimmed.front() == ';') {
    line.kind = LineKind::kComment;
  } else if (trimmed.front() == '[') {
    // Anything after the closing bracket is ignored; a missing one means the
    // name runs to the end of the line.
    const std::string_view inside = trimmed.substr(1);
    line.kind = LineKind::kSection;
    line.name = Trim(inside.substr(0, inside.find(']')));
  } else if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
    line.kind = LineKind::kKey;
    line.name = Trim(trimmed.substr(0, equals));
    line.value = Trim(trimmed.substr(equals + 1));
  }
}

std::vector<IniLine> SplitLines(std::string_view text) {
  std::vector<IniLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    IniLine line;
    line.begin = begin;
    const std::size_t newline = text.find('\n', begin);
    line.end = newline == std::string_view::npos ? text.size() : newline + 1;
    line.contentEnd = newline == std::string_view::npos ? text.size() : newline;
    if (line.contentEnd > begin && newline != std::string_view::npos &&
        text[line.contentEnd - 1] == '\r') {
      --line.contentEnd;
    }
    std::string_view content = text.substr(begin, line.contentEnd - begin);
    if (begin == 0 && content.starts_with(kByteOrderMark)) content.remove_prefix(3);
    Classify(content, line);
    lines.push_back(line);
    begin = line.end;
  }
  return lines;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Index of the first section line named section, or lines.size().
std::size_t FindSection(const std::vector<IniLine>& lines, std::string_view section) {
  std::size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].kind == LineKind::kSection && EqualNoCase(lines[i].name, section))) {
    ++i;
  }
  return i;
}

std::string_view LineEndingOf(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
  return "\n";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const std::vector<IniLine> lines = SplitLines(text);
  for (std::size_t i = FindSection(lines, section) + 1; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kSection) break;
    if (lines[i].kind == LineKind::kKey && EqualNoCase(lines[i].name, key)) {
      return std::string(Unquote(lines[i].value).substr(0, kIniValueBufferSize - 1));
    }
  }
  return std::nullopt;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::vector<IniLine> lines = SplitLines(text);
  const std::string_view eol = LineEndingOf(text);
  // Built by appending: GCC 12 at -O3 mistakes the inlined copies of
  // operator+ on string temporaries for overlapping ones (-Wrestrict).
  std::string keyLine;
  keyLine.reserve(key.size() + 1 + value.size());
  keyLine.append(key).append(1, '=').append(value);
  std::string result(text);

  const std::size_t sectionIndex = FindSection(lines, section);
  if (sectionIndex == lines.size()) {
    if (!result.empty() && result.back() != '\n') result += eol;
    result.append(1, '[').append(section).append(1, ']').append(eol);
    result += keyLine;
    result += eol;
    return result;
  }

  std::size_t lastFilled = sectionIndex;
  for (std::size_t i = sectionIndex + 1; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (line.kind == LineKind::kSection) break;
    if (line.kind == LineKind::kKey && EqualNoCase(line.name, key)) {
      return result.replace(line.begin, line.contentEnd - line.begin, keyLine);
    }
    if (line.kind != LineKind::kBlank) lastFilled = i;
  }

  // Blank lines after the section's last line stay where they are, between the
  // added key and whatever follows.
  const IniLine& after = lines[lastFilled];
  std::string insertion;
  if (after.contentEnd == after.end) insertion += eol;  // last line had no ending
  insertion += keyLine;
  insertion += eol;
  return result.insert(after.end, insertion);
}
