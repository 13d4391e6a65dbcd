#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFile>

#include "chooser/LinkOption.h"

namespace lumigrab {

namespace {

QString ErrorText(const QString& problem) {
  return QStringLiteral("lumigrab: ") + problem +
         QStringLiteral("\nTry 'lumigrab --help' for the options.\n");
}

// Qt's help names the program as it was started ("/usr/bin/lumigrab"); the
// usage line names it the way it is typed, as the other programs do.
QString HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  const QString usage = QStringLiteral("Usage: ");
  if (text.startsWith(usage)) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    text.replace(0, end < 0 ? text.size() : end, usage + QStringLiteral("lumigrab [options]"));
  }
  return text;
}

// Hands a link option as given (once) to the chooser, its value (a file or
// device name) in the system's own encoding, as open() wants it. Empty when
// the option could be used, otherwise why not.
std::string ChooseLinkBy(const QCommandLineParser& parser, const QCommandLineOption& option,
                         BackendChoice& request) {
  const std::string name = "--" + option.names().first().toStdString();
  const QStringList values = parser.values(option);
  const std::string value = values.isEmpty() ? std::string() : QFile::encodeName(values.first()).toStdString();
  return ChooseLink(name, value, request);
}

// "a, b or c".
QString ListOf(QStringList names) {
  const QString last = names.takeLast();
  return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// "auto, ti92, ..., ti89 or ti89t": every name --model takes, in the table's order.
QString ModelNames() {
  QStringList names;
  for (const CalculatorRow& row : kCalculatorRows) names << QString::fromLatin1(row.option);
  return ListOf(names);
}

// The same names for the help, each with what its row says beside it, auto
// with autoNote: "auto (autoNote), ti92, ..., ti89t (TI-89 Titanium)".
QString ModelChoices(const QString& autoNote) {
  QStringList names;
  for (const CalculatorRow& row : kCalculatorRows) {
    const QString note = row.model == CalculatorModel::kAuto ? autoNote : QString::fromUtf8(row.help);
    QString name = QString::fromLatin1(row.option);
    if (!note.isEmpty()) name += QStringLiteral(" (") + note + QLatin1Char(')');
    names << name;
  }
  return ListOf(names);
}

// Reads --model into model; empty when it could be used, otherwise why not.
QString ChooseModel(const QCommandLineParser& parser, const QCommandLineOption& option,
                    CalculatorModel& model) {
  const QStringList values = parser.values(option);
  if (values.isEmpty()) return {};
  if (values.size() > 1) return QStringLiteral("--model can be given only once");
  // In any case, as the tools read it.
  const CalculatorRow* row = CalculatorNamed(values.first().toLower().toStdString());
  if (row == nullptr) return QStringLiteral("--model needs ") + ModelNames();
  model = row->model;
  return {};
}

// How many times the link options were given, all together: each one
// counts every time, so that --demo --demo is refused as the tools refuse it.
qsizetype LinkOptionsGiven(const QCommandLineParser& parser,
                           std::initializer_list<const QCommandLineOption*> options) {
  qsizetype given = 0;
  for (const QString& name : parser.optionNames())
    for (const QCommandLineOption* option : options) given += option->names().contains(name) ? 1 : 0;
  return given;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Captures the screen of a TI graphing calculator, any model --model names,\n"
      "linked by a parallel port, a serial or USB link cable or its own USB port,\n"
      "and saves it as a BMP file. Without a link option the list offers LPT1 and\n"
      "LPT2 and what is plugged in by USB, and takes a calculator or cable on USB\n"
      "by itself when LPT1 cannot be used."));
  // Our own help option: Qt's would add --help-all, whose Qt options text
  // cannot be had without exiting the process from inside the parser.
  const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Displays this help."));
  parser.addOption(helpOption);
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption demoOption(
      QStringLiteral("demo"),
      QStringLiteral("Show how it works without hardware: a built-in virtual calculator behind "
                     "LPT1 and LPT2 sends a picture every few seconds."));
  const QCommandLineOption cableOption(
      QStringLiteral("virtual-cable"),
      QStringLiteral("Talk to a calculator on the virtual cable at <file> instead of a real port."),
      QStringLiteral("file"));
  const QCommandLineOption linkCableOption(
      QStringLiteral("cable"),
      QStringLiteral("Talk to the calculator through <cable> instead of LPT1 and LPT2; the list then "
                     "holds that one entry, named after it: ") +
          QString::fromStdString(CableChoices()) + QStringLiteral("."),
      QStringLiteral("cable"));
  const QCommandLineOption modelOption(
      QStringLiteral("model"),
      QStringLiteral("The calculator that F5 and the live view (F6) ask for its screen: ") +
          ModelChoices(QStringLiteral("the default: whichever is there")) +
          QStringLiteral(". A TI-89's screen is its top-left 160 x 100; with --demo, the calculator "
                         "the demo plays."),
      QStringLiteral("model"));
  const QCommandLineOption sharedCableOption(
      QStringLiteral("shared-cable"),
      QStringLiteral("With --virtual-cable: use the cable even though another user owns it or "
                     "others may write it, as it is shared on purpose. Without it such a cable "
                     "is refused; a new one is made for its maker alone (mode 0600)."));
  const QCommandLineOption verboseOption(
      QStringLiteral("verbose"),
      QStringLiteral("Show the cable library's own messages on standard error."));
  parser.addOption(demoOption);
  parser.addOption(cableOption);
  parser.addOption(linkCableOption);
  parser.addOption(modelOption);
  parser.addOption(sharedCableOption);
  parser.addOption(verboseOption);

  CommandLine result;
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::kError;
    result.message = ErrorText(parser.errorText());
  } else if (parser.isSet(helpOption)) {
    result.action = CommandLine::Action::kHelp;
    result.message = HelpText(parser);
  } else if (parser.isSet(versionOption) && arguments.size() > 2) {
    // As the tools have it: the version alone, or a mistake the answer would hide.
    result.action = CommandLine::Action::kError;
    result.message = ErrorText(QStringLiteral("--version goes alone, without other arguments."));
  } else if (parser.isSet(versionOption)) {
    result.action = CommandLine::Action::kVersion;
    result.message = QStringLiteral("Lumigrab " LUMIGRAB_VERSION "\n");
  } else if (!parser.positionalArguments().isEmpty()) {
    result.action = CommandLine::Action::kError;
    result.message = ErrorText(QStringLiteral("unexpected argument '") +
                               parser.positionalArguments().first() + QStringLiteral("'."));
  } else if (parser.isSet(sharedCableOption) && !parser.isSet(cableOption)) {
    result.action = CommandLine::Action::kError;
    result.message = ErrorText(QStringLiteral("--shared-cable is for a virtual cable only."));
  } else if (LinkOptionsGiven(parser, {&demoOption, &cableOption, &linkCableOption}) > 1) {
    result.action = CommandLine::Action::kError;
    result.message = ErrorText(
        QStringLiteral("only one of --demo, --virtual-cable and --cable can be given, and only once."));
  } else {
    for (const QCommandLineOption* option : {&demoOption, &cableOption, &linkCableOption}) {
      if (!parser.isSet(*option)) continue;
      if (const std::string problem = ChooseLinkBy(parser, *option, result.backend); !problem.empty()) {
        result.action = CommandLine::Action::kError;
        result.message = ErrorText(QString::fromStdString(problem) + QStringLiteral("."));
      }
    }
    if (const QString problem = ChooseModel(parser, modelOption, result.backend.model); !problem.isEmpty()) {
      result.action = CommandLine::Action::kError;
      result.message = ErrorText(problem + QStringLiteral("."));
    }
  }
  result.backend.verbose = parser.isSet(verboseOption);
  result.backend.sharedCable = parser.isSet(sharedCableOption);
  return result;
}

}  // namespace lumigrab
