// virtual-ti92: a calculator at the far end of a virtual cable.
#include <csignal>
#include <iostream>
#include <string>

#include "device/SampleScreens.h"
#include "link/VirtualCable.h"
#include "tools/ScreenImage.h"
#include "tools/ToolArguments.h"
#include "tools/VirtualTi92.h"
#include "tools/VirtualTi92Command.h"

namespace {

// At namespace scope because a signal handler is given nothing but the signal's number.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int) { stopRequested.store(true); }

void Complain(const std::string& problem) { std::cerr << "virtual-ti92: " << problem << "\n"; }

}  // namespace

int main(int argc, char** argv) {
  const VirtualTi92Command command = ParseVirtualTi92Command(ArgumentWords(argc, argv));
  if (const auto status =
          AnswerWithoutRunning(command, "virtual-ti92", VirtualTi92Usage(), kDeviceBadArguments))
    return *status;
  const VirtualTi92Options& options = command.options;

  // Layers count from 1 and the samples from 0, so 3 layers take sample 2; the index needs layers
  // to be at least 1.
  Picture screen = SampleScreens()[options.layers - 1].picture;
  std::string error;
  if (!options.image.empty()) {
    const auto image = LoadScreenImage(options.image, error);
    if (!image) {
      Complain(error);
      return kDeviceFailed;
    }
    screen = *image;
  }
  // Opened after the image is read, so an image that does not load leaves the cable untouched.
  const auto cable = VirtualCable::Open(options.cable, error);
  if (!cable) {
    Complain(error);
    return kDeviceFailed;
  }

  // Stopped by the user, it still lets go of both lines before it ends.
  struct sigaction action {};
  // The empty braces leave sa_flags at zero, so SA_RESTART is off and a blocking system call may
  // return early when the signal comes.
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return RunVirtualTi92(options, screen, *cable, std::cout, stopRequested);
}
