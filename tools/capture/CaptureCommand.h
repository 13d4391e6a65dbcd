// The command line of lumigrab-capture, which receives pictures without a
// window and saves each as a BMP or PNG file, writes it to standard output,
// or records them all as an animated GIF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/OpenLink.h"
#include "image/FileFormat.h"
#include "tools/common/ToolArguments.h"

namespace lumigrab {

// --count for a recording given none: it goes on until stopped.
inline constexpr int kUntilStopped = 0;

struct CaptureOptions {
  int portIndex = 0;  // 0 LPT1, 1 LPT2, as in the window's port list
  // --port was given: that port and no other. Without it and without a link
  // option, a calculator or cable on USB stands in for an LPT1 that cannot
  // be opened.
  bool portGiven = false;
  BackendChoice backend;
  int count = 1;  // with --record: kUntilStopped unless given
  std::optional<PictureFormat> format;  // nothing: by OUTPUT's suffix (BMP for standard output)
  std::optional<double> waitSeconds;  // nothing: wait for as long as it takes
  std::string output;                 // may hold "{}" for the picture's number
  bool requestScreen = false;  // ask the calculator for its screen instead of waiting for a transfer
  std::string record;  // not empty: the GIF every picture becomes a frame of, instead of OUTPUT
  std::optional<double> intervalSeconds;  // recording requests: from one to the next (nothing: at once)
  int scale = 1;  // each pixel written as a scale x scale square (1 to 8)
  // With --request-screen: keep the whole 240 x 128 buffer of a calculator
  // whose display shows less of it (a TI-89). The model asked for is
  // backend.model.
  bool full = false;
};

// The largest --scale: a screen of 1920 x 1024 pixels.
inline constexpr int kMaxScale = 8;

// OUTPUT that means standard output instead of a file.
inline constexpr std::string_view kStandardOutput = "-";

using CaptureCommand = ToolCommand<CaptureOptions>;

// Exit statuses.
inline constexpr int kCaptureDone = 0;
inline constexpr int kCaptureFailed = 1;  // the port, a file or standard output failed
inline constexpr int kCaptureBadArguments = 2;
inline constexpr int kCaptureWaitedOut = 3;

std::string CaptureUsage();

// words: the arguments after the program's name (see ArgumentWords).
CaptureCommand ParseCaptureCommand(const std::vector<std::string>& words);

// The file name for picture number (from 1): pattern with each "{}" replaced.
std::string OutputPath(const std::string& pattern, int number);

}  // namespace lumigrab
