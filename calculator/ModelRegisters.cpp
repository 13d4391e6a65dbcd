/*
 * A data write sets the PC's lines before the calculator steps, while a status read steps first
 * and reports the lines as that step left them.
 */
#include "calculator/ModelRegisters.h"

#include "protocol/Lines.h"

namespace lumigrab {

void ModelRegisters::Advance() {
  ++accesses_;
  const LineLevels levels = Levels();
  calculator_.Step(levels.aHigh, levels.bHigh);
  // Levels are taken again because the step may have changed which lines the calculator holds.
  exchange_.AfterStep(calculator_, Levels(), accesses_, &received_);
}

uint16_t ModelRegisters::Read(uint16_t address) {
  Advance();
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  const LineLevels levels = Levels();
  return isStatus ? StatusWord(levels.aHigh, levels.bHigh) : data_;
}

void ModelRegisters::Write(uint16_t address, uint16_t value) {
  if (address == kLpt1Data || address == kLpt2Data) data_ = value & 0xFF;
  Advance();
}

}  // namespace lumigrab
