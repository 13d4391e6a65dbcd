/*
 * Turns the words of the command line into a CaptureCommand, or into a refusal with its reason.
 * ReadOptions hands each option to a lambda, which stores the value or returns a complaint, an
 * empty string meaning that the option was taken. Rules between options are checked after all
 * words are read, so they hold in whatever order the options come. The name pattern accepted here
 * is later turned into a file name for each picture by OutputPath.
 */
#include "tools/capture/CaptureCommand.h"

#include <chrono>

#include "chooser/LinkOption.h"
#include "tools/common/ToolArguments.h"

namespace lumigrab {

namespace {

// Shared by the check on --count and by OutputPath, so that what the check accepts is what gets
// replaced.
constexpr const char* kNumberMark = "{}";

}  // namespace

namespace {

// Each id ties a row of kCaptureOptions to its case in ParseCaptureCommand; a new option needs all
// three.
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
  kModelOption,
  kFullOption,
  kSharedCableOption,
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
    {"model", required_argument, nullptr, kModelOption},
    {"full", no_argument, nullptr, kFullOption},
    {"shared-cable", no_argument, nullptr, kSharedCableOption},
};

// Whether value is name in any case.
bool IsNamed(const std::optional<std::string>& value, const char* name) {
  // Only value is lowered, so name has to be given in lower case.
  return value && LowerCase(*value) == name;
}

// Whether value is a whole number above most (parsed: what ParsePositive
// made of it), however many digits it has.
bool IsLargeNumber(const std::optional<std::string>& value, std::optional<int> parsed, long long most) {
  // A sign, a point or a blank ends it here, so "-5" and "1.5" do not count as large and get the
  // general complaint.
  if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string::npos) return false;
  // With a most of 75, "76" parses and is larger. "99999999999" does not fit an int, so nothing
  // was parsed, but its nonzero digits make it large. "000" was not parsed either, yet holds zeros
  // alone and is not large.
  if (parsed) return *parsed > most;
  return value->find_first_not_of('0') != std::string::npos;  // too long for an int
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
  bool modelGiven = false;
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
        // --demo brings no value and passes an empty one. What ChooseLink returns is the
        // complaint, handed on as the lambda's own.
        return ChooseLink(LinkOptionName(item.id), value.value_or(""), options.backend);
      case kVerboseOption:
        options.backend.verbose = true;
        break;
      case kPortOption:
        // Kept twice: the local flag serves the clash with --cable below, the one in options keeps
        // FindCalculator from turning to USB.
        portGiven = true;
        options.portGiven = true;
        if (IsNamed(value, "lpt1")) {
          options.portIndex = 0;
        } else if (IsNamed(value, "lpt2")) {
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
        // A recording has --record of its own: only formats of a still picture are taken.
        if (const FileFormatRow* row = value ? FileFormatNamed(*value) : nullptr; row && row->encode) {
          options.format = row->format;
        } else {
          return "--format needs " + StillFormatNames(" or ");
        }
        break;
      case kAccessTimeOption: {
        const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(kLongestCableAccessTime);
        const auto microseconds = ParsePositive(value);
        // Asked before the test for a missing number, since a number too long for an int has no
        // parsed value and would otherwise get the general complaint instead of the limit.
        if (IsLargeNumber(value, microseconds, longest.count()))
          return "--access-time is at most " + std::to_string(longest.count()) +
                 " microseconds: a byte's 20000 polls would otherwise outlast the calculator's wait of 1.5 s";
        if (!microseconds)
          return "--access-time needs a whole number of microseconds from 1 to " +
                 std::to_string(longest.count());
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
        // An empty name cannot be let through: everywhere else an empty record means that no
        // recording was asked for.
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
      case kModelOption:
        if (modelGiven) return std::string("--model can be given only once");
        modelGiven = true;
        return ReadModel(value, options.backend.model);
      case kFullOption:
        options.full = true;
        break;
      case kSharedCableOption:
        options.backend.sharedCable = true;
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
  // The flag is tested and not the model, because a model equal to the default would look as if
  // none had been given.
  if (modelGiven && !options.requestScreen) return fail("--model goes with --request-screen");
  if (options.full && !options.requestScreen) return fail("--full goes with --request-screen");
  if (recording && options.format) return fail("--format is for OUTPUT: a recording is a GIF");
  // An OUTPUT given as an empty word has set outputGiven, so its emptiness is tested as well.
  if (!recording && (!outputGiven || options.output.empty())) return fail("no OUTPUT file name given");
  // The usage shows them as alternatives: a cable is found by its own name,
  // not behind a port.
  if (portGiven && cableGiven) return fail("--port and --cable cannot both be given");
  if (accessTimeGiven && !RowOf(options.backend.kind).pacedAccess)
    return fail("--access-time is for a virtual cable only");
  if (options.backend.sharedCable && options.backend.kind != LinkKind::kVirtualCable)
    return fail("--shared-cable is for a virtual cable only");
  if (RowOf(options.backend.kind).requestsOnly && !options.requestScreen)
    return fail(std::string("--cable ") + RowOf(options.backend.kind).name +
                " answers screen requests only: it needs --request-screen");
  if (recording) {
    // The flag tells the default count of 1 from an explicit --count 1: the first becomes
    // kUntilStopped, the second ends the recording after one picture. The return skips the rules
    // below, which are for still pictures; a recording may request many screens.
    if (!countGiven) options.count = kUntilStopped;
    return command;
  }
  if (options.requestScreen && options.count > 1)
    return fail("--request-screen asks for one screen: it cannot go with --count above 1");
  if (options.count > 1 && options.output == kStandardOutput)
    return fail("with --count above 1, OUTPUT cannot be - (standard output takes one picture)");
  // Without the mark all pictures would go to one name, each replacing the one before. With a
  // count of 1 the mark may be there or not.
  if (options.count > 1 && options.output.find(kNumberMark) == std::string::npos)
    return fail("with --count above 1, OUTPUT must contain {} for the picture's number");
  return command;
}

std::string OutputPath(const std::string& pattern, int number) {
  const std::string mark = kNumberMark;
  const std::string digits = std::to_string(number);
  std::string path;
  size_t from = 0;
  // The search goes on behind the mark in pattern, so inserted digits are not searched. For
  // "a{}b{}" and 7, the first mark at 1 gives "a7" and from 3, the second at 4 gives "a7b7" and
  // from 6, and the rest is empty. A pattern without a mark comes back unchanged.
  for (size_t at; (at = pattern.find(mark, from)) != std::string::npos; from = at + mark.size())
    path += pattern.substr(from, at - from) + digits;
  return path + pattern.substr(from);
}

}  // namespace lumigrab
