// The command line of lumigrab-capture, which receives pictures without a
// window and saves each as a BMP or PNG file, or writes it to standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/OpenPortBackend.h"
#include "image/FileFormat.h"
#include "tools/common/ToolArguments.h"

struct CaptureOptions {
  int portIndex = 0;  // 0 LPT1, 1 LPT2, as in the window's port list
  BackendChoice backend;
  int count = 1;
  std::optional<PictureFormat> format;  // nothing: by OUTPUT's suffix (BMP for standard output)
  std::optional<double> waitSeconds;  // nothing: wait for as long as it takes
  std::string output;                 // may hold "{}" for the picture's number
  bool requestScreen = false;  // ask the calculator for its screen instead of waiting for a transfer
};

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
