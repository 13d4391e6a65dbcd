#include "tests/fuzz/UsbAnswerSeeds.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/NspireCalculator.h"

namespace lumigrab {

namespace {

using Bytes = std::vector<uint8_t>;

void Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The calculators in the order FuzzUsbAnswers.cpp lists them.
const char* const kNames[] = {"ti84plus",  "ti82advanced", "ti84plus-se", "ti84pluscse", "ti84plusce",
                              "ti83premiumce", "ti84plust", "ti89t",       "nspire",      "nspire-cx"};

// The two answers that stopped the calculator library's Nspire code, which
// Lumigrab no longer hands an Nspire's answers to: a packet claiming 255
// data bytes where the acknowledgement of the version session's disconnect
// belongs (given with the version answer and the PC's acknowledgement of
// it, 64 bytes with each, so that 255 bytes do follow), and a version
// answer of 20 bytes, far short of the bits a pixel at 62 and the id at 82.
void NspireSeeds(const std::filesystem::path& dir) {
  using nspire::NspirePacket;
  const uint16_t pcPort = 0x8001;  // the first session's
  const Bytes claiming = NspirePacket{nspire::kCalculatorAddress, nspire::kAcknowledgePort, nspire::kPcAddress, pcPort,
                                      0x0A, 1, Bytes(255, 0x20)}
                             .Wire();
  Bytes seed = {8, 0, 5, 64};
  seed.insert(seed.end(), claiming.begin(), claiming.begin() + 64);
  seed.insert(seed.end(), {5, 64});
  seed.insert(seed.end(), claiming.begin() + 64, claiming.begin() + 128);
  Write(dir / "nspire-packet-claiming-255-bytes", seed);

  Bytes version = {nspire::kVersionCommand};
  version.resize(21, 0x31);
  const Bytes acknowledgement = NspirePacket{nspire::kCalculatorAddress, nspire::kAcknowledgePort, nspire::kPcAddress,
                                             pcPort, 0x0A, 1, {0x40, 0x20}}
                                    .Wire();
  const Bytes answer =
      NspirePacket{nspire::kCalculatorAddress, nspire::kDeviceInfoPort, nspire::kPcAddress, pcPort, 0, 1, version}
          .Wire();
  seed = {8, 0, 3, static_cast<uint8_t>(acknowledgement.size() + answer.size())};
  seed.insert(seed.end(), acknowledgement.begin(), acknowledgement.end());
  seed.insert(seed.end(), answer.begin(), answer.end());
  Write(dir / "nspire-short-version-answer", seed);
}

}  // namespace

void WriteUsbAnswerSeeds(const std::filesystem::path& dir) {
  // Each calculator answering honestly on auto; a TI-84 Plus and an Nspire
  // asked by name. A run takes seconds (every USB packet is a round trip to
  // the far end), so the seeds stay few: the smoke run starts with all.
  for (uint8_t i = 0; i < std::size(kNames); ++i) Write(dir / (std::string(kNames[i]) + "-auto"), {i, 0});
  Write(dir / "ti84plus-named", {0, 1});
  Write(dir / "nspire-named", {8, 1});
  // The first answer with a byte set, cut short, replaced by a stray
  // packet, or followed by one; a silence; pulled out after the first.
  for (const uint8_t i : {uint8_t{0}, uint8_t{8}}) {
    const std::string name = kNames[i];
    Write(dir / (name + "-byte-set"), {i, 0, 0, 1, 0x00, 0x04, 0x7F});
    Write(dir / (name + "-cut"), {i, 0, 0, 2, 20});
    Write(dir / (name + "-stray"), {i, 0, 0, 3, 8, 0, 0, 0, 2, 5, 0xE0, 0, 0});
  }
  Write(dir / "ti84plus-extra", {0, 0, 0, 5, 7, 0, 0, 0, 2, 5, 0xE0, 0});
  Write(dir / "ti84plus-silence", {0, 0, 4});
  Write(dir / "ti84plus-pulled-out", {0, 0, 0, 6});
  // The newer protocol's calculators changed: a TI-84 Plus with a screen a
  // byte too long, a CE with a TI-84 Plus's, a TI-84 Plus T with a CE's,
  // a Titanium that asks for a buffer of its own, a CE named a TI-83
  // Premium CE; the Nspire telling 8 bits a pixel, announcing a screen
  // wider than any, showing one of 240 x 160.
  Write(dir / "ti84plus-screen-too-long", {0, 0, 7, 0, 4, 0x5A});
  Write(dir / "ti84plusce-screen-of-ti84plus", {4, 0, 7, 0, 3, 0x11});
  Write(dir / "ti84plust-screen-of-ce", {6, 0, 7, 0, 10, 0x22});
  Write(dir / "ti89t-asks-for-buffer", {7, 0, 7, 3, 0x00, 0xC8});
  Write(dir / "ti84plusce-named-premium", {4, 0, 7, 2, 17, 'T', 'I', '-', '8', '3', ' ', 'P', 'r', 'e', 'm', 'i',
                                           'u', 'm', ' ', 'C', 'E', 0});
  Write(dir / "nspire-8-bits", {8, 0, 7, 0, 8});
  Write(dir / "nspire-too-wide", {8, 0, 7, 1, 0x01, 0x59, 0x00, 0xF0});
  Write(dir / "nspire-cx-240x160", {9, 0, 7, 2, 29, 159, 1, 0x3C});
  NspireSeeds(dir);
}

}  // namespace lumigrab
