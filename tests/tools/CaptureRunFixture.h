// The capture loop run on the calculator model with the pauses left out, as
// the tests of lumigrab-capture's two ways of capturing use it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

// The capture loop on the calculator model, with the pauses left out.
class CaptureRun : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& words) {
    const CaptureCommand command = ParseCaptureCommand(words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
    return RunCaptureOn(command.options, backend_, log_, saved_,
                      [this](int milliseconds) { pauses_.push_back(milliseconds); });
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempFolder folder_;
  ModelRegisters backend_;
  std::ostringstream log_;
  std::ostringstream saved_;
  std::vector<int> pauses_;
};

// A port whose every access takes a millisecond: a byte time-out is 20 s.
class SlowBackend : public ModelRegisters {
 public:
  uint16_t Read(uint16_t address) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ModelRegisters::Read(address);
  }
};

// --request-screen: the calculator model answers with its screen, reduced to
// one layer; the options are set directly, as the command line would.
class ScreenCaptureRun : public CaptureRun {
 protected:
  int Request(const std::string& output, std::optional<double> waitSeconds = std::nullopt) {
    return Request(backend_, output, waitSeconds);
  }
  int Request(ModelRegisters& backend, const std::string& output,
              std::optional<double> waitSeconds) {
    CaptureOptions options;
    options.output = output;
    options.waitSeconds = waitSeconds;
    options.requestScreen = true;
    return RunCaptureOn(options, backend, log_, saved_, [](int) {});
  }
};

}  // namespace lumigrab
