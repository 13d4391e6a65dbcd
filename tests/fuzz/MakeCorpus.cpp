// Writes the fuzzers' seed corpus: <dir>/link for the two link fuzzers,
// <dir>/screen_request for the screen request's, <dir>/settings for the
// settings fuzzer, <dir>/usb_answers for the USB calculators' (UsbAnswerSeeds.cpp). Transfers come from the calculator's
// encoder, odd line states from recordings of the calculator model with
// faults; settings seeds are INI files of the kinds users and editors leave.
//   make_fuzz_corpus tests/fuzz/corpus
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "calculator/ScreenResponder.h"
#include "image/LayerEncoding.h"
#include "link/HandshakeLink.h"
#include "tests/fuzz/ScriptWriter.h"
#include "tests/fuzz/UsbAnswerSeeds.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kLpt1 = 0, kLpt2 = 1, kNoPair = 0xFE, kRefused = 0xFF;
constexpr uint8_t kIdleStatus = 0x3F;  // both lines high, a few other bits set
constexpr size_t kTimeOutReads = 20002;  // a call that sees only idle lines

// Forwards to the model and keeps every status reading the PC got.
class RecordingPort : public Registers {
 public:
  explicit RecordingPort(Registers& inner) : inner_(inner) {}
  std::string Claim(uint16_t dataPort) override { return inner_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override {
    const uint16_t value = inner_.Read(address);
    if (address == kLpt1Status || address == kLpt2Status) readings.push_back(value);
    return value;
  }
  void Write(uint16_t address, uint16_t value) override { inner_.Write(address, value); }

  std::vector<uint16_t> readings;

 private:
  Registers& inner_;
};

// The readings the PC sees while it receives `calls` bytes from the model
// sending `bytes` with `faults`.
std::vector<uint16_t> RecordModel(const Bytes& bytes, std::vector<BitFault> faults,
                                  SimulatedCalculator::Options options, int calls) {
  ModelRegisters model(options);
  RecordingPort recorder(model);
  HandshakeLink link(recorder);
  link.SelectPort(0);
  model.Calculator().Send(bytes, std::move(faults));
  for (int i = 0; i < calls; ++i) link.ReceiveByte(ByteWait::NextByte());
  return recorder.readings;
}

// Level bands of the eight greys of three layers, 16 rows each: every bit
// pattern, in long runs of equal bytes, so whole transfers stay small inputs.
Picture Bands() {
  constexpr uint32_t kLevels[] = {0x000000, 0x272727, 0x4B4B4B, 0x6F6F6F,
                                  0x939393, 0xB7B7B7, 0xDBDBDB, 0xFFFFFF};
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) picture.At(x, y) = kLevels[y / 16];
  return picture;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Header(uint8_t b0, uint8_t b1, uint8_t layers) { return {b0, b1, layers}; }

void Write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

void WriteLinkSeeds(const fs::path& dir) {
  const auto seed = [&dir](const char* name, const ScriptWriter& writer) {
    Write(dir / name, writer.Input());
  };
  const Picture bands = Bands();
  const std::vector<DemoPicture> samples = SampleScreens();
  const auto transfer = [](const Picture& picture, int layers) {
    return EncodeTransfer(picture, layers);
  };

  seed("idle-lpt1", ScriptWriter(kLpt1));
  seed("idle-lpt2", ScriptWriter(kLpt2));
  seed("no-pair", ScriptWriter(kNoPair).Bytes(Header('D', 'S', 1)));
  seed("pair-refused", ScriptWriter(kRefused).Bytes(Header('D', 'S', 1)));

  // Whole transfers.
  seed("bands-1-layer", ScriptWriter(kLpt1).Bytes(transfer(bands, 1)));
  seed("bands-2-layers-lpt2", ScriptWriter(kLpt2).Bytes(transfer(bands, 2)));
  seed("bands-3-layers", ScriptWriter(kLpt1).Bytes(transfer(bands, 3)));
  seed("sample-1-layer", ScriptWriter(kLpt1).Bytes(transfer(samples[0].picture, 1)));
  seed("anonymous-2-layers",
       ScriptWriter(kLpt1).Bytes(Concat(Header(0, 0, 2), EncodeLayers(bands, 2))));
  seed("two-transfers", ScriptWriter(kLpt1)
                            .Bytes(transfer(bands, 1))
                            .Bytes(transfer(bands, 2)));

  // Headers the cycle turns down, and time-outs in the header.
  seed("header-4-layers", ScriptWriter(kLpt1).Bytes(Header('D', 'S', 4)));
  seed("header-0-layers", ScriptWriter(kLpt1).Bytes(Header('D', 'S', 0)));
  seed("header-1-layer-no-marks",
       ScriptWriter(kLpt1).Bytes(Concat(Header(0, 0, 1), EncodeLayers(bands, 1))));
  seed("second-byte-timeout", ScriptWriter(kLpt1)
                                  .Bytes(Bytes{'D'})
                                  .Hold(kIdleStatus, kTimeOutReads)
                                  .Bytes(Concat(Bytes{3}, EncodeLayers(bands, 3))));
  seed("third-byte-timeout",
       ScriptWriter(kLpt1).Bytes(Bytes{'D', 'S'}).Hold(kIdleStatus, kTimeOutReads));

  // Transfers cut short.
  const Bytes two = transfer(bands, 2);
  seed("cut-after-5000-layer-bytes", ScriptWriter(kLpt1).Bytes({two.begin(), two.begin() + 5003}));
  seed("cut-in-last-byte", ScriptWriter(kLpt1)
                               .Bytes({two.begin(), two.end() - 1})
                               .Hold(0xDF, 1)
                               .Hold(kIdleStatus, 4)
                               .Hold(0xEF, 1));

  // The model's own line states in the header, then the layers sent cleanly.
  const Bytes oneLayer = transfer(bands, 1);
  const Bytes layers(oneLayer.begin() + 3, oneLayer.end());
  const auto modelHeader = [&](std::vector<BitFault> faults, SimulatedCalculator::Options options) {
    return RecordModel(oneLayer, std::move(faults), options, 3);
  };
  // Both lines low reads as a 0: harmless on a 0 bit, it turns "S" into "Q" on a 1.
  seed("model-both-lines-low", ScriptWriter(kLpt1)
                                   .Readings(modelHeader({{.bit = 0, .bothLow = true},
                                                          {.bit = 10, .bothLow = true},
                                                          {.bit = 17, .bothLow = true}},
                                                         {}))
                                   .Bytes(layers));
  seed("model-both-lines-low-on-a-one",
       ScriptWriter(kLpt1).Readings(modelHeader({{.bit = 9, .bothLow = true}}, {})).Bytes(layers));
  seed("model-stall-under-limit",
       ScriptWriter(kLpt1)
           .Readings(modelHeader({{.bit = 5, .stallSteps = 19900}}, {}))
           .Bytes(layers));
  seed("model-stalls-add-up",
       ScriptWriter(kLpt1).Readings(modelHeader(
           {{.bit = 1, .stallSteps = 7000}, {.bit = 4, .stallSteps = 7000},
            {.bit = 7, .stallSteps = 7000}},
           {})));
  seed("model-slow-calculator",
       ScriptWriter(kLpt2).Readings(modelHeader({}, {.responseDelay = 3})).Bytes(layers));
}

// The set-up bytes (the model asked, every byte taken) and what a calculator
// of `model` answers to a request at its own address; for auto what each
// model answers to the search, the ready check and the version included.
void WriteScreenRequestSeeds(const fs::path& dir) {
  constexpr uint8_t kAllTaken = 31;
  const auto answer = [](CalculatorModel model, bool badChecksumOnce, const Bytes& asked) {
    ScreenResponder responder(model);
    responder.SetScreen(Bands());
    if (badChecksumOnce) responder.FailChecksumOnce();
    const uint8_t address = CalculatorRowOf(model).pcId;
    Bytes bytes;
    for (uint8_t byte : asked) bytes = Concat(bytes, responder.Take(byte));
    for (uint8_t command : {uint8_t{0x6D}, uint8_t{0x5A}}) {
      for (uint8_t byte : Bytes{address, command, 0, 0}) bytes = Concat(bytes, responder.Take(byte));
      if (!badChecksumOnce) break;
    }
    return bytes;
  };
  for (size_t i = 0; i < kCalculatorRows.size(); ++i) {
    const CalculatorRow& row = kCalculatorRows[i];
    if (!OnLinkPort(row)) continue;
    const Bytes good = answer(row.model, false, {});
    Write(dir / (std::string(row.option) + "-answered"), Concat({uint8_t(i), kAllTaken}, good));
    Write(dir / (std::string(row.option) + "-cut"),
          Concat({uint8_t(i), kAllTaken}, Bytes(good.begin(), good.begin() + 100)));
    // Auto's search as this model meets it: the ready check (answered or
    // not), the version where it tells, then the request at its address.
    Bytes search = {0x00, 0x68, 0, 0};
    if (row.readyCheck && (row.model == CalculatorModel::kTi83Plus || row.model == CalculatorModel::kTi84Plus))
      search = Concat(search, Bytes{0x23, 0x2D, 0, 0, 0x23, 0x09, 0, 0, 0x23, 0x56, 0, 0});
    Write(dir / (std::string("auto-") + row.option), Concat({0, kAllTaken}, answer(row.model, false, search)));
  }
  Write(dir / "ti92-bad-checksum-once", Concat({1, kAllTaken}, answer(CalculatorModel::kTi92, true, {})));
  Write(dir / "ti86-bad-checksum-once", Concat({12, kAllTaken}, answer(CalculatorModel::kTi86, true, {})));
  Write(dir / "silence", {0, kAllTaken});
  Write(dir / "request-not-taken", Concat({1, 2}, answer(CalculatorModel::kTi92, false, {})));
  // A TI-84 Plus's id with a screen of a TI-86's size.
  Bytes wrongSize = {0x73, 0x56, 0, 0, 0x73, 0x15, 0x00, 0x04};
  wrongSize.resize(wrongSize.size() + 1024 + 2, 0);
  Write(dir / "ti84plus-screen-of-another-size", Concat({10, kAllTaken}, wrongSize));
}

void WriteSettingsSeed(const fs::path& file, int32_t number, const std::string& text) {
  Bytes bytes(4);
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(number) >> (8 * i));
  bytes.insert(bytes.end(), text.begin(), text.end());
  Write(file, bytes);
}

void WriteSettingsSeeds(const fs::path& dir) {
  struct Seed {
    const char* name;
    int32_t number;
    std::string text;
  };
  const std::vector<Seed> seeds = {
      {"empty", 2, ""},
      {"lpt2", 1, "[Settings]\nLPT=2\n"},
      {"crlf-hex", 2, "[Settings]\r\nLPT=0x2\r\n"},
      {"dollar-hex", 1, "[Settings]\nLPT=$2\n"},
      {"plus-sign", -5, "[Settings]\nLPT=+2\n"},
      {"leading-zero", 0, "[Settings]\nLPT=02"},
      {"not-a-number", 2, "[Settings]\nLPT=abc\n"},
      {"empty-value", 2, "[Settings]\nLPT=\n"},
      {"out-of-range", 3, "[Settings]\nLPT=2147483648\n[Other]\nLPT=7\n"},
      {"lowest", -2147483647 - 1, "[Settings]\nLPT=-2147483648\n"},
      {"hex-high-bit", 1, "[settings]\nlpt=$FFFFFFFF\n"},
      {"spaced", 2, "  [ Settings ]  \n\t LPT \t=  \"  7 \"  \n"},
      {"quoted", 1, "[Settings]\nLPT='2'\nLPT=1\n"},
      {"comments", 2, "; the port\n[Settings]\n;LPT=1\nOther=x\n\n\nLPT=1\n[Next]\nA=b\n"},
      {"other-sections", 1, "[First]\nLPT=2\n[Second]\nkey=value"},
      {"bom", 2, "\xEF\xBB\xBF[Settings]\nLPT=2\n"},
      {"no-equals", 2, "[Settings]\nLPT\nLPT 2\n"},
      {"unclosed-section", 1, "[Settings\nLPT=2\n"},
      {"unclosed-section-ending-in-cr", 2, "[Settings\r"},
      {"nul-and-cr", 2, std::string("[Settings]\r\nLPT=1\r\r\nX=\0y\n", 23)},
      {"long-value", 2, "[Settings]\nLPT=" + std::string(1100, '1') + "\n"},
      {"spaces-before-hex", 2, "[Settings]\nLPT=  0x5\nA=0x\n"},
  };
  for (const Seed& seed : seeds) WriteSettingsSeed(dir / seed.name, seed.number, seed.text);
}

}  // namespace

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  fs::create_directories(root / "link");
  fs::create_directories(root / "settings");
  fs::create_directories(root / "screen_request");
  fs::create_directories(root / "usb_answers");
  WriteLinkSeeds(root / "link");
  WriteScreenRequestSeeds(root / "screen_request");
  WriteSettingsSeeds(root / "settings");
  WriteUsbAnswerSeeds(root / "usb_answers");
  return 0;
}
