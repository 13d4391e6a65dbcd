// lumigrab-capture's command line for recordings and enlargements: --record,
// --interval and --scale, and what cannot go together.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

// Puts whole command lines through ParseCaptureCommand and compares the action, error and options
// that come back. Parse hands the words on unchanged. A line that should be accepted is first
// checked for kRun, with the parser's error printed if it is not, and then for its options.
// Refused lines stand in one table and must give kError with exactly the listed words, so a
// message changed in the parser has to be changed here too.
CaptureCommand Parse(const std::vector<std::string>& words) { return ParseCaptureCommand(words); }

TEST(RecordCommand, ReadsARecording) {
  const CaptureCommand plain = Parse({"--demo", "--record", "r.gif"});
  ASSERT_EQ(plain.action, CaptureCommand::Action::kRun) << plain.error;
  EXPECT_EQ(plain.options.record, "r.gif");
  EXPECT_EQ(plain.options.count, kUntilStopped);  // until stopped, not one picture
  EXPECT_FALSE(plain.options.intervalSeconds);
  EXPECT_EQ(plain.options.scale, 1);

  // Values are given both as the next word (--count 3) and after an equals sign (--scale=4); the
  // two spellings may be mixed in one line.
  const CaptureCommand all = Parse({"--request-screen", "--interval", "0.5", "--count", "3",
                                    "--wait", "60", "--scale=4", "--record=r.gif"});
  ASSERT_EQ(all.action, CaptureCommand::Action::kRun) << all.error;
  EXPECT_TRUE(all.options.requestScreen);
  EXPECT_EQ(all.options.intervalSeconds, 0.5);
  EXPECT_EQ(all.options.count, 3);  // no {} needed: one file
  EXPECT_EQ(all.options.waitSeconds, 60);
  EXPECT_EQ(all.options.scale, 4);
  EXPECT_EQ(all.options.record, "r.gif");

  // Huge intervals are read as given; the wait rule makes them for ever.
  EXPECT_EQ(Parse({"--request-screen", "--interval", "1e300", "--record", "r.gif"})
                .options.intervalSeconds,
            1e300);
  // Zero is the lowest interval accepted and must not be treated as a missing number; -1 is
  // refused in the table further down.
  EXPECT_EQ(Parse({"--request-screen", "--interval", "0", "--record", "r.gif"}).action,
            CaptureCommand::Action::kRun);
}

TEST(RecordCommand, ReadsEveryScale) {
  // 1 and 8 are the ends of the range. Their neighbours 0 and 9 are among the refusals below, so
  // the two tests together pin both limits.
  for (int scale = 1; scale <= 8; ++scale) {
    const CaptureCommand command = Parse({"--scale", std::to_string(scale), "x.bmp"});
    ASSERT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
    EXPECT_EQ(command.options.scale, scale);
  }
  // Enlarging is not tied to recordings: it also works for a picture sent to standard output and
  // for a single requested screen. These two lines compare only the scale, not the action.
  EXPECT_EQ(Parse({"--scale", "3", "-"}).options.scale, 3);
  EXPECT_EQ(Parse({"--request-screen", "--scale", "2", "x.png"}).options.scale, 2);
}

TEST(RecordCommand, SaysWhatCannotGoTogether) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  // Some rows also fix how words are read and which message wins. After -- the word --record is a
  // plain name, hence a second OUTPUT. The -1 after --interval and the -2 after --scale are taken
  // as values despite their dash, and so get the range message. --request-screen with --interval 1
  // lacks an OUTPUT as well, yet the interval is what is reported.
  const std::vector<Case> cases = {
      {{"--record", "r.gif", "x.bmp"}, "OUTPUT and --record cannot both be given"},
      {{"--", "x.bmp", "--record"}, "only one OUTPUT file name may be given"},
      {{"--record"}, "--record needs a GIF file name"},
      {{"--record="}, "--record needs a GIF file name"},
      {{"--record", "-"}, "--record needs a file name: a recording cannot go to standard output"},
      {{"--interval", "1", "x.bmp"}, "--interval goes with --record and --request-screen"},
      {{"--request-screen", "--interval", "1", "x.bmp"},
       "--interval goes with --record and --request-screen"},
      {{"--interval", "1", "--record", "r.gif"}, "--interval goes with --record and --request-screen"},
      {{"--request-screen", "--interval", "1"}, "--interval goes with --record and --request-screen"},
      {{"--request-screen", "--interval", "-1", "--record", "r.gif"},
       "--interval needs a number of seconds from 0 up"},
      {{"--request-screen", "--interval", "soon", "--record", "r.gif"},
       "--interval needs a number of seconds from 0 up"},
      {{"--format", "png", "--record", "r.gif"}, "--format is for OUTPUT: a recording is a GIF"},
      {{"--port", "lpt2", "--cable", "silverlink", "--record", "r.gif"},
       "--port and --cable cannot both be given"},
      {{"--access-time", "5", "--record", "r.gif"}, "--access-time is for a virtual cable only"},
      // The Titanium's own port carries no transfers: waiting for one would never end.
      {{"--cable", "directlink", "x.bmp"},
       "--cable directlink answers screen requests only: it needs --request-screen"},
      {{"--cable", "directlink", "--record", "r.gif"},
       "--cable directlink answers screen requests only: it needs --request-screen"},
      {{"--count", "0", "--record", "r.gif"}, "--count needs a whole number from 1 up"},
      {{"--scale", "0", "x.bmp"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "9", "x.bmp"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "2.5", "x.bmp"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "-2", "x.bmp"}, "--scale needs a whole number from 1 to 8"},
      {{"x.bmp", "--scale"}, "--scale needs a whole number from 1 to 8"},
      {{"--scale", "99999999999", "--record", "r.gif"}, "--scale needs a whole number from 1 to 8"},
      // Without --record the old rules and their words stand.
      {{"--scale", "2"}, "no OUTPUT file name given"},
      {{"--request-screen", "--count", "2", "s{}.bmp"},
       "--request-screen asks for one screen: it cannot go with --count above 1"},
  };
  for (const Case& c : cases) {
    const CaptureCommand command = Parse(c.words);
    // EXPECT lets the remaining rows run after a mismatch; the words are printed because the rows
    // have no names of their own.
    EXPECT_EQ(command.action, CaptureCommand::Action::kError) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.words);
  }
}

}  // namespace

}  // namespace lumigrab
