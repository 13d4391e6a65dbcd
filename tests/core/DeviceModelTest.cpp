#include <gtest/gtest.h>

#include "device/DemoCalculator.h"
#include "device/LayerEncoding.h"
#include "device/ModelPortBackend.h"
#include "picture/LayerRendering.h"
#include "picture/ReceptionCycle.h"
#include "tests/core/Fakes.h"

namespace {

TEST(LayerEncoding, EachGreyGoesToTheNearestTheLayerCountCanShow) {
  struct Case {
    int layers;
    uint32_t in, out;
  };
  const Case cases[] = {
      {1, 0xFFFFFF, kWhite},   {1, 0x808080, kWhite},   {1, 0x7F7F7F, 0x000000},
      {2, 0x808080, 0xAAAAAA}, {2, 0x7F7F7F, 0x555555}, {2, 0x202020, 0x000000},
      {3, 0x939393, 0x939393}, {3, 0x303030, 0x272727}, {3, 0x121212, 0x000000},
      {3, 0xE8E8E8, 0xDBDBDB}, {3, 0xF0F0F0, kWhite},   {3, 0xFF0000, 0x4B4B4B},
  };
  for (const Case& c : cases) {
    Picture picture;
    picture.At(5, 7) = c.in;
    EXPECT_EQ(NearestGreys(picture, c.layers).At(5, 7), c.out)
        << std::hex << c.in << " with " << std::dec << c.layers << " layers";
  }
}

TEST(LayerEncoding, RenderingUndoesEncodingForEveryGrey) {
  for (int layers = 1; layers <= kMaxLayers; ++layers) {
    Picture picture;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t grey = kGreys[layers][x % (1 << layers)];
      for (int y = 0; y < kPictureHeight; ++y) picture.At(x, y) = grey == kNotPainted ? kWhite : grey;
    }
    const std::vector<uint8_t> bytes = EncodeLayers(picture, layers);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(layers * kLayerBytes));
    auto buffer = std::make_unique<LayerBuffer>();
    std::copy(bytes.begin(), bytes.end(), buffer->begin());
    Picture rendered;
    RenderLayers([&](int x, int y, uint32_t colour) { rendered.At(x, y) = colour; }, layers, *buffer);
    EXPECT_EQ(rendered, picture) << layers << " layers";
  }
}

TEST(Ti92Link, GivesUpAndReleasesTheLinesWhenThePcStopsAnswering) {
  Ti92Link device({.transitionTimeout = 100});
  device.Send({0x01});
  EXPECT_EQ(device.Step(true, true), kHoldB);
  int steps = 0;
  while (device.Busy() && steps < 1000) {
    device.Step(true, false);  // nobody ever answers on line A
    ++steps;
  }
  EXPECT_FALSE(device.Busy());
  EXPECT_EQ(device.Held(), 0);
  EXPECT_EQ(device.TimeOuts(), 1);
  EXPECT_EQ(device.BytesSent(), 0u);
}

TEST(Ti92Link, WaitsForTheAnswerToBeReleasedBeforeTheNextBit) {
  Ti92Link device;
  device.Send({0x02});                     // bits 0, 1, ...
  EXPECT_EQ(device.Step(true, true), kHoldA);  // a 0: line A low
  EXPECT_EQ(device.Step(true, false), 0);      // answer on B seen: release A
  EXPECT_EQ(device.Step(true, false), 0);      // answer still held: wait
  EXPECT_EQ(device.Step(true, true), 0);       // answer released: next bit
  EXPECT_EQ(device.Step(true, true), kHoldB);  // a 1: line B low
}

class DemoCalculatorTest : public PortStateTest {};

TEST_F(DemoCalculatorTest, SendsItsPicturesInTurn) {
  std::vector<DemoPicture> pictures(2);
  pictures[0].picture.At(0, 0) = 0x000000;
  pictures[1].picture.At(1, 1) = 0x555555;
  pictures[1].layerCount = 2;
  DemoCalculator demo(pictures, {.accessTime = {}, .firstDelay = {}, .interval = {},
                                 .responseDelay = 2});
  UsePortBackend(&demo);
  SelectPort(1);
  for (int round = 0; round < 4; ++round) {
    RecordingView view;
    ReceptionCycle(view);
    const DemoPicture& expected = pictures[round % 2];
    EXPECT_EQ(view.picture, expected.picture) << "round " << round;
    EXPECT_EQ(view.events.at(4), "status: " + ReceivingText(expected.layerCount) + "Done");
  }
}

}  // namespace
