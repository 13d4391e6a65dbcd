// lumigrab-capture's command line: the options it reads, what it refuses
// and why, and how output files are numbered.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Bmp.h"
#include "image/Png.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

using Kind = BackendChoice::Kind;

// The words are those after the program's name, so the first may already be an option or OUTPUT.
// CaptureProgram's Run is the one that puts the program in front.
CaptureCommand Parse(const std::vector<std::string>& words) { return ParseCaptureCommand(words); }

TEST(CaptureCommand, ReadsEveryOption) {
  const CaptureCommand defaults = Parse({"shot.bmp"});
  // Stops the test here with the parser's own message, since the options of a refused command say
  // nothing worth checking.
  ASSERT_EQ(defaults.action, CaptureCommand::Action::kRun) << defaults.error;
  EXPECT_EQ(defaults.options.portIndex, 0);
  // portIndex is 0 both without --port and with "--port lpt1", so portGiven is what tells the two
  // apart.
  EXPECT_FALSE(defaults.options.portGiven) << "LPT1, or what stands in for it on USB";
  EXPECT_EQ(defaults.options.backend.kind, Kind::kHardware);
  EXPECT_EQ(defaults.options.count, 1);
  // Without --wait the value is empty, which is not the same as a wait of 0 seconds.
  EXPECT_FALSE(defaults.options.waitSeconds);
  EXPECT_EQ(defaults.options.output, "shot.bmp");

  // The words have to agree with each other to be accepted: --access-time and --shared-cable are
  // refused without --virtual-cable, and a count of 3 needs the {} in OUTPUT.
  const CaptureCommand all = Parse({"--port", "lpt2", "--virtual-cable", "/tmp/cable", "--count", "3",
                                    "--wait", "2.5", "--access-time", "20", "--shared-cable",
                                    "s{}.bmp"});
  ASSERT_EQ(all.action, CaptureCommand::Action::kRun) << all.error;
  EXPECT_EQ(all.options.portIndex, 1);
  EXPECT_TRUE(all.options.portGiven);
  EXPECT_EQ(all.options.backend.kind, Kind::kVirtualCable);
  EXPECT_EQ(all.options.backend.cablePath, "/tmp/cable");
  EXPECT_EQ(all.options.count, 3);
  // An empty optional would compare unequal, so this also proves that a value was stored. 2.5 has
  // an exact binary form, so comparing with == is sound.
  EXPECT_EQ(all.options.waitSeconds, 2.5);
  EXPECT_EQ(all.options.backend.cableAccessTime, std::chrono::microseconds(20));
  // 75 is the largest access time accepted: 20000 polls of 75 microseconds take 1.5 s, just the
  // calculator's wait. SaysWhatIsWrong has 76 refused.
  EXPECT_EQ(Parse({"--virtual-cable", "c", "--access-time", "75", "x.bmp"}).options.backend.cableAccessTime,
            std::chrono::microseconds(75));
  EXPECT_TRUE(all.options.backend.sharedCable);
  EXPECT_FALSE(defaults.options.backend.sharedCable);
  EXPECT_EQ(all.options.output, "s{}.bmp");

  EXPECT_EQ(Parse({"--demo", "x.bmp"}).options.backend.kind, Kind::kDemo);
  // --help is honoured after an OUTPUT name and -h without any, while --version is refused beside
  // other words.
  EXPECT_EQ(Parse({"x.bmp", "--help"}).action, CaptureCommand::Action::kHelp);
  EXPECT_EQ(Parse({"-h"}).action, CaptureCommand::Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, CaptureCommand::Action::kVersion);
  EXPECT_EQ(VersionLine("lumigrab-capture"), "lumigrab-capture 1.0.0.0\n");

  // The format stays empty unless asked for, so that a file's suffix can still decide it.
  EXPECT_FALSE(defaults.options.format);
  EXPECT_FALSE(defaults.options.requestScreen);
  const CaptureCommand request = Parse({"--request-screen", "--format", "png", "--wait", "5", "-"});
  ASSERT_EQ(request.action, CaptureCommand::Action::kRun) << request.error;
  EXPECT_TRUE(request.options.requestScreen);
  EXPECT_EQ(request.options.format, PictureFormat::kPng);
  EXPECT_EQ(request.options.output, "-");
  // The parser keeps a format that disagrees with the suffix and does not complain; the option
  // wins when the picture is written.
  EXPECT_EQ(Parse({"--format", "BMP", "x.png"}).options.format, PictureFormat::kBmp);
  // Every value that names something is read in any case.
  EXPECT_EQ(Parse({"--format", "Png", "x.bmp"}).options.format, PictureFormat::kPng);
  EXPECT_EQ(Parse({"--port", "Lpt2", "x.bmp"}).options.portIndex, 1);
  EXPECT_EQ(Parse({"--request-screen", "--model", "TI89T", "x.bmp"}).options.backend.model,
            CalculatorModel::kTi89Titanium);
  EXPECT_EQ(Parse({"--request-screen", "--model", "Auto", "x.bmp"}).options.backend.model, CalculatorModel::kAuto);
}

TEST(CaptureCommand, ReadsWordsAsOtherCommandsDo) {
  struct Case {
    std::vector<std::string> words;
    int count;
    std::string output;
  };
  // Cases that give no --count expect its default of 1. "--cou" is enough because only --count
  // begins with it, while "--c" would fit --cable as well. After "--" even "--help" is a file
  // name, but a count of 2 still needs the {} there, hence "--{}".
  const std::vector<Case> cases = {
      {{"--count=3", "s{}.bmp"}, 3, "s{}.bmp"},           // a value after "="
      {{"s{}.bmp", "--count", "3"}, 3, "s{}.bmp"},        // options after OUTPUT
      {{"--cou", "3", "s{}.bmp"}, 3, "s{}.bmp"},          // a unique start of a name
      {{"--", "-x"}, 1, "-x"},                            // "--" ends the options
      {{"--count", "2", "--", "--{}"}, 2, "--{}"},
      {{"--", "--help"}, 1, "--help"},
      {{"-"}, 1, "-"},                                    // standard output
  };
  for (const Case& c : cases) {
    const CaptureCommand command = Parse(c.words);
    // A failed assertion leaves the whole test, not just this turn of the loop, so the message
    // names the words that caused it.
    ASSERT_EQ(command.action, CaptureCommand::Action::kRun)
        << ::testing::PrintToString(c.words) << ": " << command.error;
    EXPECT_EQ(command.options.count, c.count) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.options.output, c.output) << ::testing::PrintToString(c.words);
  }
  // A "-" that follows an option needing a value belongs to that option; it is not taken for
  // standard output, and x.bmp remains the OUTPUT.
  EXPECT_EQ(Parse({"--virtual-cable", "-", "x.bmp"}).options.backend.cablePath, "-");
}

// The option reader starts afresh each time, even after a parse that
// stopped in the middle of its words or of a group of letters.
TEST(CaptureCommand, EachParseStartsAfresh) {
  // -h settles the result before the q is looked at, though -q by itself is an unknown option.
  // That leaves the group half read, which is the state the next parse must not inherit.
  EXPECT_EQ(Parse({"-hq"}).action, CaptureCommand::Action::kHelp);
  // A reader that kept its old place would go on with the q or skip this only word.
  EXPECT_EQ(Parse({"x.bmp"}).options.output, "x.bmp");
  // --help ends the reading before the count of 0, an error anywhere else, is reached. The words
  // left over must not leak into the next parse.
  EXPECT_EQ(Parse({"--help", "--count", "0", "a.bmp"}).action, CaptureCommand::Action::kHelp);
  const CaptureCommand again = Parse({"--count", "2", "b{}.bmp"});
  ASSERT_EQ(again.action, CaptureCommand::Action::kRun) << again.error;
  EXPECT_EQ(again.options.output, "b{}.bmp");
  EXPECT_EQ(again.options.count, 2);
}

// A port slower than this would outlast the calculator's patience with its
// poll limit.
const std::string kAccessTimeTooLong =
    "--access-time is at most 75 microseconds: a byte's 20000 polls would otherwise outlast the "
    "calculator's wait of 1.5 s";

TEST(CaptureCommand, SaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  // The texts are compared whole, so rewording a message means changing it here too. An unknown
  // option is named without its "=" value. "--port=lpt1" clashes with --cable although it names
  // the default port, because being given is what counts. "1e3" must not be read as 1 or as 1000.
  // 99999999999999999999 does not fit in 64 bits, yet has to be reported as too long like 76, so
  // overflow may not pass for a malformed number.
  const std::vector<Case> cases = {
      {{"--loud", "x.bmp"}, "unknown option --loud"},
      {{"--loud=3", "x.bmp"}, "unknown option --loud"},
      {{"-q", "x.bmp"}, "unknown option -q"},
      {{"--c", "3", "x.bmp"}, "ambiguous option --c (--cable, --count)"},
      {{"--demo=yes", "x.bmp"}, "--demo takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"x.bmp", "--count"}, "--count needs a whole number from 1 up"},
      {{"x.bmp", "--port"}, "--port needs lpt1 or lpt2"},
      {{"--format", "gif", "x.bmp"}, "--format needs bmp or png"},
      {{"--count", "2", "-"},
       "with --count above 1, OUTPUT cannot be - (standard output takes one picture)"},
      {{"--request-screen", "--count", "2", "s{}.bmp"},
       "--request-screen asks for one screen: it cannot go with --count above 1"},
      {{"--", "a.bmp", "b.bmp"}, "only one OUTPUT file name may be given"},
      {{"--port", "lpt2", "--cable", "silverlink", "x.bmp"}, "--port and --cable cannot both be given"},
      {{"--cable", "graylink:/dev/ttyS0", "--port=lpt1", "x.bmp"},
       "--port and --cable cannot both be given"},
      {{"--"}, "no OUTPUT file name given"},
      {{"--version", "x.bmp"}, "--version goes alone, without other arguments"},
      {{"x.bmp", "--version"}, "--version goes alone, without other arguments"},
      {{"--version", "--version"}, "--version goes alone, without other arguments"},
      {{"--request-screen", "--model", "ti89", "--model", "ti92", "x.bmp"}, "--model can be given only once"},
      {{"--virtual-cable", "c", "--access-time", "0", "x.bmp"},
       "--access-time needs a whole number of microseconds from 1 to 75"},
      {{"--virtual-cable", "c", "--access-time", "1e3", "x.bmp"},
       "--access-time needs a whole number of microseconds from 1 to 75"},
      {{"--virtual-cable", "c", "--access-time", "76", "x.bmp"}, kAccessTimeTooLong},
      {{"--virtual-cable", "c", "--access-time", "2147483647", "x.bmp"}, kAccessTimeTooLong},
      {{"--virtual-cable", "c", "--access-time", "99999999999999999999", "x.bmp"}, kAccessTimeTooLong},
  };
  for (const Case& c : cases) {
    const CaptureCommand command = Parse(c.words);
    // An expectation, not an assertion, so that one wrong message does not hide the cases after
    // it.
    EXPECT_EQ(command.action, CaptureCommand::Action::kError) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.words);
  }
}

TEST(CaptureCommand, RefusesWhatItCannotUse) {
  // Only the refusal is checked here; a case whose wording matters belongs in SaysWhatIsWrong. An
  // option that needs a value takes the next word, so "--virtual-cable x.bmp" uses up the name and
  // leaves no OUTPUT. A count of 2 with plain "shot.bmp" would put both pictures in one file. A
  // "-" after "--" still means standard output, so it cannot take two pictures.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.bmp", "b.bmp"},
      {"--count", "0", "s{}.bmp"},
      {"--count", "2", "shot.bmp"},
      {"--count", "many", "s{}.bmp"},
      {"--port", "lpt3", "x.bmp"},
      {"--port"},
      {"--wait", "-1", "x.bmp"},
      {"--wait", "soon", "x.bmp"},
      {"--demo", "--virtual-cable", "c", "x.bmp"},
      {"--virtual-cable", "x.bmp"},
      {"--virtual-cable", "", "x.bmp"},
      {"--loud", "x.bmp"},
      {"--access-time", "5", "x.bmp"},  // a real port's speed is its own
      {"--virtual-cable", "c", "--access-time", "0", "x.bmp"},
      {"--shared-cable", "x.bmp"},  // only a virtual cable is a file others may share
      {"--demo", "--shared-cable", "x.bmp"},
      {"--format", "x.bmp"},
      {"--format=", "x.bmp"},
      {"--request-screen=1", "x.bmp"},
      {"--count", "3", "--request-screen", "s{}.bmp"},
      {"--count", "2", "--", "-"},
      {"--version=1"},
  };
  for (const auto& words : cases) {
    const CaptureCommand command = Parse(words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kError) << ::testing::PrintToString(words);
    // A refusal without a reason would leave the user with nothing to go on.
    EXPECT_FALSE(command.error.empty());
  }
}

TEST(CaptureCommand, NumbersOutputFiles) {
  EXPECT_EQ(OutputPath("shot{}.bmp", 3), "shot3.bmp");
  // Each {} is replaced, in folder names too. A name without {} comes back unchanged, which suits
  // a single picture only; the parser refuses it for more.
  EXPECT_EQ(OutputPath("{}/{}.bmp", 12), "12/12.bmp");
  EXPECT_EQ(OutputPath("shot.bmp", 1), "shot.bmp");
}

}  // namespace

}  // namespace lumigrab
