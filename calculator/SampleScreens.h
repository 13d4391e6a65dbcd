// Built-in screens a virtual calculator can send: one for each layer count,
// the three-layer one using all eight greys.
#pragma once

#include <vector>

#include "calculator/DemoCalculator.h"

namespace lumigrab {

std::vector<DemoPicture> SampleScreens();

}  // namespace lumigrab
