#include "tools/CaptureCommand.h"

#include <chrono>

#include "link/CableValue.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kNumberMark = "{}";

}  // namespace

std::string CaptureUsage() {
  return "Usage: lumigrab-capture [--port lpt1|lpt2 | --cable CABLE]\n"
         "                        [--virtual-cable FILE [--access-time MICROSECONDS] | --demo]\n"
         "                        [--count N] [--wait SECONDS] [--verbose] OUTPUT\n"
         "Receives pictures from a TI-92 and saves each one as a BMP file.\n"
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
         "  --wait SECONDS        give up when the pictures have not all arrived after\n"
         "                        this long (default: wait for as long as it takes)\n"
         "  --access-time MICROSECONDS\n"
         "                        make each access to the virtual cable take at least\n"
         "                        this long (default 1, as on a real port). The time-out\n"
         "                        for a byte, 20000 polls, grows with it; meant for a\n"
         "                        busy machine, where the other end is not always running\n"
         "  --help                show this text and exit\n"
         "\n"
         "Each status text is printed to standard error as it is shown, and the name\n"
         "of each saved file to standard output. Files are replaced whole or not at all.\n"
         "\n"
         "Exit status: 0 all pictures saved; 1 the port or a file could not be used;\n"
         "2 bad arguments; 3 --wait passed first.\n";
}

CaptureCommand ParseCaptureCommand(const std::vector<std::string>& words) {
  CaptureCommand command;
  CaptureOptions& options = command.options;
  auto fail = [&command](const std::string& why) { return command.Refuse(why); };

  bool sourceGiven = false;
  bool accessTimeGiven = false;
  bool outputGiven = false;
  WordReader reader(words);
  while (!reader.AtEnd()) {
    const std::string word = reader.Take();
    if (word == "--help" || word == "-h") {
      command.action = CaptureCommand::Action::kHelp;
      return command;
    }
    if (word == "--demo" || word == "--virtual-cable" || word == "--cable") {
      if (sourceGiven)
        return fail("only one of --demo, --virtual-cable and --cable can be given, and only once");
      sourceGiven = true;
      if (word == "--demo") {
        options.backend.kind = BackendChoice::Kind::kDemo;
      } else if (word == "--cable") {
        const auto value = reader.TakeValue();
        if (!value) return fail(std::string("--cable needs a cable: ") + kCableForms);
        if (const std::string problem = ParseCableValue(*value, options.backend); !problem.empty())
          return fail(problem);
      } else {
        const auto file = reader.TakeValue();
        if (!file || file->empty()) return fail("--virtual-cable needs a file name");
        options.backend.kind = BackendChoice::Kind::kVirtualCable;
        options.backend.cablePath = *file;
      }
    } else if (word == "--verbose") {
      options.backend.verbose = true;
    } else if (word == "--port") {
      const auto port = reader.TakeValue();
      if (port == "lpt1" || port == "LPT1") {
        options.portIndex = 0;
      } else if (port == "lpt2" || port == "LPT2") {
        options.portIndex = 1;
      } else {
        return fail("--port needs lpt1 or lpt2");
      }
    } else if (word == "--count") {
      const auto text = reader.TakeValue();
      const auto count = text ? ParsePositive(*text) : std::nullopt;
      if (!count) return fail("--count needs a whole number from 1 up");
      options.count = *count;
    } else if (word == "--wait") {
      const auto text = reader.TakeValue();
      const auto seconds = text ? ParseSeconds(*text) : std::nullopt;
      if (!seconds) return fail("--wait needs a number of seconds from 0 up");
      options.waitSeconds = seconds;
    } else if (word == "--access-time") {
      const auto text = reader.TakeValue();
      const auto microseconds = text ? ParsePositive(*text) : std::nullopt;
      if (!microseconds) return fail("--access-time needs a whole number of microseconds from 1 up");
      options.backend.cableAccessTime = std::chrono::microseconds(*microseconds);
      accessTimeGiven = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return fail("unknown option " + word);
    } else {
      if (outputGiven) return fail("only one OUTPUT file name may be given");
      outputGiven = true;
      options.output = word;
    }
  }
  if (!outputGiven || options.output.empty()) return fail("no OUTPUT file name given");
  if (accessTimeGiven && options.backend.kind != BackendChoice::Kind::kVirtualCable)
    return fail("--access-time is for a virtual cable only");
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
