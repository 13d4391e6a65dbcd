// --model: the calculator the window's screen requests address, read from
// the command line beside the link options, and refused as a usage error
// when it names no calculator.
#include <QProcess>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "tests/support/TableLists.h"

namespace lumigrab {

namespace {

using Action = CommandLine::Action;
using Kind = BackendChoice::Kind;
using Model = CalculatorModel;

// Rows are parsed in this process, so no window or port is opened. Each checks kind beside model
// because the two are chosen independently: naming ti89 leaves the link at kHardware, while adding
// --demo changes only the kind.
TEST(ModelOptionTest, EachNameChoosesItsCalculator) {
  const struct {
    QStringList arguments;
    Model model;
    Kind kind;
  } cases[] = {
      {{}, Model::kAuto, Kind::kHardware},
      {{"--model", "auto"}, Model::kAuto, Kind::kHardware},
      {{"--model", "ti92"}, Model::kTi92, Kind::kHardware},
      {{"--model", "ti92plus"}, Model::kTi92Plus, Kind::kHardware},
      {{"--model", "v200"}, Model::kVoyage200, Kind::kHardware},
      {{"--model", "ti89"}, Model::kTi89, Kind::kHardware},
      {{"--model=ti89t"}, Model::kTi89Titanium, Kind::kHardware},
      {{"--demo", "--model", "ti89"}, Model::kTi89, Kind::kDemo},
      {{"--model", "v200", "--cable", "silverlink"}, Model::kVoyage200, Kind::kSilverLink},
  };
  for (const auto& c : cases) {
    const std::string shown = c.arguments.join(' ').toStdString();
    // The program's own name goes first, as in argv, so a row lists only what the user types after
    // it.
    const CommandLine line = ParseCommandLine(QStringList{"lumigrab"} + c.arguments);
    // Stops the test at the first refused row and prints the parser's message, since the backend
    // fields matter only for a line that is to run.
    ASSERT_EQ(line.action, Action::kRun) << shown << ": " << line.message.toStdString();
    EXPECT_EQ(line.backend.model, c.model) << shown;
    EXPECT_EQ(line.backend.kind, c.kind) << shown;
  }
}

TEST(ModelOptionTest, ANameOfNoCalculatorIsAUsageError) {
  // Compared word for word and in this order, so a model added to the option has to be added here
  // too.
  const QString names =
      "--model needs auto, ti92, ti92plus, v200, ti89, ti89t, ti73, ti82, ti83, ti83plus, ti84plus, ti85, ti86, "
      "ti84pluscse, ti84plusce, ti83premiumce, ti82advanced, ti84plust or nspire.";
  const struct {
    QStringList arguments;
    QString problem;
  } cases[] = {
      {{"--model", "ti99"}, names},
      {{"--model", "TI-89"}, names},  // any case, but the option's own name
      {{"--model="}, names},
      {{"--model", "ti89", "--model", "ti89"}, "--model can be given only once."},
      {{"--demo", "--model", "voyage"}, names},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(QStringList{"lumigrab"} + c.arguments);
    EXPECT_EQ(line.action, Action::kError) << c.arguments.join(' ').toStdString();
    // The whole text is fixed: the program's name, the problem, then the hint on a line of its
    // own. An empty value, as in --model=, gets the same list of names as ti99.
    EXPECT_EQ(line.message, "lumigrab: " + c.problem + "\nTry 'lumigrab --help' for the options.\n")
        << c.arguments.join(' ').toStdString();
  }
  // Without its value Qt's parser refuses it before any of ours.
  EXPECT_EQ(ParseCommandLine({"lumigrab", "--model"}).action, Action::kError);
}

TEST(ModelOptionTest, HelpNamesEveryModel) {
  const QString help = ParseCommandLine({"lumigrab", "--help"}).message;
  EXPECT_TRUE(help.contains("--model <model>")) << help.toStdString();
  ExpectEveryModel(help.toStdString(), "lumigrab --help");
  // Sought as one phrase, so ti92 has to follow directly after the explanation of auto.
  EXPECT_NE(OneLine(help.toStdString()).find("its screen: auto (the default: whichever is there), ti92,"),
            std::string::npos)
      << help.toStdString();
}

// Starts the built program, since the exit status and the choice of output stream show only in a
// real process.
TEST(ModelOptionTest, TheProgramRefusesABadModelWithExitStatus2) {
  QProcess program;
  program.start(QStringLiteral(LUMIGRAB_EXE), {"--demo", "--model", "ti99"});
  // Also false when the program cannot be started, or is still running after 60 seconds, as it
  // would be had it accepted ti99 and opened its window.
  ASSERT_TRUE(program.waitForFinished(60000));
  // Checked before the exit code, which means nothing after a crash.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 2);
  EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()), "");
  EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError())
                  .contains("lumigrab: --model needs auto, "));
}

}  // namespace

}  // namespace lumigrab
