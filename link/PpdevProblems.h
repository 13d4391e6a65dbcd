// Why a ppdev port could not be had, in words a user can act on. Each text
// reads on after "No access to LPT1: ".
#pragma once

#include <string>

// The node's permissions as the user would check them.
struct NodeAccess {
  std::string mode;   // as ls shows it, "crw-rw----"
  std::string owner;  // user name, or number when it has none
  std::string group;
  bool inGroup = false;  // whether this process is a member of that group
};

// Looks up the node's permissions and the process's groups.
NodeAccess ReadNodeAccess(const std::string& node);

// Opening the node failed with error (an errno value).
std::string OpenProblem(const std::string& node, int error);
std::string PermissionProblem(const std::string& node, const NodeAccess& access);

// Claiming the port failed with error.
std::string ClaimProblem(const std::string& node, int error);

// Another driver has the port claimed; activeDevice is its name.
std::string BusyProblem(const std::string& node, const std::string& activeDevice);
