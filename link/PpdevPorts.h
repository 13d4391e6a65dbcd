// Finding the kernel's ppdev device for a port pair without root: the kernel
// lists each parallel port under <proc>/sys/dev/parport/parportN with its
// base address, and /dev/parportN is the node a user in group lp may open.
// Both roots can be moved, so the search can be tried on a made-up tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct PpdevPaths {
  std::string procRoot = "/proc";
  std::string devRoot = "/dev";
};

struct PpdevPort {
  std::string name;     // "parport0"
  std::string procDir;  // its folder under <proc>/sys/dev/parport
  std::string node;     // its device node, "/dev/parport0"
};

// The first number of a base-addr file: decimal, as the kernel writes it, or
// hexadecimal with a 0x prefix.
std::optional<unsigned long> ParseBaseAddress(const std::string& text);

// The port whose base address is dataPort, the lowest-numbered if several
// claim it. Without one, nothing, and problem says why in words for the user.
std::optional<PpdevPort> FindPpdevPort(const PpdevPaths& paths, uint16_t dataPort,
                                       std::string& problem);

// The name of the device driver that has the port claimed right now ("none"
// when nobody has), from the port's devices/active file; empty if unknown.
std::string ActiveDevice(const PpdevPort& port);
