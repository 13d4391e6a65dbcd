#include "link/parport/PpdevRegisters.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/parport/PpdevProblems.h"

namespace lumigrab {

namespace {

int OpenNode(const std::string& node) { return open(node.c_str(), O_RDWR | O_CLOEXEC); }

}  // namespace

PpdevRegisters::PpdevRegisters(PpdevPaths paths) : paths_(std::move(paths)) {}

PpdevRegisters::PpdevRegisters(PpdevPaths paths, std::string node)
    : paths_(std::move(paths)), fixedNode_(std::move(node)) {}

PpdevRegisters::~PpdevRegisters() { Release(); }

void PpdevRegisters::Release() {
  if (fd_ >= 0) {
    ioctl(fd_, PPRELEASE);
    close(fd_);
  }
  fd_ = -1;
  dataPort_ = 0;
  claimed_ = {};
}

std::string PpdevRegisters::Claim(uint16_t dataPort) {
  Release();
  directIoMayStandIn_ = false;
  std::string problem;
  const auto port = fixedNode_ ? PpdevPortAtNode(paths_, *fixedNode_)
                               : FindPpdevPort(paths_, dataPort, problem);
  if (!port) {
    // The kernel knows no port for the pair; its legacy registers may still answer.
    directIoMayStandIn_ = true;
    return problem;
  }
  problem = ClaimPort(*port);
  if (problem.empty()) {
    dataPort_ = dataPort;
    claimed_ = *port;
    return {};
  }
  const std::string holder = ActiveDevice(*port);
  const bool held = !holder.empty() && holder != "none";
  if (held) {
    const std::string busy = BusyProblem(port->node, holder);
    if (problem != busy) problem += "; " + busy;
  }
  directIoMayStandIn_ = !fixedNode_ && port->base == dataPort && !held;
  return problem;
}

std::string PpdevRegisters::Describe() const {
  if (fd_ < 0) return {};
  if (claimed_.base == 0) return claimed_.node;
  return claimed_.node + " at " + HexAddress(claimed_.base);
}

std::string PpdevRegisters::ClaimPort(const PpdevPort& port) {
  int fd = OpenNode(port.node);
  if (fd < 0) return OpenProblem(port.node, errno);

  // Exclusive first, so that no other driver takes the port in the middle of
  // a transfer. That fails whenever another driver is merely registered on
  // the port (lp usually is); the port can still be shared then.
  ioctl(fd, PPEXCL);
  if (ioctl(fd, PPCLAIM) != 0) {
    const int error = errno;
    close(fd);
    if (error == ENOTTY || error == EINVAL) return ClaimProblem(port.node, error);
    // A shared claim waits for as long as someone holds the port, so ask
    // first instead of hanging.
    const std::string active = ActiveDevice(port);
    if (!active.empty() && active != "none") return BusyProblem(port.node, active);
    // The exclusive wish sticks to an open file; a fresh one claims shared.
    fd = OpenNode(port.node);
    if (fd < 0) return OpenProblem(port.node, errno);
    if (ioctl(fd, PPCLAIM) != 0) {
      const int sharedError = errno;
      close(fd);
      return ClaimProblem(port.node, sharedError);
    }
  }

  int mode = IEEE1284_MODE_COMPAT;
  if (ioctl(fd, PPSETMODE, &mode) != 0) {
    const int error = errno;
    ioctl(fd, PPRELEASE);
    close(fd);
    return "cannot set " + port.node + " to compatibility mode: " + std::strerror(error);
  }
  fd_ = fd;
  return {};
}

uint16_t PpdevRegisters::Read(uint16_t address) {
  if (fd_ < 0) return 0xFFFF;
  unsigned char value = 0;
  if (address == dataPort_ + 1) {
    if (ioctl(fd_, PPRSTATUS, &value) == 0) return value;
  } else if (address == dataPort_) {
    if (ioctl(fd_, PPRDATA, &value) == 0) return value;
  }
  return 0xFFFF;
}

void PpdevRegisters::Write(uint16_t address, uint16_t value) {
  if (fd_ < 0 || address != dataPort_) return;
  unsigned char byte = value & 0xFF;
  ioctl(fd_, PPWDATA, &byte);
}

}  // namespace lumigrab
