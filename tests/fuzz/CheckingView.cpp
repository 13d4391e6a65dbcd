/*
 * Acts as the picture view of a fuzzed cycle and aborts through Require at the first call that
 * breaks a rule. Status texts drive the pixel check: an announcement of N layers picks the set of
 * greys that SetPixel then accepts. Accepted calls leave event lines in the wording ExpectedEvents
 * uses, so the two lists can be compared directly.
 */
#include "tests/fuzz/CheckingView.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tests/fuzz/FuzzCheck.h"

namespace lumigrab {

namespace {

// The texts the status bar may show, written out here rather than taken from
// the code under test.
std::string Receiving(int layers) {
  return "Recieving a " + std::to_string(layers) + " layer picture...";
}

int AnnouncedLayers(const std::string& text) {
  for (int layers = 1; layers <= 3; ++layers)
    if (text == Receiving(layers)) return layers;
  return 0;
}

bool OwnText(const std::string& text) {
  if (text == "Waiting to recieve..." || text == "Error recieving picture") return true;
  for (int layers = 1; layers <= 3; ++layers)
    if (text == Receiving(layers) || text == Receiving(layers) + "Done") return true;
  return false;
}

// White is in no list, since unset pixels are left unpainted. Entry 0 is empty, so a pixel set
// before any announcement is refused.
bool GreyOf(int layers, uint32_t colour) {
  static const std::array<std::vector<uint32_t>, 4> kPainted = {{
      {},
      {0x000000},
      {0x000000, 0x555555, 0xAAAAAA},
      {0x000000, 0x4B4B4B, 0x272727, 0x939393, 0x6F6F6F, 0xDBDBDB, 0xB7B7B7},
  }};
  const auto& greys = kPainted[layers];
  return std::find(greys.begin(), greys.end(), colour) != greys.end();
}

}  // namespace

void CheckingView::SetStatusText(const std::string& text) {
  Require(OwnText(text), "status text not the program's own: \"" + text + "\"");
  status_ = text;
  // The match is exact, so "...Done" and the waiting text give 0 and the last announced count
  // stays.
  if (const int layers = AnnouncedLayers(text)) announcedLayers_ = layers;
  events_.push_back("status: " + text);
}

void CheckingView::ClearPicture() {
  picture_ = Picture();
  events_.push_back("clear");
}

void CheckingView::ShowPicture(const Picture&) { Require(false, "a whole picture shown by the cycle"); }

void CheckingView::SetPixel(int x, int y, uint32_t colour) {
  // Runs first, so a pixel painted too early is reported as that, even if its position or colour
  // is also wrong.
  beforePixel_();
  Require(x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight, "pixel outside the picture");
  Require(GreyOf(announcedLayers_, colour), "colour not a grey of the layer count announced");
  picture_.At(x, y) = colour;
  if (events_.empty() || events_.back() != "paint") events_.push_back("paint");
}

// The timer counts as running from the start, so a cycle must call TimerOff first and then
// alternate.
void CheckingView::TimerOn() {
  Require(!timerRunning_, "timer turned on while running");
  timerRunning_ = true;
  events_.push_back("timer on");
}

void CheckingView::TimerOff() {
  Require(timerRunning_, "timer turned off while stopped");
  timerRunning_ = false;
  events_.push_back("timer off");
}

}  // namespace lumigrab
