// Time per screen: the program's screen request beside the calculator
// library's own screen call, each against the same far end on the fake
// libusb (bench/ScreenFixtures.h), so the ratio of the two is what the
// program adds. The link-port families go through the SilverLink and the
// program's own packet exchange; the calculators on their own USB port
// through the program's link over the library. A live view asks on auto,
// the model that answered last first, as the window's F6 and a recording do.
#include <benchmark/benchmark.h>

// The calculator library's headers use C's restrict, which C++ spells __restrict.
#define restrict __restrict
#include <ticables.h>
#include <ticalcs.h>
#undef restrict

#include "bench/ScreenFixtures.h"
#include "chooser/LinkKinds.h"
#include "exchange/choice/ExchangeChoice.h"
#include "exchange/choice/ScreenSession.h"
#include "image/BackgroundRecorder.h"
#include "image/GifRecorder.h"
#include "link/cable/ByteCableLink.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/LibraryCable.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "link/direct/DirectLink.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UsbCalculatorEnds.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

struct LinkPortFamily {
  CalculatorModel model;
  CalcModel library;
};
// 68k (240 x 128), 96 x 64 (TI-83 Plus and TI-84 Plus), 128 x 64 (TI-85 and TI-86).
constexpr LinkPortFamily kFamilies[] = {
    {CalculatorModel::kTi89, CALC_TI89}, {CalculatorModel::kTi83Plus, CALC_TI83P}, {CalculatorModel::kTi86, CALC_TI86}};

void Quiet() {
  RouteCableLibraryLog(false);
  RouteCalculatorLibraryLog(false);
}

void Count(benchmark::State& state) {
  state.counters["screens/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The USB writes per screen, past the first screen's (a live view's search).
void CountWrites(benchmark::State& state, LinkPortEnd& end, int before) {
  state.counters["writes/screen"] =
      benchmark::Counter(static_cast<double>(end.Writes() - before), benchmark::Counter::kAvgIterations);
}

// The program's request over the SilverLink, the model named (`live`: on
// auto, as a live view asks after its first frame).
void LinkPortScreen(benchmark::State& state, bool live) {
  Quiet();
  const LinkPortFamily family = kFamilies[state.range(0)];
  LinkPortEnd end(family.model);
  ByteCableLink link(std::make_unique<LibraryCable>(RowOf(LinkKind::kSilverLink).cable, ""));
  link.Open();
  const CalculatorModel asked = live ? CalculatorModel::kAuto : family.model;
  Picture picture;
  std::string error;
  ScreenSession session;
  if (live && !RequestScreen(session, link, family.model, picture, error)) state.SkipWithError(error.c_str());
  if (live) session.PreferModel(family.model, true);
  const int writes = end.Writes();
  for (auto _ : state) {
    if (!RequestScreen(session, link, asked, picture, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  Count(state);
  CountWrites(state, end, writes);
}

void BM_LinkPortScreen(benchmark::State& state) { LinkPortScreen(state, false); }

// A recording on request (--request-screen --record): each frame asked for
// as the live view asks, then handed to the GIF recorder. The second
// argument 0 encodes each frame before the next request, as the recording
// did before; 1 encodes it in the background while the next is asked for,
// as it does now. The third says how the screen changes from frame to
// frame: 0 a block moving along a row of the stripes (a cursor tracing a
// graph, the typical recording, a frame of a few bytes), 1 the whole
// screen (the stripes moved on by a pixel: menus and applications switched).
Picture RecordedScreen(const Picture& stripes, int frame, bool whole) {
  Picture shown = stripes;
  if (whole) {
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) shown.At(x, y) = stripes.At((x + frame) % shown.Width(), y);
    return shown;
  }
  for (int dy = 0; dy < 6; ++dy)
    for (int dx = 0; dx < 8; ++dx) shown.At((frame * 3 + dx) % 88, 20 + dy) = 0x000000;
  return shown;
}

void BM_LinkPortRecording(benchmark::State& state) {
  Quiet();
  const LinkPortFamily family = kFamilies[state.range(0)];
  LinkPortEnd end(family.model);
  ByteCableLink link(std::make_unique<LibraryCable>(RowOf(LinkKind::kSilverLink).cable, ""));
  link.Open();
  ScreenSession session;
  TempFolder folder;
  std::string error;
  auto recorder = GifRecorder::Create(folder / "recording.gif", 1, error);
  if (recorder && state.range(1) == 1) recorder = RecordInBackground(std::move(recorder));
  Picture picture;
  if (!recorder || !RequestScreen(session, link, family.model, picture, error)) state.SkipWithError(error.c_str());
  session.PreferModel(family.model, true);
  const Picture stripes = BenchStripes();
  int frame = 0;
  for (auto _ : state) {
    end.SetScreen(RecordedScreen(stripes, ++frame, state.range(2) == 1));
    if (!RequestScreen(session, link, CalculatorModel::kAuto, picture, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    if (const std::string problem = recorder->AddPicture(picture, GifRecorder::Clock::now()); !problem.empty()) {
      state.SkipWithError(problem.c_str());
      break;
    }
  }
  if (recorder) recorder->Finish(GifRecorder::Clock::now());
  Count(state);
}
BENCHMARK(BM_LinkPortRecording)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_LinkPortLiveView(benchmark::State& state) { LinkPortScreen(state, true); }
BENCHMARK(BM_LinkPortScreen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinkPortLiveView)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's own screen call, one handle for all the screens, as a
// program looping on it would keep.
void BM_LinkPortScreenLibrary(benchmark::State& state) {
  Quiet();
  const LinkPortFamily family = kFamilies[state.range(0)];
  LinkPortEnd end(family.model);
  CableHandle* cable = ticables_handle_new(CABLE_SLV, PORT_1);
  ticables_options_set_timeout(cable, 20);
  if (ticables_cable_open(cable) != 0) {
    state.SkipWithError("the SilverLink did not open");
    ticables_handle_del(cable);
    return;
  }
  CalcHandle* calculator = ticalcs_handle_new(family.library);
  ticalcs_cable_attach(calculator, cable);
  const int writes = end.Writes();
  for (auto _ : state) {
    CalcScreenCoord coord{};
    coord.format = SCREEN_FULL;
    uint8_t* bitmap = nullptr;
    const int code = ticalcs_calc_recv_screen(calculator, &coord, &bitmap);
    ticalcs_free_screen(bitmap);
    if (code != 0) {
      state.SkipWithError("the library's screen call failed");
      break;
    }
  }
  ticalcs_cable_detach(calculator);
  ticalcs_handle_del(calculator);
  ticables_cable_close(cable);
  ticables_handle_del(cable);
  Count(state);
  CountWrites(state, end, writes);
}
BENCHMARK(BM_LinkPortScreenLibrary)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The calculators on their own port: 0 the TI-84 Plus, 1 the TI-84 Plus CE.
UsbCalculatorEnd UsbEnd(int64_t which) { return DusbCalculatorEnds().at(which == 0 ? 0 : 4); }

// The program, on whichever calculator is on the port: its link on the
// calculator's own USB port, asked on auto as a user would.
void ProgramScreens(benchmark::State& state) {
  DirectLink link(IdentifyingUsbPort());
  link.Open();
  Picture picture;
  std::string error;
  for (auto _ : state) {
    if (!RequestScreen(link, CalculatorModel::kAuto, picture, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  Count(state);
}

void BM_UsbScreen(benchmark::State& state) {
  Quiet();
  const UsbCalculatorEnd calculator = UsbEnd(state.range(0));
  UsbPortEnd end(calculator.identity, DusbParameters(calculator));
  ProgramScreens(state);
}
BENCHMARK(BM_UsbScreen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library alone, on whichever calculator is on the port: its model from
// the USB descriptors, then its screen call (the full-colour one with `rgb`)
// in a loop on one handle.
void LibraryScreens(benchmark::State& state, bool rgb) {
  ticables_library_init();
  ticalcs_library_init();
  CableDeviceInfo* infos = nullptr;
  int count = 0;
  CalcModel model = CALC_NONE;
  if (ticables_get_usb_device_info(&infos, &count) == 0 && count == 1) model = ticalcs_device_info_to_model(&infos[0]);
  if (infos) ticables_free_usb_device_info(infos);
  CableHandle* cable = ticables_handle_new(CABLE_USB, PORT_1);
  CalcHandle* calc = ticalcs_handle_new(model);
  if (!cable || !calc || ticalcs_cable_attach(calc, cable) != 0) {
    state.SkipWithError("the library could not reach the calculator");
  } else {
    ticables_options_set_timeout(cable, 20);
    for (auto _ : state) {
      CalcScreenCoord coord{};
      coord.format = SCREEN_FULL;
      uint8_t* bitmap = nullptr;
      const int code = rgb ? ticalcs_calc_recv_screen_rgb888(calc, &coord, &bitmap)
                           : ticalcs_calc_recv_screen(calc, &coord, &bitmap);
      if (bitmap) ticalcs_free_screen(bitmap);
      if (code != 0) {
        state.SkipWithError("the library's screen call failed");
        break;
      }
    }
    ticalcs_cable_detach(calc);
  }
  if (calc) ticalcs_handle_del(calc);
  if (cable) ticables_handle_del(cable);
  ticalcs_library_exit();
  ticables_library_exit();
  Count(state);
}

void UsbScreenLibrary(benchmark::State& state, bool rgb) {
  Quiet();
  const UsbCalculatorEnd calculator = UsbEnd(state.range(0));
  UsbPortEnd end(calculator.identity, DusbParameters(calculator));
  LibraryScreens(state, rgb);
}

void BM_UsbScreenLibrary(benchmark::State& state) { UsbScreenLibrary(state, false); }
void BM_UsbScreenLibraryRgb888(benchmark::State& state) { UsbScreenLibrary(state, true); }
BENCHMARK(BM_UsbScreenLibrary)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UsbScreenLibraryRgb888)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The TI-Nspire, the classic (0) with its greys and the CX (1) in colour,
// through the program and through the library's call.
using NspirePortEnd = CalculatorOnUsbPort<NspireCalculator>;
NspireEnd Nspire(int64_t which) { return NspireEnds().at(which); }

void BM_NspireScreen(benchmark::State& state) {
  Quiet();
  const NspireEnd calculator = Nspire(state.range(0));
  NspirePortEnd end(calculator.identity, calculator.screen, calculator.productName);
  ProgramScreens(state);
}
BENCHMARK(BM_NspireScreen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NspireScreenLibrary(benchmark::State& state) {
  Quiet();
  const NspireEnd calculator = Nspire(state.range(0));
  NspirePortEnd end(calculator.identity, calculator.screen, calculator.productName);
  LibraryScreens(state, false);
}
BENCHMARK(BM_NspireScreenLibrary)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace lumigrab

BENCHMARK_MAIN();
