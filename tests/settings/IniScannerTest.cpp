// The scanner reads a file a chunk at a time: where the chunks break, and
// whether a run of zeros is a hole passed unread, must change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "settings/IniScanner.h"
#include "settings/IniText.h"

namespace lumigrab {

namespace {

struct Outcome {
  std::optional<std::string> value;
  std::string saved;
};

// Feeds text in pieces of size bytes; runs of zeros go in as holes when holes is set.
Outcome Scan(std::string_view text, std::size_t size, bool holes) {
  IniScanner scanner("Settings", "LPT");
  for (std::size_t at = 0; at < text.size() && !scanner.Done(); at += size) {
    const std::string_view piece = text.substr(at, size);
    if (holes && scanner.CanSkipZeros() && piece.find_first_not_of('\0') == std::string_view::npos) {
      scanner.FeedZeros(piece.size());
    } else {
      scanner.Feed(piece);
    }
  }
  scanner.Finish();
  const IniEdit edit = scanner.SetValueEdit("7");
  std::string saved(text);
  saved.replace(edit.begin, edit.end - edit.begin, edit.text);
  return {scanner.Value(), saved};
}

TEST(IniScannerTest, ChunkBoundariesAndHolesChangeNothing) {
  const std::string zeros(3000, '\0');
  const std::string longValue = "\"" + std::string(1500, 'v') + " \t" + zeros + "x\"  ";
  const std::string texts[] = {
      "\xEF\xBB\xBF[Settings]\r\nLPT=2\r\n",
      "\xEF\xBB[Settings]\nLPT=2\n",
      "[Settings]\r\nA=1\r\n\r\n[Other]\r\nLPT=3",
      "[Settings]\nLPT=2\r",
      "[Settings]\nLPT=2\r\r\n",
      "[Settings]\nA=1\r",
      "[Other]\nx=" + zeros + "\r\n[ Settings ]\n\t lpt\t= '2' \n",
      "[Settings]\nA=" + zeros + "\n\n[Next]\n",
      "[Settings]\nLPT=" + longValue + "\n[Next]\n",
      "[Settings]\nLPT=" + longValue,
      "[Settings]\nLPT=  " + zeros + "\r",
      "; " + zeros + "\r\n[Settings]",
      zeros + "[Settings]\nLPT=2\n",
      "[Settings" + zeros + "]\nLPT=2\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    const Outcome whole{FindIniValue(text, "Settings", "LPT"), SetIniValue(text, "Settings", "LPT", "7")};
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                   std::size_t{1000}}) {
      for (const bool holes : {false, true}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << size << (holes ? ", holes" : ""));
        const Outcome pieces = Scan(text, size, holes);
        EXPECT_EQ(pieces.value, whole.value);
        EXPECT_EQ(pieces.saved, whole.saved);
      }
    }
  }
}

TEST(IniScannerTest, StopsOnceTheRestCannotMatter) {
  // The key found, or the section ended: what follows is not looked at.
  for (const std::string_view text : {"[Settings]\nLPT=2\n", "[Settings]\nA=1\n[Next]\n"}) {
    IniScanner scanner("Settings", "LPT");
    scanner.Feed(text);
    EXPECT_TRUE(scanner.Done()) << text;
  }
  // A key value still being read is not the end.
  IniScanner scanner("Settings", "LPT");
  scanner.Feed("[Settings]\nLPT=2");
  EXPECT_FALSE(scanner.Done());
}

}  // namespace

}  // namespace lumigrab
