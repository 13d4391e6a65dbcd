// The command line: what each option chooses, and the real program's answers
// and exit codes for --version and for options it does not know.
#include <QProcess>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "tests/support/TableLists.h"

namespace lumigrab {

namespace {

using Action = CommandLine::Action;
using Kind = BackendChoice::Kind;

// Each row goes through ParseCommandLine in this process, without starting the program. Both
// spellings of an option's value are covered: "--virtual-cable /tmp/cable" and
// "--virtual-cable=/tmp/other" must each give kVirtualCable with the path after the space or the
// equals sign.
TEST(CommandLineTest, OptionsChooseWhatTheProgramDoes) {
  const struct {
    QStringList arguments;
    Action action;
    // Compared only in rows that expect kRun; in the others kind and cablePath merely fill the
    // row.
    Kind kind;
    std::string cablePath;
  } cases[] = {
      {{}, Action::kRun, Kind::kHardware, ""},
      {{"--demo"}, Action::kRun, Kind::kDemo, ""},
      {{"--virtual-cable", "/tmp/cable"}, Action::kRun, Kind::kVirtualCable, "/tmp/cable"},
      {{"--virtual-cable=/tmp/other"}, Action::kRun, Kind::kVirtualCable, "/tmp/other"},
      {{"--version"}, Action::kVersion, Kind::kHardware, ""},
      {{"--help"}, Action::kHelp, Kind::kHardware, ""},
      {{"-h"}, Action::kHelp, Kind::kHardware, ""},
      {{"--bogus"}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable"}, Action::kError, Kind::kHardware, ""},  // the file is missing
      {{"picture.bmp"}, Action::kError, Kind::kHardware, ""},
      {{"--demo", "--virtual-cable", "/tmp/cable"}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable="}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable", ""}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable", "/tmp/a", "--virtual-cable", "/tmp/b"}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable=/tmp/a", "--virtual-cable=/tmp/a"}, Action::kError, Kind::kHardware, ""},
      {{"--virtual-cable", "/tmp/c", "--shared-cable"}, Action::kRun, Kind::kVirtualCable, "/tmp/c"},
      {{"--shared-cable"}, Action::kError, Kind::kHardware, ""},  // only a virtual cable is shared
      {{"--demo", "--shared-cable"}, Action::kError, Kind::kHardware, ""},
  };
  for (const auto& c : cases) {
    const QString shown = c.arguments.join(' ');
    // The list begins with the program's name, as argv does, and the row's arguments follow it.
    const CommandLine line = ParseCommandLine(QStringList{"lumigrab"} + c.arguments);
    EXPECT_EQ(line.action, c.action) << shown.toStdString();
    // A line that does not run the window has no backend worth comparing, so the action alone
    // decides such a row.
    if (line.action != Action::kRun) continue;
    EXPECT_EQ(line.backend.kind, c.kind) << shown.toStdString();
    EXPECT_EQ(line.backend.cablePath, c.cablePath) << shown.toStdString();
    // The expected flag is read from the arguments instead of a column of its own. Of the rows
    // that get this far, only the one with /tmp/c expects true; the others check that sharing
    // stays off unless asked for.
    EXPECT_EQ(line.backend.sharedCable, c.arguments.contains("--shared-cable")) << shown.toStdString();
  }
}

// The word before the colon chooses the kind and the rest is the device: "graylink:/dev/ttyUSB0"
// gives kGrayLink and "/dev/ttyUSB0". Whether a device may follow depends on the cable: blacklink
// is refused without one, directlink is refused with one, and silverlink runs with an empty
// device.
TEST(CommandLineTest, TheCableOptionChoosesALinkCable) {
  const struct {
    QStringList arguments;
    Action action;
    Kind kind;
    std::string device;
    // Independent of the cable: --verbose alone still runs on kHardware, with this flag set.
    bool verbose;
  } cases[] = {
      {{"--cable", "graylink:/dev/ttyUSB0"}, Action::kRun, Kind::kGrayLink, "/dev/ttyUSB0", false},
      {{"--cable=silverlink", "--verbose"}, Action::kRun, Kind::kSilverLink, "", true},
      {{"--cable", "parport:/dev/parport1"}, Action::kRun, Kind::kParport, "/dev/parport1", false},
      {{"--cable", "directlink"}, Action::kRun, Kind::kDirectLink, "", false},
      {{"--cable", "directlink:/dev/bus/usb/001/002"}, Action::kError, Kind::kHardware, "", false},
      {{"--verbose"}, Action::kRun, Kind::kHardware, "", true},
      {{"--cable", "serial"}, Action::kError, Kind::kHardware, "", false},
      {{"--cable", "blacklink"}, Action::kError, Kind::kHardware, "", false},
      {{"--cable"}, Action::kError, Kind::kHardware, "", false},
      {{"--cable", "silverlink", "--demo"}, Action::kError, Kind::kHardware, "", false},
      {{"--cable", "silverlink", "--cable", "silverlink"}, Action::kError, Kind::kHardware, "", false},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.join(' ').toStdString();
    const CommandLine line = ParseCommandLine(QStringList{"lumigrab"} + c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // The rows that do not run here are all errors, so each must also carry a message that opens
    // with the program's name.
    if (line.action != Action::kRun) {
      EXPECT_TRUE(line.message.startsWith("lumigrab: ")) << line.message.toStdString();
      continue;
    }
    EXPECT_EQ(line.backend.kind, c.kind) << shown;
    EXPECT_EQ(line.backend.device, c.device) << shown;
    EXPECT_EQ(line.backend.verbose, c.verbose) << shown;
  }
  // One message is compared whole, so a change to the accepted cable forms, their order or the
  // closing hint shows up here. The word the user typed is quoted back in it.
  EXPECT_EQ(ParseCommandLine({"lumigrab", "--cable", "serial"}).message,
            "lumigrab: unknown cable 'serial' for --cable; use parport:/dev/parportN, silverlink, "
            "graylink:DEVICE, blacklink:DEVICE or directlink.\nTry 'lumigrab --help' for the "
            "options.\n");
}

// An empty name must give the same reason whether it comes after the equals sign or as an empty
// argument of its own. Mixing the two spellings does not hide a repeat: "--virtual-cable a
// --virtual-cable=b" still counts as two.
TEST(CommandLineTest, AVirtualCableNeedsOneFileName) {
  const struct {
    QStringList arguments;
    QString problem;
  } cases[] = {
      {{"--virtual-cable="}, "--virtual-cable needs a file name."},
      {{"--virtual-cable", ""}, "--virtual-cable needs a file name."},
      {{"--virtual-cable", "a", "--virtual-cable=b"},
       "only one of --demo, --virtual-cable and --cable can be given, and only once."},
  };
  for (const auto& c : cases) {
    // The rows hold just the reason; the prefix and the hint line, the same for every refusal
    // here, are added around it.
    EXPECT_EQ(ParseCommandLine(QStringList{"lumigrab"} + c.arguments).message,
              "lumigrab: " + c.problem + "\nTry 'lumigrab --help' for the options.\n")
        << c.arguments.join(' ').toStdString();
  }
}

TEST(CommandLineTest, HelpNamesTheProgramAndEveryOption) {
  const QString help = ParseCommandLine({"lumigrab", "--help"}).message;
  // Named as typed, not by the path this test program was started from.
  EXPECT_TRUE(help.startsWith("Usage: lumigrab [options]\n")) << help.toStdString();
  // Options that take a value are looked for together with its placeholder, so help that lists the
  // name without it fails.
  for (const char* option : {"--help", "--version", "--demo", "--virtual-cable <file>", "--cable <cable>",
                             "--verbose"})
    EXPECT_TRUE(help.contains(option)) << option;
  // Every cable with what it is, as the link table says.
  ExpectEveryLink(help.toStdString(), true, "lumigrab --help");
}

struct ProgramRun {
  // The program's own code after a normal exit, or -1 when it crashed, could not be started or did
  // not end in time. The tests expect 0 or 2, so -1 matches none of them.
  int exitCode;
  QString out, err;
};

// Runs the real program; withoutDisplay takes away every way to a display.
ProgramRun RunProgram(const QStringList& arguments, bool withoutDisplay = false) {
  QProcess program;
  if (withoutDisplay) {
    // A copy of this process's environment is changed, so later runs and the tests themselves keep
    // their display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    program.setProcessEnvironment(environment);
  }
  program.start(QStringLiteral(LUMIGRAB_EXE), arguments);
  // Waits up to a minute. On failure the output is left empty, and the QProcess destructor kills a
  // program that is still running.
  if (!program.waitForFinished(60000)) return {-1, {}, {}};
  // QProcess's exitCode() means something only after a normal exit, so the status is asked first.
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromLocal8Bit(program.readAllStandardOutput()),
          QString::fromLocal8Bit(program.readAllStandardError())};
}

// Answers go to standard output with exit code 0, refusals to standard error with 2. For --bogus
// standard output must stay empty, so that a script reading it never takes an error for an answer.
TEST(CommandLineTest, ProgramAnswersVersionAndRefusesUnknownOptions) {
  const ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "Lumigrab 1.0.0.0\n");

  const ProgramRun bogus = RunProgram({"--bogus"});
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_TRUE(bogus.err.contains("Unknown option 'bogus'")) << bogus.err.toStdString();
  EXPECT_EQ(bogus.out, "");

  // A colon with nothing after it counts as a missing device, not as a device with an empty name.
  const ProgramRun badCable = RunProgram({"--cable", "graylink:"});
  EXPECT_EQ(badCable.exitCode, 2);
  EXPECT_TRUE(badCable.err.contains("--cable graylink needs a device")) << badCable.err.toStdString();

  // Only the option's name is looked for in these two; the exact wording is checked in
  // AVirtualCableNeedsOneFileName.
  for (const QStringList& arguments :
       {QStringList{"--virtual-cable="}, QStringList{"--virtual-cable", "a", "--virtual-cable", "b"}}) {
    const ProgramRun badVirtualCable = RunProgram(arguments);
    EXPECT_EQ(badVirtualCable.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(badVirtualCable.err.contains("--virtual-cable")) << badVirtualCable.err.toStdString();
  }
}

// The window reads the options it shares with the tools as they do: a link
// given twice, the version with anything beside it, a model in any case.
TEST(CommandLineTest, SharedOptionsReadAsTheToolsReadThem) {
  const QString twice = "only one of --demo, --virtual-cable and --cable can be given, and only once.";
  const struct {
    QStringList arguments;
    QString problem;  // empty: it runs
  } cases[] = {
      {{"--demo", "--demo"}, twice},
      {{"--cable", "silverlink", "--cable", "silverlink"}, twice},
      {{"--version", "extra"}, "--version goes alone, without other arguments."},
      {{"--version", "--demo"}, "--version goes alone, without other arguments."},
      {{"--model", "TI89"}, ""},
      {{"--model", "Ti92Plus"}, ""},
      {{"--model", "ti89", "--model", "ti92"}, "--model can be given only once."},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(QStringList{"lumigrab"} + c.arguments);
    const std::string shown = c.arguments.join(' ').toStdString();
    // The two spellings of a model, "TI89" and "Ti92Plus", must be accepted; if one is not, the
    // parser's message is printed with the failure.
    if (c.problem.isEmpty()) {
      EXPECT_EQ(line.action, Action::kRun) << shown << ": " << line.message.toStdString();
      continue;
    }
    EXPECT_EQ(line.action, Action::kError) << shown;
    EXPECT_EQ(line.message, "lumigrab: " + c.problem + "\nTry 'lumigrab --help' for the options.\n") << shown;
  }
  // The table shows only that the upper-case name is accepted; this shows that it also picks the
  // right model.
  EXPECT_EQ(ParseCommandLine({"lumigrab", "--model", "TI89"}).backend.model, CalculatorModel::kTi89);
  // Unlike --version, --help still answers with something beside it.
  EXPECT_EQ(ParseCommandLine({"lumigrab", "--help", "extra"}).action, Action::kHelp);

  // The same refusal from the real program: "extra" must turn the version answer into an error,
  // with nothing on standard output.
  const ProgramRun version = RunProgram({"--version", "extra"});
  EXPECT_EQ(version.exitCode, 2);
  EXPECT_EQ(version.out, "");
  // Qt may warn first of a missing runtime folder; the reason ends the output.
  EXPECT_TRUE(version.err.endsWith("lumigrab: --version goes alone, without other arguments.\nTry 'lumigrab "
                                   "--help' for the options.\n"))
      << version.err.toStdString();
}

// The program started by its full path still names itself as it is typed.
TEST(CommandLineTest, ProgramHelpNamesItselfAsTyped) {
  // The tests above hand the parser the name "lumigrab" themselves; here the program gets
  // LUMIGRAB_EXE as its first argument and must still print the short name.
  const ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: lumigrab [options]\n")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--virtual-cable <file>")) << help.out.toStdString();
}

// Answering the command line needs no window, so it must work without a display.
TEST(CommandLineTest, AnswersWithoutADisplay) {
  // Passing true removes the display variables, so a program that set up its window before reading
  // the options would fail to give this code and text.
  const ProgramRun version = RunProgram({"--version"}, true);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "Lumigrab 1.0.0.0\n");

  const ProgramRun bogus = RunProgram({"--bogus"}, true);
  // The error output is printed on a mismatch, as it would hold any complaint about the display.
  EXPECT_EQ(bogus.exitCode, 2) << bogus.err.toStdString();
  EXPECT_TRUE(bogus.err.contains("Unknown option 'bogus'")) << bogus.err.toStdString();
}

}  // namespace

}  // namespace lumigrab
