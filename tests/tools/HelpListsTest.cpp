// The lists of cables and models in the tools' help and in the manual pages
// are made from the tables the programs read: each lists every row, with
// what the row says of it, and the help's lines keep to a terminal's width.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TableLists.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/common/HelpText.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

// The arguments of a roff request line, a quoted one kept whole.
std::vector<std::string> Arguments(const std::string& line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const bool quoted = line[at] == '"';
    const size_t end = quoted ? line.find('"', at + 1) : line.find(' ', at);
    arguments.push_back(line.substr(at + quoted, (end == std::string::npos ? line.size() : end) - at - quoted));
    at = end == std::string::npos ? end : end + quoted;
  }
  return arguments;
}

// A manual page's text as the reader sees it, near enough for the lists:
// the font requests of the man macros applied (".BI graylink: DEVICE" reads
// "graylink:DEVICE"), the other requests dropped, the escapes it uses read.
std::string ManualText(const std::string& roff) {
  std::istringstream lines(roff);
  std::string text;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(".\\\"", 0) == 0) continue;
    if (!line.empty() && line[0] == '.') {
      const std::string request = line.substr(1, line.find(' ') - 1);
      const bool spaced = request == "B" || request == "I" || request == "SH";
      const bool alternating = request.size() == 2 && std::string("BIR").find(request[0]) != std::string::npos &&
                               std::string("BIR").find(request[1]) != std::string::npos;
      if (!spaced && !alternating) continue;
      const std::vector<std::string> arguments = Arguments(line);
      for (size_t i = 0; i < arguments.size(); ++i) text += (i == 0 || spaced ? " " : "") + arguments[i];
      text += "\n";
      continue;
    }
    text += line + "\n";
  }
  std::string read;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      read += text[i];
    } else if (text[i + 1] == '-' || text[i + 1] == 'e') {
      read += text[i + 1] == '-' ? '-' : '\\';
      ++i;
    } else if (text[i + 1] == 'f' || text[i + 1] == '(') {
      i += 2 + (text[i + 1] == '(');  // a font change, or a special character left out
    } else if (text[i + 1] == '&' || text[i + 1] == 'c') {
      ++i;
    } else {
      read += text[i];
    }
  }
  return read;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(HelpLists, CaptureHelpListsEveryLinkAndModel) {
  const std::string usage = CaptureUsage();
  ExpectEveryLink(usage, true, "lumigrab-capture --help");
  ExpectEveryModel(usage, "lumigrab-capture --help");
  // The texts around the lists stay as they were.
  EXPECT_NE(OneLine(usage).find("--model MODEL with --request-screen: the calculator to ask, one of auto "
                                "(default: whichever answers), ti92,"),
            std::string::npos)
      << usage;
}

TEST(HelpLists, VirtualCalculatorHelpListsEveryModel) {
  const std::string usage = VirtualCalculatorUsage();
  ExpectEveryModel(usage, "virtual-ti92 --help", true);
  EXPECT_NE(OneLine(usage).find("one of auto (the default: a TI-92), ti92,"), std::string::npos) << usage;
}

// The help's lines below the synopsis, the lists among them, stay within a
// terminal's width; an entry's lines after the first start at its column.
TEST(HelpLists, EntriesWrapAtTheWidthOfATerminal) {
  for (const std::string& usage : {CaptureUsage(), VirtualCalculatorUsage()}) {
    std::istringstream lines(usage.substr(usage.find("\n\n")));
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), kHelpWidth) << line;
  }
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  EXPECT_EQ(HelpEntry("  --x X", words, 10).substr(0, 10), "  --x X   ");
  const std::string entry = HelpEntry("  --a-long-option VALUE", words + " " + words, 20);
  EXPECT_EQ(entry.substr(0, entry.find('\n')), "  --a-long-option VALUE");  // too long to share its line
  std::istringstream lines(entry);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.substr(0, 20), std::string(20, ' ')) << line;
    EXPECT_LE(line.size(), kHelpWidth) << line;
    EXPECT_NE(line.substr(20, 1), " ") << line;
  }
  EXPECT_EQ(OneLine(entry), "--a-long-option VALUE " + words + " " + words);
}

// The manual pages as built, their lists filled in from the tables.
TEST(HelpLists, ManualPagesListEveryCableAndModel) {
  const struct {
    const char* page;
    bool cables;
  } cases[] = {{"lumigrab.1", true}, {"lumigrab-capture.1", true}, {"virtual-ti92.1", false}};
  for (const auto& c : cases) {
    const std::string roff = ReadFile(std::string(MANUAL_PAGES) + "/" + c.page);
    ASSERT_FALSE(roff.empty()) << c.page;
    EXPECT_EQ(roff.find('@'), std::string::npos) << c.page << " keeps a marker of its template";
    const std::string text = ManualText(roff);
    if (c.cables) ExpectEveryLink(text, false, c.page);
    ExpectEveryModel(text, c.page, !c.cables);
  }
}

}  // namespace

}  // namespace lumigrab
