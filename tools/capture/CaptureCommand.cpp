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
         "                        [--format bmp|png] [--verbose] [--] OUTPUT\n"
         "       lumigrab-capture --help | --version\n"
         "Receives pictures from a TI-92 and saves each one as a BMP or PNG file, or\n"
         "writes it to standard output.\n"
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
         "                        picture's number from 1 (it does with one, too)\n"
         "  --request-screen      sends the calculator a screen request and saves the\n"
         "                        screen it answers with (one layer); with --wait S,\n"
         "                        gives up after S seconds\n"
         "  --wait SECONDS        give up when the pictures have not all arrived after\n"
         "                        this long (default: wait for as long as it takes;\n"
         "                        1e8 seconds, over three years, or more is for ever)\n"
         "  --format bmp|png      the format to write, whatever OUTPUT's name (default:\n"
         "                        PNG for a name ending in .png, otherwise BMP)\n"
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
         "reported at once, and no picture is lost for it.\n"
         "\n"
         "Exit status: 0 all pictures saved; 1 the port, a file or standard output\n"
         "could not be used; 2 bad arguments; 3 --wait passed first.\n";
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
      case OptionReader::kOperand:
        if (outputGiven) return std::string("only one OUTPUT file name may be given");
        outputGiven = true;
        options.output = *value;
        break;
    }
    return std::string();
  });
  if (!read) return command;
  if (!outputGiven || options.output.empty()) return fail("no OUTPUT file name given");
  // The usage shows them as alternatives: a cable is found by its own name,
  // not behind a port.
  if (portGiven && cableGiven) return fail("--port and --cable cannot both be given");
  if (accessTimeGiven && !RowOf(options.backend.kind).pacedAccess)
    return fail("--access-time is for a virtual cable only");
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
