#include "tools/capture/HeadlessView.h"

#include <chrono>
#include <thread>
#include <utility>

#include "transfer/ReceptionCycle.h"

namespace lumigrab {

void HeadlessView::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HeadlessView::HeadlessView(std::ostream& log, PictureDone pictureDone, PauseFunction pause)
    : log_(log), pictureDone_(std::move(pictureDone)), pause_(std::move(pause)) {}

void HeadlessView::SetStatusText(const std::string& text) {
  status_ = text;
  log_ << text + "\n" << std::flush;  // one write a line, so lines never mix
  // Only a received and painted picture ends in "Done".
  if (text.size() > kDoneSuffix.size() &&
      text.compare(text.size() - kDoneSuffix.size(), kDoneSuffix.size(), kDoneSuffix) == 0)
    pictureDone_(picture_);
}

}  // namespace lumigrab
