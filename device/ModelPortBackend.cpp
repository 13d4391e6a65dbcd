#include "device/ModelPortBackend.h"

#include "link/Port.h"

void ModelPortBackend::Advance() {
  ++accesses_;
  device_.Step(LineAHigh(), LineBHigh());
}

uint16_t ModelPortBackend::Read(uint16_t address) {
  Advance();
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  return isStatus ? StatusWord(LineAHigh(), LineBHigh()) : data_;
}

void ModelPortBackend::Write(uint16_t address, uint16_t value) {
  if (address == kLpt1Data || address == kLpt2Data) data_ = value & 0xFF;
  Advance();
}
