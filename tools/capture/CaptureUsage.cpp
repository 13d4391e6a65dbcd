/*
 * Builds the help text of lumigrab-capture from fixed lines and from entries made when it is asked
 * for. The cables come from the link table and the still formats from the format table, so a new
 * row there appears in the help by itself. The fixed lines repeat limits and exit statuses that
 * are set elsewhere, such as the scale of 1 to 8, and have to be changed by hand along with them.
 * They also keep the common text column by their own spaces.
 */
#include <algorithm>

#include "chooser/LinkOption.h"
#include "image/FileFormat.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/common/HelpText.h"

namespace lumigrab {

namespace {

// Where the options' texts start.
constexpr size_t kTextColumn = 24;

// --cable and the cables it takes, one row of the link table a line.
std::string CableEntries() {
  // The option's own row comes first and ends in "one of"; the cables follow as rows of their own,
  // so the order of appending matters.
  std::string entries =
      HelpEntry("  --cable CABLE", "the cable the calculator is on instead, one of", kTextColumn);
  // Two columns further in than the texts, at 26, so that the cables read as belonging to --cable
  // and not as options.
  const std::string indent(kTextColumn + 2, ' ');
  // The widest form must be known before the first row is written, hence a pass of its own: forms
  // of 6 and 10 characters give 10 for both rows.
  size_t formWidth = 0;
  for (const LinkRow& row : LinkRows())
    if (ChosenByCable(row)) formWidth = std::max(formWidth, CableForm(row).size());
  for (const LinkRow& row : LinkRows()) {
    // The same test as in the pass above. If the two differed, a row that was not measured could
    // be wider than the space left for the forms.
    if (!ChosenByCable(row)) continue;
    // The help starts two spaces after the widest form: with one of 10 characters that is column
    // 26 + 10 + 2 = 38, the same for each cable.
    entries += HelpEntry(indent + CableForm(row), CableHelp(row), indent.size() + formWidth + 2);
  }
  return entries;
}

std::string ModelEntry() {
  // ModelChoices supplies the names and is handed the wording for the default. With --demo the
  // parser wants --request-screen beside --model just the same.
  return HelpEntry("  --model MODEL",
                   "with --request-screen: the calculator to ask, one of " +
                       ModelChoices("default: whichever answers") +
                       "; with --demo, the demo calculator answers as this model",
                   kTextColumn);
}

// "--format bmp|png" and its text, the names read from the format table.
std::string FormatEntry() {
  // The bar suits the usage lines, where the names are alternatives; the parser's complaint joins
  // the same names with "or".
  const std::string lead = "  --format " + StillFormatNames("|");
  // The sizes are unsigned, so the difference is taken only where the lead is shorter; otherwise
  // it would wrap round to a huge number of spaces. "  --format bmp|png" has 18 characters and
  // gets 6 spaces. A lead of 24 or more gets a single space, and its text starts further right.
  const std::string gap(lead.size() < kTextColumn ? kTextColumn - lead.size() : 1, ' ');
  // The second line carries its 24 spaces in the text itself, so a change of kTextColumn has to be
  // made here too.
  return lead + gap +
         "the format to write, whatever OUTPUT's name (default:\n"
         "                        PNG for a name ending in .png, otherwise BMP)\n";
}

}  // namespace

// The two usage forms follow the parser's rules: the first ends in OUTPUT, the second in --record,
// and the parser refuses both together. An option inside another's brackets needs that other one,
// as --interval needs --request-screen. A rule changed in ParseCaptureCommand has to be carried
// over to these lines.
std::string CaptureUsage() {
  // Neighbouring literals join by themselves, but a plus is needed on each side of a call. Nothing
  // is put between an entry and the literal after it, so each entry must end its own line. The 75
  // under --access-time is written out, 1.5 s over 20000 polls, while the parser takes its limit
  // from kLongestCableAccessTime; the two must agree.
  return "Usage: lumigrab-capture [--port lpt1|lpt2 | --cable CABLE]\n"
         "                        [--virtual-cable FILE [--access-time MICROSECONDS]\n"
         "                         [--shared-cable] | --demo]\n"
         "                        [--count N | --request-screen [--model MODEL] [--full]]\n"
         "                        [--wait SECONDS]\n"
         "                        [--format " + StillFormatNames("|") +
         "] [--scale N] [--verbose] [--] OUTPUT\n"
         "       lumigrab-capture [link options as above]\n"
         "                        [--request-screen [--model MODEL] [--full] [--interval SECONDS]]\n"
         "                        [--count N] [--wait SECONDS] [--scale N] --record OUT.gif\n"
         "       lumigrab-capture --help | --version\n"
         "Receives pictures from a TI graphing calculator, or asks it for its screen\n"
         "(any model --model names), and saves each one as a BMP or PNG file, or\n"
         "writes it to standard output, or records them all as an animated GIF.\n"
         "\n"
         "  --port lpt1|lpt2      the parallel port the calculator is on, that one alone.\n"
         "                        Without --port and a link option: LPT1 where it can\n"
         "                        be opened, otherwise the first calculator or cable\n"
         "                        found on USB (a calculator by its own USB port only\n"
         "                        with --request-screen), named on standard error\n" +
         CableEntries() +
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
         "                        screen it answers with (one layer). It asks once;\n"
         "                        with --wait S it asks again after each failure, for a\n"
         "                        calculator that is busy or still being plugged in,\n"
         "                        until the screen arrives or S seconds have passed.\n"
         "                        With --record: asks again and again, so nothing need\n"
         "                        run on the calculator\n" +
         ModelEntry() +
         "  --full                with --request-screen: keep the whole 240 x 128 screen\n"
         "                        buffer of a TI-89 or TI-89 Titanium instead of the\n"
         "                        160 x 100 its display shows\n"
         "  --wait SECONDS        give up when the pictures have not all arrived after\n"
         "                        this long (default: wait for as long as it takes;\n"
         "                        1e8 seconds, over three years, or more, however\n"
         "                        large, is for ever).\n"
         "                        With --record: the recording ends after this long\n" +
         FormatEntry() +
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
         "                        this long, from 1 (the default, as on a real port) to\n"
         "                        75, at which a byte's time-out of 20000 polls lasts as\n"
         "                        long as the calculator waits, 1.5 s\n"
         "  --shared-cable        use the virtual cable even though another user owns it\n"
         "                        or others may write it: it is shared on purpose.\n"
         "                        Without it such a cable is refused; a new one is made\n"
         "                        for its maker alone (mode 0600)\n"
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
         "keeps the frames so far), or, without --wait, the calculator gave no screen;\n"
         "2 bad arguments; 3 --wait passed first (with --request-screen, after the last\n"
         "reason), or a recording was stopped before any picture arrived.\n";
}

}  // namespace lumigrab
