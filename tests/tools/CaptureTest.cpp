// lumigrab-capture: its command line, its capture loop on the calculator
// model (no threads, no waiting), and the program itself on the demo calculator.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "image/LayerEncoding.h"
#include "calculator/ModelPortBackend.h"
#include "calculator/SampleScreens.h"
#include "protocol/Lines.h"
#include "link/virtual/VirtualCableBackend.h"
#include "image/Bmp.h"
#include "transfer/ReceptionCycle.h"
#include "image/Png.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace {

using Kind = BackendChoice::Kind;

CaptureCommand Parse(const std::vector<std::string>& words) { return ParseCaptureCommand(words); }

TEST(CaptureCommand, ReadsEveryOption) {
  const CaptureCommand defaults = Parse({"shot.bmp"});
  ASSERT_EQ(defaults.action, CaptureCommand::Action::kRun) << defaults.error;
  EXPECT_EQ(defaults.options.portIndex, 0);
  EXPECT_EQ(defaults.options.backend.kind, Kind::kHardware);
  EXPECT_EQ(defaults.options.count, 1);
  EXPECT_FALSE(defaults.options.waitSeconds);
  EXPECT_EQ(defaults.options.output, "shot.bmp");

  const CaptureCommand all = Parse({"--port", "lpt2", "--virtual-cable", "/tmp/cable", "--count", "3",
                                    "--wait", "2.5", "--access-time", "20", "s{}.bmp"});
  ASSERT_EQ(all.action, CaptureCommand::Action::kRun) << all.error;
  EXPECT_EQ(all.options.portIndex, 1);
  EXPECT_EQ(all.options.backend.kind, Kind::kVirtualCable);
  EXPECT_EQ(all.options.backend.cablePath, "/tmp/cable");
  EXPECT_EQ(all.options.count, 3);
  EXPECT_EQ(all.options.waitSeconds, 2.5);
  EXPECT_EQ(all.options.backend.cableAccessTime, std::chrono::microseconds(20));
  EXPECT_EQ(all.options.output, "s{}.bmp");

  EXPECT_EQ(Parse({"--demo", "x.bmp"}).options.backend.kind, Kind::kDemo);
  EXPECT_EQ(Parse({"x.bmp", "--help"}).action, CaptureCommand::Action::kHelp);
  EXPECT_EQ(Parse({"-h"}).action, CaptureCommand::Action::kHelp);
  EXPECT_EQ(Parse({"--version", "x.bmp"}).action, CaptureCommand::Action::kVersion);
  EXPECT_EQ(VersionLine("lumigrab-capture"), "lumigrab-capture 1.0.0.0\n");

  EXPECT_FALSE(defaults.options.format);
  EXPECT_FALSE(defaults.options.requestScreen);
  const CaptureCommand request = Parse({"--request-screen", "--format", "png", "--wait", "5", "-"});
  ASSERT_EQ(request.action, CaptureCommand::Action::kRun) << request.error;
  EXPECT_TRUE(request.options.requestScreen);
  EXPECT_EQ(request.options.format, PictureFormat::kPng);
  EXPECT_EQ(request.options.output, "-");
  EXPECT_EQ(Parse({"--format", "BMP", "x.png"}).options.format, PictureFormat::kBmp);
}

TEST(CaptureCommand, ReadsWordsAsOtherCommandsDo) {
  struct Case {
    std::vector<std::string> words;
    int count;
    std::string output;
  };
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
    ASSERT_EQ(command.action, CaptureCommand::Action::kRun)
        << ::testing::PrintToString(c.words) << ": " << command.error;
    EXPECT_EQ(command.options.count, c.count) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.options.output, c.output) << ::testing::PrintToString(c.words);
  }
  EXPECT_EQ(Parse({"--virtual-cable", "-", "x.bmp"}).options.backend.cablePath, "-");
}

// The option reader starts afresh each time, even after a parse that
// stopped in the middle of its words or of a group of letters.
TEST(CaptureCommand, EachParseStartsAfresh) {
  EXPECT_EQ(Parse({"-hq"}).action, CaptureCommand::Action::kHelp);
  EXPECT_EQ(Parse({"x.bmp"}).options.output, "x.bmp");
  EXPECT_EQ(Parse({"--help", "--count", "0", "a.bmp"}).action, CaptureCommand::Action::kHelp);
  const CaptureCommand again = Parse({"--count", "2", "b{}.bmp"});
  ASSERT_EQ(again.action, CaptureCommand::Action::kRun) << again.error;
  EXPECT_EQ(again.options.output, "b{}.bmp");
  EXPECT_EQ(again.options.count, 2);
}

TEST(CaptureCommand, SaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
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
  };
  for (const Case& c : cases) {
    const CaptureCommand command = Parse(c.words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kError) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.words);
  }
}

TEST(CaptureCommand, RefusesWhatItCannotUse) {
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
    EXPECT_FALSE(command.error.empty());
  }
}

TEST(CaptureCommand, NumbersOutputFiles) {
  EXPECT_EQ(OutputPath("shot{}.bmp", 3), "shot3.bmp");
  EXPECT_EQ(OutputPath("{}/{}.bmp", 12), "12/12.bmp");
  EXPECT_EQ(OutputPath("shot.bmp", 1), "shot.bmp");
}

// The capture loop on the calculator model, with the pauses left out.
class CaptureRun : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& words) {
    const CaptureCommand command = ParseCaptureCommand(words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
    return RunCapture(command.options, backend_, log_, saved_,
                      [this](int milliseconds) { pauses_.push_back(milliseconds); });
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempFolder folder_;
  ModelPortBackend backend_;
  std::ostringstream log_;
  std::ostringstream saved_;
  std::vector<int> pauses_;
};

TEST_F(CaptureRun, SavesEachPictureUnderItsNumber) {
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 3);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend_.Device().Send(transfers);

  EXPECT_EQ(Run({"--count", "2", folder_ / "shot{}.bmp"}), kCaptureDone);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Waiting to recieve...", "Recieving a 1 layer picture...",
                            "Recieving a 1 layer picture...Done", "Waiting to recieve...",
                            "Recieving a 3 layer picture...", "Recieving a 3 layer picture...Done",
                            "Waiting to recieve..."}));
  EXPECT_EQ(saved_.str(), (folder_ / "shot1.bmp") + "\n" + (folder_ / "shot2.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot1.bmp")), NearestGreys(AllGreys(), 1));
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot2.bmp")), NearestGreys(AllGreys(), 3));
}

TEST_F(CaptureRun, WritesThePictureItselfToStandardOutput) {
  struct Case {
    std::vector<std::string> formatWords;
    std::vector<uint8_t> (*encode)(const Picture&);
  };
  for (const Case& c : {Case{{}, EncodeBmp}, Case{{"--format", "png"}, EncodePng}}) {
    saved_.str("");
    backend_.Device().Send(EncodeTransfer(AllGreys(), 2));
    std::vector<std::string> words = c.formatWords;
    words.push_back("-");
    EXPECT_EQ(Run(words), kCaptureDone);
    const std::vector<uint8_t> expected = c.encode(NearestGreys(AllGreys(), 2));
    // The bytes and nothing else: no file name among them.
    EXPECT_EQ(saved_.str(), std::string(expected.begin(), expected.end()))
        << ::testing::PrintToString(words);
  }
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(CaptureRun, FormatOverridesTheSuffix) {
  backend_.Device().Send(EncodeTransfer(AllGreys(), 3));
  EXPECT_EQ(Run({"--format", "png", folder_ / "shot.bmp"}), kCaptureDone);
  EXPECT_EQ(ReadBytes(folder_ / "shot.bmp"), EncodePng(NearestGreys(AllGreys(), 3)));
  EXPECT_EQ(saved_.str(), (folder_ / "shot.bmp") + "\n");
}

// A standard output that takes nothing, as when the reader of a pipe is gone.
TEST_F(CaptureRun, ReportsAStandardOutputThatFails) {
  backend_.Device().Send(EncodeTransfer(AllGreys(), 1));
  saved_.setstate(std::ios::badbit);
  EXPECT_EQ(Run({"-"}), kCaptureFailed);
  EXPECT_EQ(LogLines()[3], "lumigrab-capture: writing the picture to standard output failed");
}

TEST_F(CaptureRun, AnErrorDoesNotCountAsAPicture) {
  std::vector<uint8_t> transfers = {'D', 'S', 4};  // rejected
  const std::vector<uint8_t> good = EncodeTransfer(AllGreys(), 2);
  transfers.insert(transfers.end(), good.begin(), good.end());
  // The calculator is quiet a moment before the next transfer, as after an error.
  backend_.Device().Send(transfers, {BitFault{.bit = 3 * 8, .stallSteps = 20}});

  EXPECT_EQ(Run({folder_ / "shot.bmp"}), kCaptureDone);
  EXPECT_EQ(LogLines()[1], "Error recieving picture");
  EXPECT_EQ(LogLines()[4], "Recieving a 2 layer picture...Done");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot.bmp")), NearestGreys(AllGreys(), 2));
}

// The rest after an error lets the calculator give up; after a whole picture
// the next transfer may follow at once, so there is none.
TEST_F(CaptureRun, RestsOnlyAfterAnError) {
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  for (const std::vector<uint8_t>& next :
       {std::vector<uint8_t>{'D', 'S', 0}, EncodeTransfer(AllGreys(), 2), EncodeTransfer(AllGreys(), 3)})
    transfers.insert(transfers.end(), next.begin(), next.end());
  const size_t afterError = EncodeTransfer(AllGreys(), 1).size() + 3;
  backend_.Device().Send(transfers, {BitFault{.bit = afterError * 8, .stallSteps = 20}});

  EXPECT_EQ(Run({"--count", "3", folder_ / "shot{}.bmp"}), kCaptureDone);
  EXPECT_EQ(pauses_, std::vector<int>{kResultPauseMs});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Waiting to recieve...", "Recieving a 1 layer picture...",
                            "Recieving a 1 layer picture...Done", "Waiting to recieve...",
                            "Error recieving picture", "Waiting to recieve...",
                            "Recieving a 2 layer picture...", "Recieving a 2 layer picture...Done",
                            "Waiting to recieve...", "Recieving a 3 layer picture...",
                            "Recieving a 3 layer picture...Done", "Waiting to recieve..."}));
}

// Idle lines are looked at now and then, not polled through byte time-outs.
TEST_F(CaptureRun, LooksAtIdleLinesOnlyNowAndThen) {
  EXPECT_EQ(Run({"--wait", "0.2", folder_ / "shot.bmp"}), kCaptureWaitedOut);
  EXPECT_GT(backend_.Accesses(), 0u);
  EXPECT_LT(backend_.Accesses(), static_cast<uint64_t>(kPollLimit));
}

// A port whose every access takes a millisecond: a byte time-out is 20 s.
class SlowBackend : public ModelPortBackend {
 public:
  uint16_t Read(uint16_t address) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ModelPortBackend::Read(address);
  }
};

TEST(CaptureRunOnASlowPort, TheWaitEndsATransferInProgress) {
  TempFolder folder;
  SlowBackend backend;
  backend.Device().Send(EncodeTransfer(AllGreys(), 3));  // would take ten minutes here
  std::ostringstream log, saved;
  std::vector<int> pauses;
  const CaptureCommand command = ParseCaptureCommand({"--wait", "0.3", folder / "shot.bmp"});
  EXPECT_EQ(RunCapture(command.options, backend, log, saved, [&](int ms) { pauses.push_back(ms); }),
            kCaptureWaitedOut);
  // Past the wait nothing more is read from the port, and no rest outlasts it.
  EXPECT_LT(backend.Accesses(), static_cast<uint64_t>(kPollLimit));
  for (const int pause : pauses) EXPECT_LE(pause, 300);
  EXPECT_NE(log.str().find("lumigrab-capture: 0 of 1 pictures arrived within 0.3 s\n"),
            std::string::npos)
      << log.str();
}

TEST(CaptureRunOnAVirtualCable, EndsWhenTheCableFileIsCutShort) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  const auto backend = VirtualCableBackend::Open(path, error);
  ASSERT_TRUE(backend) << error;
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  std::ostringstream log, saved;
  const CaptureCommand command = ParseCaptureCommand({"--virtual-cable", path, folder / "shot.bmp"});
  EXPECT_EQ(RunCapture(command.options, *backend, log, saved, [](int) {}), kCaptureFailed);
  EXPECT_EQ(log.str(), "Waiting to recieve...\nlumigrab-capture: the virtual cable " + path +
                           " was truncated\n");
}

TEST_F(CaptureRun, GivesUpWhenTheWaitIsOver) {
  EXPECT_EQ(Run({"--wait", "0.05", folder_ / "shot.bmp"}), kCaptureWaitedOut);
  EXPECT_EQ(LogLines().front(), "Waiting to recieve...");
  EXPECT_EQ(LogLines().back(), "lumigrab-capture: 0 of 1 pictures arrived within 0.05 s");
  EXPECT_TRUE(folder_.Names().empty());
}

// A name that cannot be written is refused before the calculator is looked
// at, so the picture it sends stays for a run that can save it.
TEST_F(CaptureRun, RefusesAnOutputThatCannotBeWrittenBeforeAnyPicture) {
  backend_.Device().Send(EncodeTransfer(AllGreys(), 1));
  const std::string path = folder_ / "gone/shot{}.bmp";
  EXPECT_EQ(Run({"--count", "2", path}), kCaptureFailed);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"lumigrab-capture: cannot create file " +
                                                 (folder_ / "gone/shot1.bmp") +
                                                 ": No such file or directory"});
  EXPECT_EQ(saved_.str(), "");
  EXPECT_EQ(backend_.Accesses(), 0u);
}

// A picture that cannot be saved for a reason only the write finds (here
// the folder goes away while the capture waits) still stops the run.
TEST_F(CaptureRun, StopsWhenAPictureCannotBeSaved) {
  std::filesystem::create_directory(folder_ / "going");
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 1);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend_.Device().Send(transfers);
  const CaptureCommand command = ParseCaptureCommand({"--count", "2", folder_ / "going/shot{}.bmp"});
  ASSERT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
  // The folder goes once the first picture is saved, before the second arrives.
  struct RemovingStream : std::stringbuf {
    explicit RemovingStream(std::string folder) : folder_(std::move(folder)) {}
    int sync() override {
      std::filesystem::remove_all(folder_);
      return 0;
    }
    std::string folder_;
  } removing(folder_ / "going");
  std::ostream saved(&removing);
  EXPECT_EQ(RunCapture(command.options, backend_, log_, saved, [](int) {}), kCaptureFailed);
  EXPECT_NE(log_.str().find("lumigrab-capture: cannot create file " + (folder_ / "going/shot2.bmp") +
                            ": No such file or directory\n"),
            std::string::npos)
      << log_.str();
  EXPECT_EQ(removing.str(), (folder_ / "going/shot1.bmp") + "\n");
}

// --request-screen: the calculator model answers with its screen, reduced to
// one layer; the options are set directly, as the command line would.
class ScreenCaptureRun : public CaptureRun {
 protected:
  int Request(const std::string& output, std::optional<double> waitSeconds = std::nullopt) {
    return Request(backend_, output, waitSeconds);
  }
  int Request(ModelPortBackend& backend, const std::string& output,
              std::optional<double> waitSeconds) {
    CaptureOptions options;
    options.output = output;
    options.waitSeconds = waitSeconds;
    options.requestScreen = true;
    return RunCapture(options, backend, log_, saved_, [](int) {});
  }
};

TEST_F(ScreenCaptureRun, SavesTheScreenInTheFormatTheNameAsksFor) {
  backend_.Responder().SetScreen(AllGreys());
  backend_.Responder().FailChecksumOnce();  // asked for again, unseen by the user
  EXPECT_EQ(Request(folder_ / "screen{}.bmp"), kCaptureDone) << log_.str();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Requesting the screen...",
                                                  "Requesting the screen...Done"}));
  EXPECT_EQ(saved_.str(), (folder_ / "screen1.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen1.bmp")), NearestGreys(AllGreys(), 1));

  EXPECT_EQ(Request(folder_ / "screen.png"), kCaptureDone) << log_.str();
  const std::vector<uint8_t> png = ReadBytes(folder_ / "screen.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(backend_.Responder().ScreensAcknowledged(), 2);
}

TEST_F(ScreenCaptureRun, SaysWhyAndWritesNothingWhenItFails) {
  struct Case {
    const char* what;
    std::function<void(ModelPortBackend&)> setUp;
    std::string output;
    std::string why;  // the last line on the log
  };
  const Case cases[] = {
      {"a calculator that does not listen",
       [](ModelPortBackend& model) { model.Device().SetAnswerFaults({{.bit = 0, .silent = true}}); },
       "screen.bmp", "lumigrab-capture: the calculator did not take the screen request"},
      {"a calculator that stops answering half-way through the request",
       [](ModelPortBackend& model) { model.Device().SetAnswerFaults({{.bit = 20, .silent = true}}); },
       "screen.bmp", "lumigrab-capture: the calculator did not take the screen request"},
      {"a file that cannot be written", [](ModelPortBackend&) {}, "gone/screen.bmp",
       "lumigrab-capture: cannot create file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelPortBackend calculator;
    log_.str("");
    saved_.str("");
    c.setUp(calculator);
    // No --wait: each case fails the same way however slowly the machine
    // runs, with no clock to race.
    EXPECT_EQ(Request(calculator, folder_ / c.output, std::nullopt), kCaptureFailed);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back().rfind(c.why, 0), 0u) << LogLines().back();
    EXPECT_EQ(saved_.str(), "");
    EXPECT_TRUE(folder_.Names().empty());
  }
}

// --wait running out in the middle of the exchange is a wait passed, not a
// failure: every access here takes a millisecond, so the screen cannot
// arrive within the wait, however fast the machine.
TEST(ScreenCaptureRunOnASlowPort, ExitsAsWaitedOutWhenTheWaitRunsOut) {
  TempFolder folder;
  SlowBackend backend;
  backend.Responder().SetScreen(AllGreys());
  std::ostringstream log, saved;
  CaptureOptions options;
  options.output = folder / "screen.bmp";
  options.waitSeconds = 0.05;
  options.requestScreen = true;
  EXPECT_EQ(RunCapture(options, backend, log, saved, [](int) {}), kCaptureWaitedOut) << log.str();
  EXPECT_EQ(saved.str(), "");
  EXPECT_TRUE(folder.Names().empty());
}

// A port that cannot be reached, as the window would report it.
class RefusingBackend : public ModelPortBackend {
 public:
  std::string Claim(uint16_t) override { return "no parallel port at 0x278"; }
};

TEST(CaptureRunOnAPort, ReportsAPortItCannotReach) {
  TempFolder folder;
  RefusingBackend backend;
  std::ostringstream log, saved;
  const CaptureCommand command = ParseCaptureCommand({"--port", "lpt2", folder / "shot.bmp"});
  EXPECT_EQ(RunCapture(command.options, backend, log, saved, [](int) {}), kCaptureFailed);
  EXPECT_EQ(log.str(), "No access to LPT2: no parallel port at 0x278\n");
}

// The program as a user runs it.
class CaptureProgram : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE_TOOL);
    return RunTool(args, folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Out() const { return ReadText(folder_ / "out.txt"); }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }

  TempFolder folder_;
};

TEST_F(CaptureProgram, CapturesFromTheDemoCalculator) {
  ASSERT_EQ(Run({"--demo", "--wait", "120", folder_ / "demo.bmp"}), kCaptureDone) << Err();
  EXPECT_EQ(Err(), "Waiting to recieve...\nRecieving a 1 layer picture...\n"
                   "Recieving a 1 layer picture...Done\nWaiting to recieve...\n");
  EXPECT_EQ(Out(), (folder_ / "demo.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "demo.bmp")), NearestGreys(SampleScreens()[0].picture, 1));
}

// "-" gives a pipe exactly the bytes a file of that format would hold.
TEST_F(CaptureProgram, WritesToStandardOutputWhatAFileWouldHold) {
  struct Case {
    std::string file;
    std::vector<std::string> toStandardOutput;
  };
  const std::vector<Case> cases = {
      {"demo.bmp", {"-"}},
      {"demo.png", {"--format", "png", "-"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run({"--demo", "--wait", "120", folder_ / c.file}), kCaptureDone) << Err();
    std::vector<std::string> words = {"--demo", "--wait", "120"};
    words.insert(words.end(), c.toStandardOutput.begin(), c.toStandardOutput.end());
    ASSERT_EQ(Run(words), kCaptureDone) << Err();
    EXPECT_EQ(ReadBytes(folder_ / "out.txt"), ReadBytes(folder_ / c.file)) << c.file;
    EXPECT_EQ(Err(), "Waiting to recieve...\nRecieving a 1 layer picture...\n"
                     "Recieving a 1 layer picture...Done\nWaiting to recieve...\n");
  }
}

TEST_F(CaptureProgram, RequestsTheScreenOfTheDemoCalculator) {
  const Picture screen = NearestGreys(SampleScreens()[0].picture, 1);
  ASSERT_EQ(Run({"--request-screen", "--demo", folder_ / "screen.bmp"}), kCaptureDone) << Err();
  EXPECT_EQ(Err(), "Requesting the screen...\nRequesting the screen...Done\n");
  EXPECT_EQ(Out(), (folder_ / "screen.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen.bmp")), screen);

  ASSERT_EQ(Run({"--request-screen", "--demo", "-"}), kCaptureDone) << Err();
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "out.txt")), screen);
}

TEST_F(CaptureProgram, ARequestNobodyAnswersWritesNothing) {
  // Nobody takes the request within the second allowed: the wait ran out.
  ASSERT_EQ(Run({"--request-screen", "--virtual-cable", folder_ / "cable", "--wait", "1",
                 folder_ / "screen.bmp"}),
            kCaptureWaitedOut);
  EXPECT_EQ(Err(), "Requesting the screen...\nError recieving picture\n"
                   "lumigrab-capture: the calculator did not take the screen request\n");
  EXPECT_EQ(Out(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "screen.bmp"));
}

TEST_F(CaptureProgram, ExplainsBadArgumentsAndUnusableFiles) {
  EXPECT_EQ(Run({"--help"}), kCaptureDone);
  EXPECT_EQ(Out().rfind("Usage: lumigrab-capture", 0), 0u);
  EXPECT_NE(Out().find("PNG"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), kCaptureDone);
  EXPECT_EQ(Out(), "lumigrab-capture 1.0.0.0\n");

  EXPECT_EQ(Run({"--count", "2", "-"}), kCaptureBadArguments);
  EXPECT_EQ(Err(), "lumigrab-capture: with --count above 1, OUTPUT cannot be - (standard output "
                   "takes one picture)\nTry 'lumigrab-capture --help' for more.\n");
  EXPECT_EQ(Out(), "");

  EXPECT_EQ(Run({"--count", "2", folder_ / "shot.bmp"}), kCaptureBadArguments);
  EXPECT_EQ(Err(), "lumigrab-capture: with --count above 1, OUTPUT must contain {} for the "
                   "picture's number\nTry 'lumigrab-capture --help' for more.\n");

  WriteText(folder_ / "cable", "not a cable");
  EXPECT_EQ(Run({"--virtual-cable", folder_ / "cable", folder_ / "shot.bmp"}), kCaptureFailed);
  EXPECT_EQ(Err(), "lumigrab-capture: " + (folder_ / "cable") + " is not a virtual cable file\n");
  EXPECT_EQ(ReadText(folder_ / "cable"), "not a cable");
}

}  // namespace
