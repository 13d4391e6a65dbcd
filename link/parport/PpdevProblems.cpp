/*
 * Turns an errno value, or the name of the driver holding a port, into a sentence for the user,
 * with a remedy where the cause suggests one.
 */
#include "link/parport/PpdevProblems.h"

#include <cerrno>
#include <cstring>

namespace lumigrab {

std::string OpenProblem(const std::string& node, int error) {
  switch (error) {
    case ENOENT:
      return node + " does not exist (is the ppdev module loaded? modprobe ppdev)";
    case EACCES:
    case EPERM:
      return PermissionProblem(node, ReadNodeAccess(node));
    case ENXIO:
    case ENODEV:
      return "no parallel port behind " + node + " (" + std::strerror(error) + ")";
    default:
      return "cannot open " + node + ": " + std::strerror(error);
  }
}

std::string ClaimProblem(const std::string& node, int error) {
  if (error == ENOTTY || error == EINVAL) return node + " is not a ppdev parallel port device";
  return "cannot claim the port through " + node + ": " + std::strerror(error);
}

// PpdevRegisters::Claim compares this text with the problem it already has, so equal arguments
// must give equal text.
std::string BusyProblem(const std::string& node, const std::string& activeDevice) {
  // rfind from position 0 is a prefix test: "lp0" would match here too, and "ppdev0" the next one.
  if (activeDevice.rfind("lp", 0) == 0)
    return "the printer driver lp holds the port; unload it with rmmod lp";
  if (activeDevice.rfind("ppdev", 0) == 0)
    return "another program has claimed " + node + "; close it to free the port";
  return "the port is in use by the kernel driver " + activeDevice +
         "; unload its module to free the port";
}

}  // namespace lumigrab
