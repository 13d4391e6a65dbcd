/*
 * Turns the words after the program's name into the options virtual-ti92 runs with, and builds its
 * help text. Parsing has two stages: ReadOptions hands what it finds to a lambda, which stores a
 * value in command.options or returns a complaint; rules that span several options are checked
 * after reading, so the order of the words does not matter to them. The option table also supplies
 * the name used when an option clashes with --listen. No cable or picture is opened here: main
 * passes the command and the help to AnswerWithoutRunning first, and goes on when that returns no
 * status.
 */
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

#include <sstream>

#include "tools/common/HelpText.h"
#include "tools/common/ToolArguments.h"

namespace lumigrab {

namespace {

// Where the options' texts start in the help.
constexpr size_t kTextColumn = 22;

// "B0,B1,B2", each 0 to 255 in decimal.
std::optional<std::array<uint8_t, 3>> ParseHeader(const std::string& text) {
  // "68,83,1" is split at its commas and gives the bytes 68, 83 and 1. Empty text yields no part,
  // so the count check at the end refuses it before text.back() is evaluated, which an empty
  // string does not allow.
  std::array<uint8_t, 3> header{};
  std::istringstream in(text);
  std::string part;
  size_t parts = 0;
  while (std::getline(in, part, ',')) {
    // A fourth part is refused here, before it could be written past the end of the array.
    if (parts == header.size()) return std::nullopt;
    // Zero is a valid header byte but not a positive number, so it is recognised before
    // ParsePositive is asked.
    const bool zero = part == "0";
    const auto value = zero ? std::optional<int>(0) : ParsePositive(part);
    // The bound has to come before the cast, which keeps the low eight bits: 256 would be stored
    // as 0.
    if (!value || *value > 255) return std::nullopt;
    header[parts++] = static_cast<uint8_t>(*value);
  }
  // getline yields no empty part after a final comma, so "1,2,3," also counts three parts; the
  // look at the last character is what refuses it.
  if (parts != header.size() || text.back() == ',') return std::nullopt;
  return header;
}

// An option added here also needs a row in the table and a case in the switch, and a place in
// IsSendingOption if it means nothing with --listen.
enum VirtualCalculatorOptionId : int {
  kCableOption = kFirstToolOption,
  kImageOption,
  kLayersOption,
  kCountOption,
  kIntervalOption,
  kHeaderOption,
  kStopAfterOption,
  kBadChecksumOnceOption,
  kModelOption,
  kAnyAddressOption,
  kListenOption,
  kSharedCableOption,
};

// The null third field makes getopt_long return the fourth, the id, instead of storing it in a
// variable.
const std::vector<option> kVirtualCalculatorOptions = {
    {"cable", required_argument, nullptr, kCableOption},
    {"image", required_argument, nullptr, kImageOption},
    {"layers", required_argument, nullptr, kLayersOption},
    {"count", required_argument, nullptr, kCountOption},
    {"interval", required_argument, nullptr, kIntervalOption},
    {"header", required_argument, nullptr, kHeaderOption},
    {"stop-after", required_argument, nullptr, kStopAfterOption},
    {"bad-checksum-once", no_argument, nullptr, kBadChecksumOnceOption},
    {"model", required_argument, nullptr, kModelOption},
    {"any-address", no_argument, nullptr, kAnyAddressOption},
    {"listen", no_argument, nullptr, kListenOption},
    {"shared-cable", no_argument, nullptr, kSharedCableOption},
};

// The options that say how often pictures are sent and how their transfer
// goes wrong, which mean nothing to a calculator that sends none (--layers
// still chooses the built-in screen it answers with).
bool IsSendingOption(int id) {
  // --image and --bad-checksum-once are left out on purpose: a calculator that listens still
  // answers with a picture and a checksum, so both keep their meaning there.
  return id == kCountOption || id == kIntervalOption || id == kHeaderOption || id == kStopAfterOption;
}

}  // namespace

// The defaults quoted in the text (3 layers, 1 time, 3 seconds) are typed by hand and must follow
// those in VirtualCalculatorOptions. The hand-wrapped entries start their texts at column 22,
// which is why HelpEntry gets kTextColumn for the one entry built at run time.
std::string VirtualCalculatorUsage() {
  return "Usage: virtual-ti92 --cable FILE [--image PICTURE] [--layers 1|2|3] [--count N]\n"
         "                    [--interval SECONDS] [--header B0,B1,B2] [--stop-after BYTES]\n"
         "                    [--bad-checksum-once] [--model MODEL] [--any-address]\n"
         "                    [--shared-cable]\n"
         "       virtual-ti92 --cable FILE --listen [--image PICTURE] [--model MODEL]\n"
         "                    [--any-address] [--bad-checksum-once] [--shared-cable]\n"
         "       virtual-ti92 --help | --version\n"
         "Plays a TI-92 at the far end of a virtual cable: sends a picture N times, then\n"
         "exits. With --listen it only answers the PC's screen requests.\n"
         "\n"
         "  --cable FILE        the virtual cable file (created if missing, for its\n"
         "                      maker alone: mode 0600)\n"
         "  --image PICTURE     the picture to send: PNG, BMP, PGM or another format Qt\n"
         "                      reads. A 240 x 128 picture is sent as it is; any other\n"
         "                      size is scaled to fit inside 240 x 128, keeping its\n"
         "                      proportions, and centred on white. Transparent parts\n"
         "                      are white. Without it, a built-in test screen is sent.\n"
         "  --layers 1|2|3      layers to send (default 3); each pixel becomes the\n"
         "                      nearest grey that many layers can show\n"
         "  --count N           how many times to send it (default 1)\n"
         "  --interval SECONDS  pause from the end of one transfer to the start of the\n"
         "                      next (default 3); meanwhile it answers screen\n"
         "                      requests with its picture reduced to one layer;\n"
         "                      1e8 seconds (over three years) or more is for ever\n"
         "  --header B0,B1,B2   send these bytes (0-255) as the header instead of\n"
         "                      68,83,layers\n"
         "  --stop-after BYTES  stop the transfer after this many bytes, header included\n"
         "  --bad-checksum-once\n"
         "                      answers the first screen request with a bad checksum,\n"
         "                      to show that the PC asks again\n" +
         HelpEntry("  --model MODEL",
                   "the calculator it answers screen requests as, one of " +
                       ModelChoices("the default: a TI-92", true) +
                       "; it takes up only a request addressed to an id that model takes, as the "
                       "calculator does, and drops anything else",
                   kTextColumn) +
         "  --any-address       take up a screen request addressed to any model\n"
         "  --listen            send no picture: only answer screen requests, for as\n"
         "                      long as it runs (until SIGINT or SIGTERM); --count,\n"
         "                      --interval, --header and --stop-after cannot go with it\n"
         "  --shared-cable      use the cable even though another user owns it or\n"
         "                      others may write it: it is shared on purpose.\n"
         "                      Without it such a cable is refused\n"
         "  --help              show this text and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "--header and --stop-after inject faults into the first transfer only; the\n"
         "ones after it are whole, to show that the PC recovers. Like the calculator,\n"
         "it gives up on a transfer when the PC leaves one step of the handshake\n"
         "unanswered for 1.5 s, and releases both lines; only the first bit of each\n"
         "transfer waits up to 10 s for the PC's answer, so that a PC still busy with\n"
         "the picture before catches the next one.\n"
         "\n"
         "Only one calculator can be on a cable at a time. A line that a killed\n"
         "calculator left held is let go when the next one starts, which then waits\n"
         "2 s before sending, so that a PC that was answering that line gives up.\n"
         "\n"
         "Exit status: 0 every transfer went through (one stopped as asked counts);\n"
         "1 the cable or the picture could not be used, or the cable file was cut\n"
         "short while in use; 2 bad arguments; 3 a transfer timed out; 130 interrupted\n"
         "(with --listen, 0: being stopped is how it ends).\n";
}

VirtualCalculatorCommand ParseVirtualCalculatorCommand(const std::vector<std::string>& words) {
  VirtualCalculatorCommand command;
  VirtualCalculatorOptions& options = command.options;
  // The first option given that is about the pictures sent, which a
  // calculator that only listens never sends.
  std::string sendingOption;
  bool modelGiven = false;
  // An empty string from the lambda accepts the option, any other text is the complaint. Its
  // return type is deduced, so every return must give a std::string; a bare literal among them
  // would not compile.
  const bool read = ReadOptions(command, words, kVirtualCalculatorOptions, [&](const OptionReader::Item& item) {
    const std::optional<std::string>& value = item.value;
    // The name is noted whether or not --listen has been seen, since that may still follow. With
    // --count 5 --interval 2 --listen the later complaint names --count, the first of the two.
    if (sendingOption.empty()) {
      for (const option& entry : kVirtualCalculatorOptions)
        if (entry.val == item.id && IsSendingOption(item.id)) sendingOption = std::string("--") + entry.name;
    }
    switch (item.id) {
      case kCableOption:
        // An empty name, as in "--cable=", must be refused here, because an empty options.cable
        // later stands for an option not given.
        if (!value || value->empty()) return std::string("--cable needs a file name");
        options.cable = *value;
        break;
      case kImageOption:
        // An empty image name means the built-in screen to main, so letting one through would
        // quietly send that instead.
        if (!value || value->empty()) return std::string("--image needs a file name");
        options.image = *value;
        break;
      case kLayersOption: {
        const auto layers = ParsePositive(value);
        // main takes sample screen number layers - 1, so this range keeps its index within 0 to 2.
        if (!layers || *layers > 3) return std::string("--layers needs 1, 2 or 3");
        options.layers = *layers;
        break;
      }
      case kCountOption:
        return ReadCount(value, options.count);
      case kIntervalOption: {
        const auto seconds = ParseSeconds(value);
        if (!seconds) return std::string("--interval needs a number of seconds from 0 up");
        options.intervalSeconds = *seconds;
        break;
      }
      case kHeaderOption:
        // A missing value and a malformed one both end as nullopt and share one complaint. The
        // third byte is not compared with --layers, so the two may disagree: 0,0,2 announces two
        // layers whatever is sent, and ReceptionCycle accepts it despite the marks.
        options.header = value ? ParseHeader(*value) : std::nullopt;
        if (!options.header) return std::string("--header needs three bytes 0-255, as in 68,83,1");
        break;
      case kStopAfterOption: {
        const auto bytes = ParsePositive(value);
        if (!bytes) return std::string("--stop-after needs a number of bytes from 1 up");
        // The value is known to be positive here, so the cast to an unsigned type cannot turn it
        // into a huge one.
        options.stopAfter = static_cast<size_t>(*bytes);
        break;
      }
      case kBadChecksumOnceOption:
        options.badChecksumOnce = true;
        break;
      case kModelOption: {
        if (modelGiven) return std::string("--model can be given only once");
        modelGiven = true;
        std::string problem = ReadModel(value, options.model);
        // Reachability is asked about only once ReadModel has accepted the name, so its own
        // complaint is passed on unchanged.
        if (problem.empty() && !UnreachableOnLinkPort(options.model).empty())
          problem = "--model " + *value + ": " + UnreachableOnLinkPort(options.model);
        return problem;
      }
      case kAnyAddressOption:
        options.anyAddress = true;
        break;
      case kListenOption:
        options.listen = true;
        break;
      case kSharedCableOption:
        options.sharedCable = true;
        break;
      case OptionReader::kOperand:
        return "unexpected argument " + *value;
    }
    return std::string();
  });
  // Returning at once keeps the checks below from replacing what ReadOptions left in the command,
  // such as a complaint about a bad value.
  if (!read) return command;
  // This comes before the clash with --listen, so "--listen --count 2" alone is told about the
  // missing cable first.
  if (options.cable.empty()) return command.Refuse("--cable FILE is required");
  if (options.listen && !sendingOption.empty())
    return command.Refuse(sendingOption + " is about the pictures sent: it cannot go with --listen, which "
                                          "sends none");
  return command;
}

}  // namespace lumigrab
