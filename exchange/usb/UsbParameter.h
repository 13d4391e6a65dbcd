// One parameter of a calculator on its own USB port (its product name, its
// screenshot), asked for and read back here rather than by the calculator
// library's parameter calls: those copy as many bytes as the answer claims,
// or take seven bytes off however short it is, so a calculator whose answer
// claims more than it holds makes them read past the packet's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

// The most a screenshot parameter holds: a colour CE's 320 x 240 in RGB565.
inline constexpr uint32_t kLargestScreenshot = 320 * 240 * 2;
// The most any other parameter holds: what its size field can say.
inline constexpr uint32_t kLargestParameter = 0xFFFF;

// The value in the bytes of a parameter answer: one parameter, the one asked
// for (id), given (status 0); the value is every byte after that head, so it
// never reaches past the packet. nullopt where the bytes are not such an answer.
std::optional<std::vector<uint8_t>> ParameterValue(const uint8_t* data, size_t size, uint16_t id);

// Asks the calculator for parameter id and reads its answer, waiting out a
// delay it asks for first. largest is what the answer may hold at most
// (the screenshot's size field cannot hold a colour screen's, so the size
// the packet declares is taken up to it). The value, or nullopt with code
// set: the library's error number, or kInvalidPacket for an answer that is
// not the parameter's.
std::optional<std::vector<uint8_t>> ReadParameter(CalcHandle* calc, uint16_t id, uint32_t largest, int& code);

}  // namespace lumigrab
