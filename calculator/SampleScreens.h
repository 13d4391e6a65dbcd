// Built-in screens a virtual calculator can send: one for each layer count,
// the three-layer one using all eight greys; and for every model a screen of
// its own, at its size and in its kind.
#pragma once

#include <vector>

#include "calculator/DemoCalculator.h"
#include "image/Picture.h"
#include "protocol/Calculators.h"
#include "protocol/Screen.h"

namespace lumigrab {

std::vector<DemoPicture> SampleScreens();

// A graph screen drawn for the model, row.width x row.height with the graph
// within what its display shows (a TI-89's top-left 160 x 100), white
// beyond: black on white for a one-bit screen; for a screen of greys or
// colours, in several of them, with a strip of its shades below the graph.
Picture ModelSamplePicture(const CalculatorRow& row);
// That picture as the model sends it: its own size and pixel format.
Screen ModelSampleScreen(const CalculatorRow& row);

}  // namespace lumigrab
