// lumigrab-capture --record on the calculator model (no threads, no
// waiting): transfers and requested screens become frames, enlarged when
// asked, a failed transfer is passed over, and the statuses at the end.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "image/LayerEncoding.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/CaptureRunFixture.h"
#include "tests/support/GifReadBack.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

// A recording run, with a stop request the test controls.
class RecordingRun : public CaptureRun {
 protected:
  // Takes the same way as a real command line: parse, then run, here on the fixture's backend with
  // the log in log_ and the output in saved_. A refused line is reported by EXPECT but does not
  // stop the run that follows. The stop callback reads stopped_ through this at each call, so a
  // test sets it before calling Record.
  int Record(const std::vector<std::string>& words) {
    const CaptureCommand command = ParseCaptureCommand(words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
    return RunCaptureOn(command.options, backend_, log_, saved_, [](int) {},
                      [this] { return stopped_; });
  }
  // An unreadable file fails the test but still returns, with an empty list, so callers assert the
  // number of screens before they index it.
  std::vector<Picture> Screens(const std::string& name) {
    const auto gif = ReadGif(folder_ / name);
    EXPECT_TRUE(gif) << name << " is no GIF giflib can read";
    return gif ? gif->Screens() : std::vector<Picture>{};
  }

  // While this is false, a run has to end by its --count, its --wait or a failure.
  bool stopped_ = false;
};

// The sizes are asserted before the pixels are compared. A failed ASSERT leaves only this helper;
// the calling test goes on.
void ExpectShows(const Picture& screen, const Picture& expected) {
  ASSERT_EQ(screen.Width(), expected.Width());
  ASSERT_EQ(screen.Height(), expected.Height());
  EXPECT_TRUE(screen == expected);
}

TEST_F(RecordingRun, EveryTransferBecomesAnEnlargedFrame) {
  // Both transfers are sent as one run of bytes, so the recording must find the end of the first
  // by itself. They carry the same picture encoded with 1 and with 3, which makes the frames
  // differ; equal screens can share one frame, as the request test below shows.
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 3);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend_.Calculator().Send(transfers);

  EXPECT_EQ(Record({"--count", "2", "--scale", "2", "--record", folder_ / "r.gif"}), kCaptureDone)
      << log_.str();
  EXPECT_EQ(saved_.str(), (folder_ / "r.gif") + "\n");
  const std::vector<Picture> screens = Screens("r.gif");
  ASSERT_EQ(screens.size(), 2u);
  ExpectShows(screens[0], Enlarged(NearestGreys(AllGreys(), 1), 2));
  ExpectShows(screens[1], Enlarged(NearestGreys(AllGreys(), 3), 2));
}

TEST_F(RecordingRun, AFailedTransferIsToldAndTheRecordingGoesOn) {
  std::vector<uint8_t> transfers = {'D', 'S', 4};  // rejected
  const std::vector<uint8_t> good = EncodeTransfer(AllGreys(), 2);
  transfers.insert(transfers.end(), good.begin(), good.end());
  // The three rejected bytes are 3 * 8 = 24 bits long, so the fault falls where the good transfer
  // begins.
  backend_.Calculator().Send(transfers, {BitFault{.bit = 3 * 8, .stallSteps = 20}});

  // The count of 1 is used up by the good transfer: a failed one does not count, or the recording
  // would end without a frame.
  EXPECT_EQ(Record({"--count", "1", "--record", folder_ / "r.gif"}), kCaptureDone) << log_.str();
  EXPECT_EQ(LogLines()[1], "Error recieving picture");
  const std::vector<Picture> screens = Screens("r.gif");
  ASSERT_EQ(screens.size(), 1u);
  ExpectShows(screens[0], Enlarged(NearestGreys(AllGreys(), 2), 1));
}

// Each request is a picture for --count; the same screen twice is one
// frame shown for longer.
TEST_F(RecordingRun, RequestsTheScreenAgainAndAgain) {
  backend_.Responder().SetScreen(AllGreys());
  EXPECT_EQ(Record({"--request-screen", "--count", "3", "--scale", "3", "--record",
                    folder_ / "r.gif"}),
            kCaptureDone)
      << log_.str();
  // Three answers are acknowledged although the file ends up with one frame: --count goes by
  // pictures received, not by frames written.
  EXPECT_EQ(backend_.Responder().ScreensAcknowledged(), 3);
  const std::vector<std::string> oneRequest = {
      "Requesting the screen...", "Requesting the screen...Done", "TI-92 answered"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), oneRequest.begin(), oneRequest.end());
  EXPECT_EQ(LogLines(), expected);
  // Auto looks for the calculator once; the requests after go straight to
  // the TI-92 that answered.
  const std::vector<uint8_t>& sent = backend_.Received();
  const std::vector<uint8_t> probe = {0x08, 0x6D, 0x00, 0x00};
  int probes = 0;
  // The search resumes one byte after each hit. The condition sees end() before ++at is reached,
  // so the iterator never steps past the end.
  for (auto at = sent.begin();
       (at = std::search(at, sent.end(), probe.begin(), probe.end())) != sent.end(); ++at)
    ++probes;
  // None where a TI-92 remembered from an earlier run is asked first.
  EXPECT_LE(probes, 1);
  const std::vector<Picture> screens = Screens("r.gif");
  ASSERT_EQ(screens.size(), 1u);
  ExpectShows(screens[0], Enlarged(NearestGreys(AllGreys(), 1), 3));
}

TEST_F(RecordingRun, EndsWithNothingRecorded) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool stopped;
    std::string why;
  };
  // No row gives a --count and nothing is sent beforehand, so only the wait or the stop request
  // can end these runs.
  const Case cases[] = {
      {"the wait over at once", {"--wait", "0"}, false,
       "lumigrab-capture: no picture arrived within 0 s"},
      {"stopped at once", {}, true, "lumigrab-capture: stopped before any picture arrived"},
      {"stopped at once, asking", {"--request-screen"}, true,
       "lumigrab-capture: stopped before any picture arrived"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one log. Without emptying it, the check for a log that is not empty could
    // pass on the lines of the row before.
    log_.str("");
    stopped_ = c.stopped;
    std::vector<std::string> words = c.words;
    // Appended here so that the rows need to hold only what differs between them.
    words.insert(words.end(), {"--record", folder_ / "r.gif"});
    EXPECT_EQ(Record(words), kCaptureWaitedOut);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), c.why);
  }
}

TEST_F(RecordingRun, RefusesAnUnwritableNameBeforeAnyPicture) {
  // A picture is ready before the run starts, so it is the file name that ends the run, not a lack
  // of pictures.
  backend_.Calculator().Send(EncodeTransfer(AllGreys(), 1));
  EXPECT_EQ(Record({"--record", folder_ / "gone/r.gif"}), kCaptureFailed);
  // The whole log is compared, so any line about a transfer would fail the test: the name is
  // refused before one is reported.
  EXPECT_EQ(log_.str(), "lumigrab-capture: cannot create file " + (folder_ / "gone/r.gif") +
                            ": No such file or directory\n");
  // The missing folder must not have been created on the way.
  EXPECT_TRUE(folder_.Names().empty());
}

}  // namespace

}  // namespace lumigrab
