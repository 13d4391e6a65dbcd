// The picture transfer the calculator starts: "D", "S", the layer count,
// then that many layers of the screen at one bit a pixel.
#pragma once

namespace lumigrab {

inline constexpr int kFirstMark = 68;   // 'D'
inline constexpr int kSecondMark = 83;  // 'S'

}  // namespace lumigrab
