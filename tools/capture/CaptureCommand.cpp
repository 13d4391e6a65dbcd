#include "tools/capture/CaptureCommand.h"

#include <chrono>

#include "chooser/LinkOption.h"
#include "tools/common/ToolArguments.h"

namespace {

constexpr const char* kNumberMark = "{}";

}  // namespace

std::string CaptureUsage() {
  return "Usage: lumigrab-capture [--port lpt1|lpt2 | --cable CABLE]\n"
         "                        [--virtual-cable FILE [--access-time MICROSECONDS] | --demo]\n"
         "                        [--count N | --request-screen] [--wait SECONDS]\n"
         "                        [--format bmp|png] [--scale N] [--verbose] [--] OUTPUT\n"
         "       lumigrab-capture [link options as above] [--request-screen [--interval SECONDS]]\n"
         "                        [--count N] [--wait SECONDS] [--scale N] --record OUT.gif\n"
         "       lumigrab-capture --help | --version\n"
         "Receives pictures from a TI-92 and saves each one as a BMP or PNG file, or\n"
         "writes it to standard output, or records them all as an animated GIF.\n"
         "\n"
         "  --port lpt1|lpt2      the parallel port the calculator is on (default lpt1)\n"
         "  --cable CABLE         the cable the calculator is on instead, one of\n"
         "                          parport:/dev/parportN  a parallel port or card by its device\n"
         "                          silverlink             the USB link cable\n"
         "                          graylink:DEVICE        the grey serial cable (DEVICE as\n"
         "                                                 /dev/ttyS0 or /dev/ttyUSB0)\n"
         "                          blacklink:DEVICE       the black serial cable\n"
         "  --verbose             show the cable library's own messages\n"
         "  --virtual-cable FILE  listen on the virtual cable FILE instead (created if\n"
         "                        missing); it stands behind both ports\n"
         "  --demo                listen to the built-in demo calculator instead\n"
         "  --count N             how many pictures to receive (default 1). With more\n"
         "                        than one, OUTPUT must contain {}, which becomes the\n"
         "                        picture's number from 1 (it does with one, too).\n"
         "                        With --record: the recording ends after N pictures\n"
         "                        (default: when stopped)\n"
         "  --request-screen      sends the calculator a screen request and saves the\n"
         "                        screen it answers with (one layer); with --wait S,\n"
         "                        gives up after S seconds. With --record: asks again\n"
         "                        and again, so nothing need run on the calculator\n"
         "  --wait SECONDS        give up when the pictures have not all arrived after\n"
         "                        this long (default: wait for as long as it takes;\n"
         "                        1e8 seconds, over three years, or more is for ever).\n"
         "                        With --record: the recording ends after this long\n"
         "  --format bmp|png      the format to write, whatever OUTPUT's name (default:\n"
         "                        PNG for a name ending in .png, otherwise BMP)\n"
         "  --scale N             enlarge every picture written N times (1 to 8, default\n"
         "                        1): each pixel becomes an N x N square, no smoothing\n"
         "  --record OUT.gif      instead of OUTPUT: every picture that arrives becomes\n"
         "                        a frame of the animated GIF OUT.gif, written as it\n"
         "                        arrives; an unchanged screen lengthens the frame\n"
         "                        before it. SIGINT (Ctrl+C) or SIGTERM ends the\n"
         "                        recording, the file whole with every frame so far\n"
         "  --interval SECONDS    with --record --request-screen: ask this long after\n"
         "                        the request before (default: as soon as the answer\n"
         "                        is in; 1e8 seconds or more is for ever)\n"
         "  --access-time MICROSECONDS\n"
         "                        make each access to the virtual cable take at least\n"
         "                        this long (default 1, as on a real port). The time-out\n"
         "                        for a byte, 20000 polls, grows with it; meant for a\n"
         "                        busy machine, where the other end is not always running\n"
         "  --help                show this text and exit\n"
         "  --version             show the version and exit\n"
         "  --                    end of the options: OUTPUT may start with -\n"
         "\n"
         "Each status text is printed to standard error as it is shown, and the name\n"
         "of each saved file to standard output. Files are replaced whole or not at all.\n"
         "OUTPUT - writes the picture to standard output instead, to be piped, and\n"
         "nothing else goes there: no file name, and whatever the cable library would\n"
         "print there goes to standard error. OUTPUT is checked before anything is\n"
         "asked of the calculator: a folder that is missing or takes no new file is\n"
         "reported at once, and no picture is lost for it. So is OUT.gif, and its name\n"
         "is printed once the recording is closed. A transfer or request that fails\n"
         "during a recording is reported, and the recording goes on.\n"
         "\n"
         "Exit status: 0 all pictures saved, or a recording that holds at least one\n"
         "frame; 1 the port, a file or standard output could not be used (a recording\n"
         "keeps the frames so far); 2 bad arguments; 3 --wait passed first, or a\n"
         "recording was stopped before any picture arrived.\n";
}

namespace {

enum CaptureOptionId : int {
  kPortOption = kFirstToolOption,
  kCableOption,
  kVirtualCableOption,
  kDemoOption,
  kVerboseOption,
  kCountOption,
  kRequestScreenOption,
  kWaitOption,
  kFormatOption,
  kAccessTimeOption,
  kScaleOption,
  kRecordOption,
  kIntervalOption,
};

const std::vector<option> kCaptureOptions = {
    {"port", required_argument, nullptr, kPortOption},
    {"cable", required_argument, nullptr, kCableOption},
    {"virtual-cable", required_argument, nullptr, kVirtualCableOption},
    {"demo", no_argument, nullptr, kDemoOption},
    {"verbose", no_argument, nullptr, kVerboseOption},
    {"count", required_argument, nullptr, kCountOption},
    {"request-screen", no_argument, nullptr, kRequestScreenOption},
    {"wait", required_argument, nullptr, kWaitOption},
    {"format", required_argument, nullptr, kFormatOption},
    {"access-time", required_argument, nullptr, kAccessTimeOption},
    {"scale", required_argument, nullptr, kScaleOption},
    {"record", required_argument, nullptr, kRecordOption},
    {"interval", required_argument, nullptr, kIntervalOption},
};

bool IsEither(const std::optional<std::string>& value, const char* lower, const char* upper) {
  return value == lower || value == upper;
}

// The link options go to the chooser as they are given.
const char* LinkOptionName(int id) {
  return id == kDemoOption ? "--demo" : id == kCableOption ? "--cable" : "--virtual-cable";
}

}  // namespace

CaptureCommand ParseCaptureCommand(const std::vector<std::string>& words) {
  CaptureCommand command;
  CaptureOptions& options = command.options;
  auto fail = [&command](const std::string& why) { return command.Refuse(why); };

  bool sourceGiven = false;
  bool portGiven = false;
  bool cableGiven = false;
  bool accessTimeGiven = false;
  bool outputGiven = false;
  bool countGiven = false;
  const bool read = ReadOptions(command, words, kCaptureOptions, [&](const OptionReader::Item& item) {
    const std::optional<std::string>& value = item.value;
    switch (item.id) {
      case kDemoOption:
      case kCableOption:
      case kVirtualCableOption:
        if (sourceGiven)
          return std::string("only one of --demo, --virtual-cable and --cable can be given, and only once");
        sourceGiven = true;
        cableGiven = item.id == kCableOption;
        if (cableGiven && !value) return "--cable needs a cable: " + CableForms();
        return ChooseLink(LinkOptionName(item.id), value.value_or(""), options.backend);
      case kVerboseOption:
        options.backend.verbose = true;
        break;
      case kPortOption:
        portGiven = true;
        if (IsEither(value, "lpt1", "LPT1")) {
          options.portIndex = 0;
        } else if (IsEither(value, "lpt2", "LPT2")) {
          options.portIndex = 1;
        } else {
          return std::string("--port needs lpt1 or lpt2");
        }
        break;
      case kCountOption:
        countGiven = true;
        return ReadCount(value, options.count);
      case kRequestScreenOption:
        options.requestScreen = true;
        break;
      case kWaitOption:
        options.waitSeconds = ParseSeconds(value);
        if (!options.waitSeconds) return std::string("--wait needs a number of seconds from 0 up");
        break;
      case kFormatOption:
        if (IsEither(value, "bmp", "BMP")) {
          options.format = PictureFormat::kBmp;
        } else if (IsEither(value, "png", "PNG")) {
          options.format = PictureFormat::kPng;
        } else {
          return std::string("--format needs bmp or png");
        }
        break;
      case kAccessTimeOption: {
        const auto microseconds = ParsePositive(value);
        if (!microseconds)
          return std::string("--access-time needs a whole number of microseconds from 1 up");
        options.backend.cableAccessTime = std::chrono::microseconds(*microseconds);
        accessTimeGiven = true;
        break;
      }
      case kScaleOption: {
        const auto scale = ParsePositive(value);
        if (!scale || *scale > kMaxScale) return std::string("--scale needs a whole number from 1 to 8");
        options.scale = *scale;
        break;
      }
      case kRecordOption:
        if (!value || value->empty()) return std::string("--record needs a GIF file name");
        if (*value == kStandardOutput)
          return std::string("--record needs a file name: a recording cannot go to standard output");
        options.record = *value;
        break;
      case kIntervalOption:
        options.intervalSeconds = ParseSeconds(value);
        if (!options.intervalSeconds)
          return std::string("--interval needs a number of seconds from 0 up");
        break;
      case OptionReader::kOperand:
        if (outputGiven) return std::string("only one OUTPUT file name may be given");
        outputGiven = true;
        options.output = *value;
        break;
    }
    return std::string();
  });
  if (!read) return command;
  const bool recording = !options.record.empty();
  if (recording && outputGiven) return fail("OUTPUT and --record cannot both be given");
  if (options.intervalSeconds && !(recording && options.requestScreen))
    return fail("--interval goes with --record and --request-screen");
  if (recording && options.format) return fail("--format is for OUTPUT: a recording is a GIF");
  if (!recording && (!outputGiven || options.output.empty())) return fail("no OUTPUT file name given");
  // The usage shows them as alternatives: a cable is found by its own name,
  // not behind a port.
  if (portGiven && cableGiven) return fail("--port and --cable cannot both be given");
  if (accessTimeGiven && !RowOf(options.backend.kind).pacedAccess)
    return fail("--access-time is for a virtual cable only");
  if (recording) {
    if (!countGiven) options.count = kUntilStopped;
    return command;
  }
  if (options.requestScreen && options.count > 1)
    return fail("--request-screen asks for one screen: it cannot go with --count above 1");
  if (options.count > 1 && options.output == kStandardOutput)
    return fail("with --count above 1, OUTPUT cannot be - (standard output takes one picture)");
  if (options.count > 1 && options.output.find(kNumberMark) == std::string::npos)
    return fail("with --count above 1, OUTPUT must contain {} for the picture's number");
  return command;
}

std::string OutputPath(const std::string& pattern, int number) {
  const std::string mark = kNumberMark;
  const std::string digits = std::to_string(number);
  std::string path;
  size_t from = 0;
  for (size_t at; (at = pattern.find(mark, from)) != std::string::npos; from = at + mark.size())
    path += pattern.substr(from, at - from) + digits;
  return path + pattern.substr(from);
}
