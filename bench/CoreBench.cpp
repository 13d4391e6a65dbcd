// Speed of the work done on the window's thread: painting the layers, the
// program's own share of a transfer, and encoding a saved picture.
#include <benchmark/benchmark.h>

#include <memory>

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/Bmp.h"
#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "link/HandshakeLink.h"
#include "transfer/PictureView.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// The sample screen for the layer count, as received layers.
std::unique_ptr<LayerBuffer> SampleLayers(int layerCount) {
  const DemoPicture sample = SampleScreens().at(layerCount - 1);
  const auto bytes = EncodeLayers(sample.picture, layerCount);
  auto buffer = std::make_unique<LayerBuffer>();
  std::copy(bytes.begin(), bytes.end(), buffer->begin());
  return buffer;
}

void BM_RenderLayers(benchmark::State& state) {
  const int layerCount = static_cast<int>(state.range(0));
  const auto layers = SampleLayers(layerCount);
  Picture picture;
  for (auto _ : state) {
    RenderLayers([&picture](int x, int y, uint32_t colour) { picture.At(x, y) = colour; },
                 layerCount, *layers);
    benchmark::DoNotOptimize(picture.Pixels().data());
  }
  state.counters["pixels/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPictureWidth * kPictureHeight,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderLayers)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// A view that only holds the picture, so the figure is the program's own work.
class PictureOnlyView : public PictureView {
 public:
  void SetStatusText(const std::string& text) override { status_ = text; }
  std::string StatusText() const override { return status_; }
  void ClearPicture() override { picture_ = Picture(); }
  void ShowPicture(const Picture& picture) override { picture_ = picture; }
  void RepaintNow() override {}
  void SetPixel(int x, int y, uint32_t colour) override { picture_.At(x, y) = colour; }
  void Pause(int) override {}
  void TimerOn() override {}
  void TimerOff() override {}

 private:
  std::string status_;
  Picture picture_;
};

// A whole 3-layer transfer from a calculator that answers at once: the port
// accesses per byte (the handshake's floor is 7 per bit, 56 per byte) and the
// time per byte spent outside any real port.
void BM_ThreeLayerTransfer(benchmark::State& state) {
  const DemoPicture sample = SampleScreens().at(2);
  const auto transfer = EncodeTransfer(sample.picture, 3);
  ModelRegisters model;
  HandshakeLink link(model);
  link.SelectPort(0);
  PictureOnlyView view;
  for (auto _ : state) {
    model.Calculator().Send(transfer);
    ReceptionCycle(view, link);
  }
  const double bytes = static_cast<double>(state.iterations()) * transfer.size();
  state.counters["accesses/byte"] = static_cast<double>(model.Accesses()) / bytes;
  state.counters["ns/byte"] =
      benchmark::Counter(bytes * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThreeLayerTransfer)->Unit(benchmark::kMillisecond);

void BM_EncodeBmp(benchmark::State& state) {
  const Picture picture = NearestGreys(SampleScreens().at(2).picture, 3);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeBmp(picture));
}
BENCHMARK(BM_EncodeBmp)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace lumigrab

BENCHMARK_MAIN();
