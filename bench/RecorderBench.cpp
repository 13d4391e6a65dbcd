// The GIF recorder over a long recording: time and memory per frame, and how
// many bytes a frame adds to the file, at the screen's own size and at 4x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculator/SampleScreens.h"
#include "image/GifRecorder.h"

namespace lumigrab {

namespace {

constexpr int kFrames = 1000;

// Resident memory of this process now, in KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / ("lumigrab-bench-" + std::to_string(getpid()) + ".gif"))
      .string();
}

// The screens a recording goes through, in turn: whole screens changing,
// as when menus and applications are switched.
std::vector<Picture> WholeScreens() {
  std::vector<Picture> screens;
  for (const DemoPicture& sample : SampleScreens()) screens.push_back(sample.picture);
  return screens;
}

// One screen with a small part changing, as when a cursor moves over a graph
// or a line is typed: the typical recording.
std::vector<Picture> SmallChanges() {
  const Picture base = SampleScreens().back().picture;
  std::vector<Picture> screens;
  for (int step = 0; step < 24; ++step) {
    Picture screen = base;
    for (int y = 60; y < 68; ++y)
      for (int x = 0; x < 6; ++x) screen.At(10 * step + x, y) = 0x000000;
    screens.push_back(screen);
  }
  return screens;
}

// A colour calculator's 320 x 240 screens, each frame different from the one
// before over the whole screen: with `colours` colours in shifting bands (a
// TI-84 Plus C Silver Edition's menus, at most 256 colours: exact), or every
// pixel its own mix (a CE showing a photo: reduced by libimagequant).
std::vector<Picture> ColourScreens(int colours) {
  std::vector<Picture> screens;
  for (int step = 0; step < 8; ++step) {
    Picture screen(320, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const int i = y * 320 + x + 977 * step;
        screen.At(x, y) = colours <= 256 ? static_cast<uint32_t>(((x / 9 + y / 7 + step) % colours) * 0x0F1D27)
                                         : static_cast<uint32_t>(i * 2654435761u) & 0xF8FCF8;
      }
    screens.push_back(screen);
  }
  return screens;
}

// Records kFrames pictures, one every 50 ms of recorded time, cycling
// through screens. Reports per frame: the time (through items), the bytes
// the file grew by, and how much the resident memory grew between the
// 100th and the last frame (flat when frames are written as they arrive).
void Record(benchmark::State& state, const std::vector<Picture>& screens, int scale, int frames = kFrames) {
  const std::string path = BenchFile();
  double bytesPerFrame = 0, growthKiB = 0, cpuMs = 0;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    std::string error;
    auto recorder = GifRecorder::Create(path, scale, error);
    if (!recorder) {
      state.SkipWithError(error.c_str());
      break;
    }
    const auto start = GifRecorder::Clock::now();
    long residentAt100 = 0;
    for (int i = 0; i < frames; ++i) {
      if (i == std::min(100, frames / 2)) residentAt100 = ResidentKiB();
      recorder->AddPicture(screens[i % screens.size()], start + std::chrono::milliseconds(50 * i));
    }
    recorder->Finish(start + std::chrono::milliseconds(50 * frames));
    growthKiB = static_cast<double>(ResidentKiB() - residentAt100);
    bytesPerFrame = static_cast<double>(std::filesystem::file_size(path)) / frames;
    cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / frames;
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["cpu_ms/frame"] = cpuMs;
  state.counters["gif_bytes/frame"] = bytesPerFrame;
  state.counters["rss_growth_KiB"] = growthKiB;
}

void BM_RecordWholeScreens(benchmark::State& state) { Record(state, WholeScreens(), static_cast<int>(state.range(0))); }
void BM_RecordSmallChanges(benchmark::State& state) { Record(state, SmallChanges(), static_cast<int>(state.range(0))); }
// Arg: the colours of each 320 x 240 frame; 200 frames at the screen's size.
void BM_RecordColourScreens(benchmark::State& state) {
  Record(state, ColourScreens(static_cast<int>(state.range(0))), 1, 200);
}

BENCHMARK(BM_RecordWholeScreens)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSmallChanges)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordColourScreens)->Arg(11)->Arg(256)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace lumigrab

BENCHMARK_MAIN();
