// lumigrab-capture's run as the tests make it: on the handshake link over the
// test's registers (a calculator model, a virtual cable's PC end).
#pragma once

#include <functional>
#include <ostream>

#include "link/HandshakeLink.h"
#include "tools/capture/Capture.h"

namespace lumigrab {

inline int RunCaptureOn(const CaptureOptions& options, Registers& registers, std::ostream& log,
                        std::ostream& saved, const HeadlessView::PauseFunction& pause,
                        const std::function<bool()>& stopped = [] { return false; }) {
  PortEntries entries(std::make_unique<HandshakeLink>(registers));
  return RunCapture(options, entries, log, saved, pause, stopped);
}

}  // namespace lumigrab
