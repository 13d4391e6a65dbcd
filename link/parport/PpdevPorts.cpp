/*
 * Maps a data register address to a parallel port by reading the kernel's listing under the proc
 * root. FindPpdevPort gathers the ports with a readable base address, sorts them by number and
 * picks one; PpdevPortAtNode starts from a node instead and looks up its listing. Nothing is
 * cached: each call reads the files afresh, and a file that cannot be read counts as an empty
 * line.
 */
#include "link/parport/PpdevPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "protocol/Lines.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPortPrefix = "parport";

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The N of a "parportN" folder; nothing for any other folder (the kernel
// keeps a "default" folder beside the ports).
std::optional<unsigned long> PortNumber(const std::string& name) {
  const std::string prefix = kPortPrefix;
  // Something must follow the prefix: a bare "parport" is no port, while "parport10" gives 10.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return std::strtoul(digits.c_str(), nullptr, 10);
}

fs::path PortsRoot(const PpdevPaths& paths) { return fs::path(paths.procRoot) / "sys/dev/parport"; }

std::optional<unsigned long> ReadBase(const fs::path& portDir) {
  return ParseBaseAddress(FirstLine(portDir / "base-addr"));
}

}  // namespace

std::string HexAddress(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

std::optional<unsigned long> ParseBaseAddress(const std::string& text) {
  // Only the first word counts: "888 1912" gives 888, which is 0x378.
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) return {};
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const char* digits = word.c_str() + (hex ? 2 : 0);
  // strtoul accepts a sign and would turn "-1" into a huge address instead of failing.
  if (*digits == '-' || *digits == '+') return {};
  char* end = nullptr;
  // strtoul reports overflow through errno but never clears it, so an old error would spoil a good
  // number.
  errno = 0;
  const unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
  if (end == digits || *end != '\0' || errno != 0) return {};
  return value;
}

std::optional<PpdevPort> FindPpdevPort(const PpdevPaths& paths, uint16_t dataPort,
                                       std::string& problem) {
  problem.clear();
  const fs::path root = PortsRoot(paths);
  // A missing folder (no parport driver loaded) simply lists no ports.
  std::error_code error;
  struct Found {
    unsigned long number;
    std::string name;
    unsigned long base;
  };
  std::vector<Found> ports;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    const auto number = PortNumber(name);
    if (!number) continue;
    const auto base = ReadBase(entry.path());
    if (base) ports.push_back({*number, name, *base});
  }
  // A directory lists its entries in no particular order. Sorting by number, not name, puts
  // parport2 before parport10, and both searches below take the first match.
  std::sort(ports.begin(), ports.end(),
            [](const Found& a, const Found& b) { return a.number < b.number; });
  auto portOf = [&](const Found& port) {
    return PpdevPort{port.name, (root / port.name).string(),
                     (fs::path(paths.devRoot) / port.name).string(), port.base};
  };

  for (const Found& port : ports)
    if (port.base == dataPort) return portOf(port);

  // No port at the legacy address: the cards elsewhere stand in, in order.
  const bool legacyPair = dataPort == kLpt1Data || dataPort == kLpt2Data;
  if (legacyPair) {
    // Counts down over the ports at neither legacy address. With parport0 at 0x278 and parport1 at
    // 0xD010, a request for 0x378 skips parport0 uncounted and takes parport1.
    size_t wanted = dataPort == kLpt1Data ? 0 : 1;
    for (const Found& port : ports) {
      if (port.base == kLpt1Data || port.base == kLpt2Data) continue;
      if (wanted-- == 0) return portOf(port);
    }
  }

  problem = "no parallel port at " + HexAddress(dataPort);
  if (ports.empty()) {
    problem += ": the kernel lists none (is the parport_pc module loaded?)";
  } else {
    problem += " (the kernel has ";
    for (size_t i = 0; i < ports.size(); ++i)
      problem += (i > 0 ? ", " : "") + ports[i].name + " at " + HexAddress(ports[i].base);
    problem += ")";
  }
  return {};
}

PpdevPort PpdevPortAtNode(const PpdevPaths& paths, const std::string& node) {
  PpdevPort port;
  port.node = node;
  // The kernel names the port as the node does; follow a link to the node first.
  std::error_code error;
  // Tolerates a node that does not exist. For a link to /dev/parport1 the name becomes parport1,
  // while port.node keeps the path as given.
  const fs::path real = fs::weakly_canonical(node, error);
  port.name = (error ? fs::path(node) : real).filename().string();
  port.procDir = (PortsRoot(paths) / port.name).string();
  if (PortNumber(port.name)) port.base = ReadBase(port.procDir).value_or(0);
  return port;
}

std::string ActiveDevice(const PpdevPort& port) {
  return FirstLine(fs::path(port.procDir) / "devices/active");
}

}  // namespace lumigrab
