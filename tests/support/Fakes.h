// Test doubles for the core: a view that records what the reception cycle
// does, registers that record every access, and a link with nothing behind it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Picture.h"
#include "link/Link.h"
#include "link/Registers.h"
#include "transfer/PictureView.h"

namespace lumigrab {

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

// Forwards to other registers (or answers `status` itself when there are
// none) and records what reached them.
class RecordingRegisters : public Registers {
 public:
  explicit RecordingRegisters(Registers* inner = nullptr) : inner_(inner) {}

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
  Registers* inner_;
};

// Forwards every access to whichever registers `target` is now, so a test
// can put another calculator behind a link it has handed on.
class SwitchedRegisters : public Registers {
 public:
  explicit SwitchedRegisters(Registers* first) : target(first) {}
  std::string Claim(uint16_t dataPort) override { return target->Claim(dataPort); }
  uint16_t Read(uint16_t address) override { return target->Read(address); }
  void Write(uint16_t address, uint16_t value) override { target->Write(address, value); }

  Registers* target;
};

// A link with nothing behind it: it opens, nothing ever
// arrives and nothing can be sent.
class SilentLink : public Link {
 public:
  std::string Name() const override { return "Silent link"; }

 protected:
  std::string Connect() override { return {}; }
  int Receive(const ByteWait&, const CutOff&) override { return -1; }
  std::string Send(const std::vector<uint8_t>&, const CutOff&) override { return "nothing is plugged in"; }
};

}  // namespace lumigrab
