// Finding the kernel's ppdev device for a port pair without root: the kernel
// lists each parallel port under <proc>/sys/dev/parport/parportN with its
// base address, and /dev/parportN is the node a user in group lp may open.
// Both roots can be moved, so the search can be tried on a made-up tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumigrab {

struct PpdevPaths {
  std::string procRoot = "/proc";
  std::string devRoot = "/dev";
};

struct PpdevPort {
  std::string name;        // "parport0"
  std::string procDir;     // its folder under <proc>/sys/dev/parport
  std::string node;        // its device node, "/dev/parport0"
  unsigned long base = 0;  // its base address; 0 when the kernel does not say
};

// The first number of a base-addr file: decimal, as the kernel writes it, or
// hexadecimal with a 0x prefix.
std::optional<unsigned long> ParseBaseAddress(const std::string& text);

// The port for the pair whose data register is dataPort: the port whose base
// address is dataPort (the lowest-numbered if several claim it). When the
// kernel lists none there, LPT1 (0x378) takes the first of the ports at
// neither legacy address and LPT2 (0x278) the second, in the kernel's order,
// so that a card at an address of the PCI bus's choosing is found as it is.
// Without one, nothing, and problem says why in words for the user.
std::optional<PpdevPort> FindPpdevPort(const PpdevPaths& paths, uint16_t dataPort,
                                       std::string& problem);

// The port behind a device node the user named ("/dev/parport1"), with what
// the kernel lists for it; base 0 when it lists nothing under that name.
PpdevPort PpdevPortAtNode(const PpdevPaths& paths, const std::string& node);

// "0xD010", as port addresses are written for the user.
std::string HexAddress(unsigned long value);

// The name of the device driver that has the port claimed right now ("none"
// when nobody has), from the port's devices/active file; empty if unknown.
std::string ActiveDevice(const PpdevPort& port);

}  // namespace lumigrab
