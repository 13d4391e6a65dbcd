// Who may open a device node (a ppdev port, a serial port, a USB cable's
// node), and the advice a user can act on when they may not.
#pragma once

#include <string>

namespace lumigrab {

// The node's permissions as the user would check them.
struct NodeAccess {
  std::string mode;   // as ls shows it, "crw-rw----"
  std::string owner;  // user name, or number when it has none
  std::string group;
  bool inGroup = false;  // whether this process is a member of that group
};

// Looks up the node's permissions and the process's groups.
NodeAccess ReadNodeAccess(const std::string& node);

// "no permission to open NODE", with the node's permissions and what to do.
std::string PermissionProblem(const std::string& node, const NodeAccess& access);

}  // namespace lumigrab
