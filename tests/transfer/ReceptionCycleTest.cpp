/*
 * Runs reception cycles over the bit handshake against a model calculator and checks what the
 * window is told. A test queues bytes with Send, calls ReceptionCycle, then compares the recorded
 * events, status and pixels. The fixture is new for each test, but within a test the model and the
 * link carry over from one cycle to the next, so several tests also show that a cycle leaves the
 * link ready for the following one.
 */
#include <gtest/gtest.h>

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

using Events = std::vector<std::string>;

class ReceptionCycleTest : public ::testing::Test {
 protected:
  void SetUp() override { link.SelectPort(0); }

  // Header bytes followed by `layerBytes` bytes of layer data.
  static std::vector<uint8_t> Transfer(std::vector<uint8_t> header, size_t layerBytes,
                                       uint8_t fill = 0xFF) {
    // The resize appends to the header, so `fill` reaches just the new bytes. The default 0xFF
    // sets every bit, which gives black pixels.
    header.resize(header.size() + layerBytes, fill);
    return header;
  }

  // The link keeps talking to the model, so the model has to be declared, and thus constructed,
  // before it.
  ModelRegisters model;
  HandshakeLink link{model};
  RecordingView view;
};

// A refused header causes no "clear", so the last picture stays on show; the timer is started
// again as the last step, or no further cycle would run.
const Events kRejected = {"timer off", "status: Error recieving picture", "repaint", "pause 1500",
                          "status: Waiting to recieve...", "timer on"};

TEST_F(ReceptionCycleTest, OneLayerPictureShowsEachStageInOrder) {
  model.Calculator().Send(Transfer({68, 83, 1}, kLayerBytes));
  ReceptionCycle(view, link);
  EXPECT_EQ(view.events, (Events{"timer off", "status: Recieving a 1 layer picture...", "clear",
                                 "repaint", "status: Recieving a 1 layer picture...Done",
                                 "repaint", "pause 1500", "status: Waiting to recieve...",
                                 "timer on"}));
  Picture black;
  black.Fill(0x000000);
  EXPECT_EQ(view.picture, black);
}

TEST_F(ReceptionCycleTest, HeaderAcceptance) {
  struct Case {
    std::vector<uint8_t> header;
    int layers;  // 0: rejected
  };
  // The table pins an uneven rule: one layer needs both 68 and 83 in front, as 0,0,1 and 68,0,1
  // and 0,83,1 show, while two or three layers pass whatever the first two bytes are. A third byte
  // of 0 or 4 is refused even after 68,83.
  const Case cases[] = {
      {{68, 83, 1}, 1}, {{0, 0, 2}, 2},  {{1, 2, 3}, 3},  {{68, 83, 2}, 2},
      {{68, 83, 4}, 0}, {{68, 83, 0}, 0}, {{0, 0, 1}, 0}, {{68, 0, 1}, 0}, {{0, 83, 1}, 0},
  };
  for (const Case& c : cases) {
    RecordingView fresh;
    fresh.picture.Fill(0x123456);  // a rejected header must leave the picture alone
    model.Calculator().Send(Transfer(c.header, c.layers * kLayerBytes));
    ReceptionCycle(fresh, link);
    const std::string header = std::to_string(c.header[0]) + "," + std::to_string(c.header[1]) +
                               "," + std::to_string(c.header[2]);
    if (c.layers == 0) {
      EXPECT_EQ(fresh.events, kRejected) << header;
      EXPECT_EQ(fresh.picture.At(0, 0), 0x123456u) << header;
    } else {
      EXPECT_EQ(fresh.events.at(1), "status: " + ReceivingText(c.layers)) << header;
      EXPECT_EQ(fresh.status, kWaitingText) << header;
      // 240 * 128 = 30720 pixel writes, the number needed to paint each pixel once.
      EXPECT_EQ(fresh.pixelsSet, kPictureWidth * kPictureHeight) << header;
    }
    model.Calculator().Abort();  // a rejected transfer leaves its layers unread
  }
}

TEST_F(ReceptionCycleTest, SecondByteTimingOutStillAcceptsThreeLayers) {
  // A long silence before the second byte: the PC gives up on it and takes
  // the calculator's next byte, 3, as the third.
  model.Calculator().Send(Transfer({68, 3}, 3 * kLayerBytes), {{.bit = 8, .stallSteps = 25000}});
  ReceptionCycle(view, link);
  EXPECT_EQ(view.events.at(1), "status: Recieving a 3 layer picture...");
  // Event 4 follows timer off, the receiving status, clear and repaint, so reaching "Done" there
  // means all three layers came in after the skipped byte.
  EXPECT_EQ(view.events.at(4), "status: Recieving a 3 layer picture...Done");
}

TEST_F(ReceptionCycleTest, ThirdByteTimingOutIsRejected) {
  model.Calculator().Send({68, 83});
  ReceptionCycle(view, link);
  EXPECT_EQ(view.events, kRejected);
}

TEST_F(ReceptionCycleTest, TimeOutInsideTheLayersLeavesThePictureWhite) {
  // 5000 bytes are the whole first layer, 3840, and 1160 of the second. Even the complete layer
  // must not be drawn, since a picture is painted once all its layers are in.
  model.Calculator().Send(Transfer({0, 0, 2}, 5000));
  view.picture.Fill(0x000000);
  ReceptionCycle(view, link);
  EXPECT_EQ(view.events, (Events{"timer off", "status: Recieving a 2 layer picture...", "clear",
                                 "repaint", "status: Error recieving picture", "repaint",
                                 "pause 1500", "status: Waiting to recieve...", "timer on"}));
  EXPECT_EQ(view.pixelsSet, 0);
  EXPECT_EQ(view.picture, Picture{});
  // 3 header bytes and 5000 of data: the PC took everything offered before it gave up.
  EXPECT_EQ(model.Calculator().BytesSent(), 5003u);
}

TEST_F(ReceptionCycleTest, IdleLineChangesNothingTickAfterTick) {
  for (int tick = 0; tick < 3; ++tick) ReceptionCycle(view, link);
  EXPECT_EQ(view.events, (Events{"timer off", "timer on", "timer off", "timer on", "timer off",
                                 "timer on"}));
  EXPECT_EQ(view.status, "");
}

TEST_F(ReceptionCycleTest, NextCycleAfterAnErrorReceivesTheNextPicture) {
  // 9 is no layer count, so this cycle fails. No layer bytes were queued behind it, and the next
  // cycle can begin cleanly at a header.
  model.Calculator().Send({68, 83, 9});
  ReceptionCycle(view, link);
  ASSERT_EQ(view.events, kRejected);

  const DemoPicture sample = SampleScreens().at(2);
  model.Calculator().Send(EncodeTransfer(sample.picture, sample.layerCount));
  ReceptionCycle(view, link);
  EXPECT_EQ(view.picture, NearestGreys(sample.picture, sample.layerCount));
}

TEST_F(ReceptionCycleTest, SampleScreensArriveExactlyAsTheirGreys) {
  // All samples pass through one link and one view, so each picture must also wipe out the one
  // before it.
  for (const DemoPicture& sample : SampleScreens()) {
    model.Calculator().Send(EncodeTransfer(sample.picture, sample.layerCount));
    ReceptionCycle(view, link);
    EXPECT_EQ(view.picture, NearestGreys(sample.picture, sample.layerCount))
        << sample.layerCount << " layers";
  }
}

}  // namespace

}  // namespace lumigrab
