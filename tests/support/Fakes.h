// Test doubles for the core: a view that records what the reception cycle
// does, and a backend wrapper that records every register access.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Picture.h"
#include "link/Port.h"
#include "link/PortBackend.h"
#include "transfer/PictureView.h"

// Records each view operation as a short line ("status: ...", "clear",
// "show 240x128", "repaint", "pause 1500", "timer on", "timer off"); pixels
// and pictures shown go to `picture`.
class RecordingView : public PictureView {
 public:
  void SetStatusText(const std::string& text) override {
    status = text;
    events.push_back("status: " + text);
  }
  std::string StatusText() const override { return status; }
  void ClearPicture() override {
    picture = Picture();
    events.push_back("clear");
  }
  void ShowPicture(const Picture& shown) override {
    picture = shown;
    events.push_back("show " + std::to_string(shown.Width()) + "x" + std::to_string(shown.Height()));
  }
  void RepaintNow() override { events.push_back("repaint"); }
  void SetPixel(int x, int y, uint32_t colour) override {
    picture.At(x, y) = colour;
    ++pixelsSet;
  }
  void Pause(int milliseconds) override { events.push_back("pause " + std::to_string(milliseconds)); }
  void TimerOn() override { events.push_back("timer on"); }
  void TimerOff() override { events.push_back("timer off"); }

  std::string status;
  std::vector<std::string> events;
  Picture picture;
  int pixelsSet = 0;
};

// Forwards to another backend (or answers `status` itself when there is
// none) and records what reached it.
class RecordingBackend : public PortBackend {
 public:
  explicit RecordingBackend(PortBackend* inner = nullptr) : inner_(inner) {}

  std::string Claim(uint16_t dataPort) override {
    claims.push_back(dataPort);
    return claimProblem;
  }
  uint16_t Read(uint16_t address) override {
    reads.push_back(address);
    const uint16_t value = inner_ ? inner_->Read(address) : status;
    readValues.push_back(value);
    return value;
  }
  void Write(uint16_t address, uint16_t value) override {
    writes.push_back({address, value});
    if (inner_) inner_->Write(address, value);
  }

  // Values written to the data register, in order.
  std::vector<uint16_t> DataWrites() const {
    std::vector<uint16_t> values;
    for (const auto& write : writes) values.push_back(write.value);
    return values;
  }

  struct Access {
    uint16_t address;
    uint16_t value;
  };
  std::string claimProblem;
  uint16_t status = 0xFFFF;
  std::vector<uint16_t> claims;
  std::vector<uint16_t> reads;
  std::vector<uint16_t> readValues;
  std::vector<Access> writes;

 private:
  PortBackend* inner_;
};

// Starts every test with no pair chosen and no backend, and leaves it so.
class PortStateTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    UsePortBackend(nullptr);
    StatusPort = 0;
    DataPort = 0;
  }
};
