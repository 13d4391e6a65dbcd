// Enlargements: each pixel of the picture becomes a scale x scale block of the
// same colour, with no smoothing, so the greys stay exact at every size.
#pragma once

#include <algorithm>

namespace lumigrab {

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

inline bool IsValidScale(int scale) { return scale >= kMinScale && scale <= kMaxScale; }

// The encoders have no way to refuse a size, so one out of range is brought
// into it; the programs check what a user typed before it gets here.
inline int ClampScale(int scale) { return std::clamp(scale, kMinScale, kMaxScale); }

}  // namespace lumigrab
