// A virtual calculator behind the port registers for demos: every few seconds
// it sends the next of its pictures, paced like a real cable (each register
// access takes about a microsecond, and the calculator takes a few accesses
// to react), so a transfer takes a visible moment.
#pragma once

#include <chrono>
#include <vector>

#include "device/ModelPortBackend.h"
#include "picture/Picture.h"

struct DemoPicture {
  Picture picture;
  int layerCount = 1;
};

class DemoCalculator : public PortBackend {
 public:
  struct Options {
    std::chrono::nanoseconds accessTime = std::chrono::microseconds(1);
    std::chrono::milliseconds firstDelay = std::chrono::milliseconds(1000);
    std::chrono::milliseconds interval = std::chrono::milliseconds(3000);
    // Steps the calculator takes to react: with one-microsecond accesses a three-layer
    // picture takes about two seconds, as over a real cable.
    int responseDelay = 8;
  };

  explicit DemoCalculator(std::vector<DemoPicture> pictures);
  DemoCalculator(std::vector<DemoPicture> pictures, Options options);

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

 private:
  using Clock = std::chrono::steady_clock;
  void BeforeAccess();

  std::vector<DemoPicture> pictures_;
  Options options_;
  ModelPortBackend port_;
  Clock::time_point nextSend_;
  bool wasBusy_ = false;
  size_t sent_ = 0;
};
