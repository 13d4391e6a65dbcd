// The serial and USB link cables from the user's side: the --cable option of
// both programs, the reasons given when a cable cannot be opened, and the
// real cable library refusing what is no serial port, quickly and quietly.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "chooser/LinkOption.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/CableProblems.h"
#include "link/cable/LibraryCable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;
using Kind = BackendChoice::Kind;

// Every refused row also expects kHardware, so a value that fails to parse must not leave one of
// the cable kinds behind in the choice.
TEST(CableValue, ReadsEachCableAndRefusesTheRest) {
  struct Case {
    std::string value;
    Kind kind;
    std::string device;
    std::string problem;
  };
  // The device is what follows the first colon, so graylink:/dev/serial/by-id/usb-x:y keeps its
  // second colon as part of the path. A colon with nothing after it counts as no device, and the
  // cable names are matched with their case, which is why GrayLink is unknown.
  const Case cases[] = {
      {"parport:/dev/parport1", Kind::kParport, "/dev/parport1", ""},
      {"silverlink", Kind::kSilverLink, "", ""},
      {"graylink:/dev/ttyUSB0", Kind::kGrayLink, "/dev/ttyUSB0", ""},
      {"blacklink:/dev/ttyS0", Kind::kBlackLink, "/dev/ttyS0", ""},
      {"graylink:/dev/serial/by-id/usb-x:y", Kind::kGrayLink, "/dev/serial/by-id/usb-x:y", ""},
      {"graylink", Kind::kHardware, "", "--cable graylink needs a device, as in graylink:/dev/ttyS0"},
      {"blacklink:", Kind::kHardware, "", "--cable blacklink needs a device, as in blacklink:/dev/ttyS0"},
      {"parport", Kind::kHardware, "", "--cable parport needs a device, as in parport:/dev/parport0"},
      {"silverlink:/dev/x", Kind::kHardware, "", "--cable silverlink takes no device (the cable is found on USB)"},
      {"GrayLink:/dev/ttyS0", Kind::kHardware, "",
       "unknown cable 'GrayLink:/dev/ttyS0' for --cable; use " + CableForms()},
      {"", Kind::kHardware, "", "unknown cable '' for --cable; use " + CableForms()},
  };
  for (const Case& c : cases) {
    // A fresh choice for each row, so a kind or device set by an earlier value cannot make a later
    // one pass.
    BackendChoice choice;
    EXPECT_EQ(ParseCableValue(c.value, choice), c.problem) << c.value;
    EXPECT_EQ(choice.kind, c.kind) << c.value;
    // The device is compared for accepted values alone; what a refused one leaves there is not
    // promised.
    if (c.problem.empty()) {
      EXPECT_EQ(choice.device, c.device) << c.value;
    }
  }
}

TEST(CableValue, LumigrabCaptureTakesTheCableAndVerbose) {
  // The cable value has to reach the backend options whole, with --verbose and --count mixed in
  // after it in the same command line.
  const CaptureCommand serial =
      ParseCaptureCommand({"--cable", "graylink:/dev/ttyS1", "--verbose", "--count", "2", "s{}.bmp"});
  ASSERT_EQ(serial.action, CaptureCommand::Action::kRun) << serial.error;
  EXPECT_EQ(serial.options.backend.kind, Kind::kGrayLink);
  EXPECT_EQ(serial.options.backend.device, "/dev/ttyS1");
  EXPECT_TRUE(serial.options.backend.verbose);
  // Without the option verbose stays off, which the quiet run of the log test below relies on.
  EXPECT_FALSE(ParseCaptureCommand({"x.bmp"}).options.backend.verbose);

  // Besides missing and unknown values, these hold combinations: a second source of pictures next
  // to the cable, the same option given twice, and an access time together with a cable.
  const std::vector<std::vector<std::string>> refused = {
      {"--cable", "x.bmp"},  // the value became the cable, and no output is left
      {"--cable"},
      {"--cable", "serial:/dev/ttyS0", "x.bmp"},
      {"--cable", "silverlink", "--demo", "x.bmp"},
      {"--cable", "silverlink", "--cable", "silverlink", "x.bmp"},
      {"--virtual-cable", "c", "--cable", "silverlink", "x.bmp"},
      {"--cable", "silverlink", "--access-time", "5", "x.bmp"},
  };
  for (const auto& words : refused)
    EXPECT_EQ(ParseCaptureCommand(words).action, CaptureCommand::Action::kError)
        << ::testing::PrintToString(words);
}

// Two refusals in the order they can arise: a path where nothing exists, then one that exists but
// is an ordinary file.
TEST(CableProblems, ASerialPortIsCheckedBeforeTheLibraryOpensIt) {
  TempFolder folder;
  EXPECT_EQ(PrepareSerialPort(folder / "ttyUSB0"),
            (folder / "ttyUSB0") + " does not exist (is the cable, or its USB adapter, plugged in?)");
  WriteText(folder / "file", "");
  EXPECT_EQ(PrepareSerialPort(folder / "file"), (folder / "file") + " is not a serial port");

}

// A terminal that is no serial port keeps every setting it had through the
// check and the library's refusal: it used to be left ignoring the carrier line.
TEST(CableProblems, ARefusedTerminalKeepsItsSettings) {
  int master = -1;
  int terminal = -1;
  char name[PATH_MAX] = {};
  // Both ends stay open until the test is over, so the same terminal can be read again after each
  // step, also after the child program has exited.
  ASSERT_EQ(openpty(&master, &terminal, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  // CLOCAL makes a terminal ignore its modem lines. Starting with it cleared means that code which
  // sets it and does not put it back shows up as a difference in c_cflag.
  before.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  ASSERT_EQ(tcsetattr(terminal, TCSANOW, &before), 0);
  // Read back instead of trusting what was asked for: tcsetattr reports success when it could make
  // just some of the changes, and the comparison needs what the terminal really holds.
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  // A failed ASSERT in here leaves the lambda, not the test, so the later steps still run; `after`
  // names the step that changed something.
  auto expectUnchanged = [&](const char* after) {
    termios now{};
    ASSERT_EQ(tcgetattr(terminal, &now), 0);
    EXPECT_EQ(now.c_cflag, before.c_cflag) << after;
    EXPECT_EQ(now.c_iflag, before.c_iflag) << after;
    EXPECT_EQ(now.c_oflag, before.c_oflag) << after;
    EXPECT_EQ(now.c_lflag, before.c_lflag) << after;
    EXPECT_EQ(cfgetispeed(&now), cfgetispeed(&before)) << after;
    EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before)) << after;
    EXPECT_EQ(std::memcmp(now.c_cc, before.c_cc, sizeof before.c_cc), 0) << after;
  };

  // The check lets a pseudo-terminal through, so the refusal further down comes from the library,
  // and both stages get their chance to disturb the settings.
  EXPECT_EQ(PrepareSerialPort(name), "");
  expectUnchanged("the check");

  TempFolder folder;
  // The child opens the terminal by its name. Settings belong to the terminal and not to a
  // descriptor, so whatever the child left changed would be seen through this test's own
  // descriptor.
  EXPECT_EQ(RunTool({CAPTURE_TOOL, "--cable", std::string("graylink:") + name, folder / "x.bmp"},
                    folder / "out.txt", folder / "err.txt"),
            kCaptureFailed);
  // The whole error output is compared, so one extra line from the library would fail this too.
  EXPECT_EQ(ReadText(folder / "err.txt"),
            "No access to Grey cable on " + std::string(name) + ": " + std::string(name) + " is not a serial port the cable library can use\n");
  expectUnchanged("lumigrab-capture");
  close(terminal);
  close(master);
}

// A made-up /sys and /dev, with the USB cable plugged in or not.
TEST(CableProblems, TheUsbCableIsLookedForAndItsNodeChecked) {
  TempFolder folder;
  const UsbPaths paths{folder / "sys", folder / "dev"};
  // Each device gets the same bus 3 and device 12, so the vendor and product ids are what tells
  // them apart. The values end in a newline, as they do in the real /sys, and the reader has to
  // cope with it.
  auto addDevice = [&](const std::string& name, const std::string& vendor, const std::string& product) {
    const fs::path dir = fs::path(folder / "sys/bus/usb/devices") / name;
    fs::create_directories(dir);
    WriteText((dir / "idVendor").string(), vendor + "\n");
    WriteText((dir / "idProduct").string(), product + "\n");
    WriteText((dir / "busnum").string(), "3\n");
    WriteText((dir / "devnum").string(), "12\n");
  };
  // The test has made no sys folder yet: a missing tree reads as a cable that is not plugged in,
  // not as an error of its own.
  EXPECT_EQ(UsbCableProblem(paths), "no SilverLink cable is plugged in (no USB device 0451:e001)");
  addDevice("3-1", "046d", "c52b");
  addDevice("3-2", "0451", "e003");  // a calculator's own USB port, not the cable
  EXPECT_EQ(UsbCableProblem(paths), "no SilverLink cable is plugged in (no USB device 0451:e001)");
  addDevice("3-4", "0451", "e001");
  // The node's path comes from busnum and devnum, each padded to three digits: 3 and 12 give
  // 003/012.
  EXPECT_EQ(UsbCableProblem(paths), "the cable is plugged in but its USB node " + (folder / "dev/bus/usb/003/012") +
                                        " is missing (is udev running?)");
  fs::create_directories(folder / "dev/bus/usb/003");
  // An empty ordinary file will do for the node, as the look asks whether it is there and may be
  // opened, not what it is.
  WriteText(folder / "dev/bus/usb/003/012", "");
  // Permission bits do not hold root back, so the refusal can be tried only as another user.
  if (geteuid() == 0) {
    EXPECT_EQ(UsbCableProblem(paths), "");  // root may open anything
  } else {
    // Reading alone is not enough: the cable is written to as well, so a node its user can read
    // but not write must be reported.
    fs::permissions(folder / "dev/bus/usb/003/012", fs::perms::owner_read);
    EXPECT_NE(UsbCableProblem(paths).find("install the udev rule for the cable (see the README)"),
              std::string::npos);
  }
}

// The same look for any USB device by its ids, in the words given for it.
TEST(CableProblems, AnyUsbDeviceIsLookedForByItsIds) {
  TempFolder folder;
  const UsbPaths paths{folder / "sys", folder / "dev"};
  // The ids come first, then the name used when nothing is found, then the words that open the
  // sentence when the device is there but its node is not.
  const UsbDevice titanium{"0451", "e004", "TI-89 Titanium", "the calculator"};
  EXPECT_FALSE(UsbDeviceListed(titanium, paths));
  EXPECT_EQ(UsbCableProblem(titanium, paths), "no TI-89 Titanium is plugged in (no USB device 0451:e004)");
  const fs::path dir = folder / "sys/bus/usb/devices/1-2";
  fs::create_directories(dir);
  WriteText((dir / "idVendor").string(), "0451\n");
  WriteText((dir / "idProduct").string(), "e004\n");
  WriteText((dir / "busnum").string(), "1\n");
  WriteText((dir / "devnum").string(), "7\n");
  EXPECT_TRUE(UsbDeviceListed(titanium, paths));
  // The same tree holds a device of the same vendor, but both ids must match.
  EXPECT_FALSE(UsbDeviceListed(kSilverLinkUsb, paths));
  EXPECT_EQ(UsbCableProblem(titanium, paths), "the calculator is plugged in but its USB node " +
                                                  (folder / "dev/bus/usb/001/007") + " is missing (is udev running?)");
  // Called without a device, the look is for the SilverLink cable, which the calculator must not
  // satisfy.
  EXPECT_EQ(UsbCableProblem(paths), "no SilverLink cable is plugged in (no USB device 0451:e001)");

  // A second one alike: a place names which, and a place left empty is said to be.
  const fs::path second = folder / "sys/bus/usb/devices/1-3";
  // A plain copy of a folder takes the files directly in it, which is all a device has here. The
  // new devnum then makes the two differ in their place alone.
  fs::copy(dir, second);
  WriteText((second / "devnum").string(), "9\n");
  fs::create_directories(folder / "dev/bus/usb/001");
  WriteText(folder / "dev/bus/usb/001/009", "");
  // Only the node 001/009 exists. Place 1, 9 is therefore fine, while 1, 7 is listed but still
  // fails for want of its node, which shows that the place picks the device and not the first
  // match.
  EXPECT_EQ(UsbCableProblem(titanium, paths, UsbPlace{1, 9}), "");
  EXPECT_NE(UsbCableProblem(titanium, paths, UsbPlace{1, 7}), "");
  EXPECT_FALSE(UsbDeviceListed(titanium, paths, UsbPlace{1, 8}));
  // With a place given, the words change from not plugged in to no longer plugged in, and name the
  // bus and device in three digits.
  EXPECT_EQ(UsbCableProblem(titanium, paths, UsbPlace{1, 8}),
            "the calculator is no longer plugged in (no USB device 0451:e004 at bus 001, device 008)");
}

// Without the tests' fake USB library the look goes to the system's own trees.
TEST(CableProblems, TheSystemsOwnTreesAreLookedAt) {
  EXPECT_EQ(SystemUsbPaths().sysRoot, "/sys");
  EXPECT_EQ(SystemUsbPaths().devRoot, "/dev");
}

TEST(CableProblems, TheLibrarysRefusalsAreNamed) {
  struct Case {
    int code;
    std::string message, expected;
  };
  // A known code gets its own words, even when the library sends a message: code 43 names the real
  // port, not the /dev/ttySx of the message. An unknown code falls back on the text between "Msg:
  // " and the full stop ending that line, or on a general sentence if the message is empty, with
  // the number added either way.
  const Case cases[] = {
      {38, "", "the USB cable is in use by another program"},
      {45, "", "this system shows no USB devices (/dev/bus/usb is missing)"},
      {43, "Msg: unable to use serial (/dev/ttySx) device.\nCause: ...", "/dev/ttyS0 is not a serial port the cable library can use"},
      {47, "", "/dev/ttyS0 does not offer the modem-line controls the cable needs"},
      {99, "Msg: something odd happened.\nCause: nobody knows", "something odd happened (error 99)"},
      {98, "", "the cable library could not open the cable (error 98)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LibraryOpenProblem(c.code, c.message, "/dev/ttyS0"), c.expected);
  // A USB port that is no cable is named as what it is.
  EXPECT_EQ(LibraryOpenProblem(37, "", {}, "the calculator's USB port"),
            "the calculator's USB port could not be opened (unplugged, or no permission for its node)");
  // The last argument takes the place of "the USB cable", the subject the same code has in the
  // table above.
  EXPECT_EQ(LibraryOpenProblem(38, "", {}, "the calculator's USB port"),
            "the calculator's USB port is in use by another program");
}

// The real library, without help, refuses a terminal that is no serial port.
TEST(LibraryCable, ATerminalIsNoSerialPortToTheLibrary) {
  RouteCableLibraryLog(false);
  // O_NOCTTY keeps the new terminal from becoming the controlling one of the test program. The
  // other end cannot be opened until grantpt and unlockpt have been called.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string at once, since ptsname returns a buffer that its next call may overwrite.
  const std::string terminal = ptsname(master);
  LibraryCable cable(RowOf(LinkKind::kGrayLink).cable, terminal);
  EXPECT_EQ(cable.Open(), terminal + " is not a serial port the cable library can use");
  EXPECT_FALSE(cable.IsOpen());
  // The name and place must be there for a cable that failed to open too, as messages about the
  // failure need them.
  EXPECT_EQ(cable.Name(), "GrayLink");
  EXPECT_EQ(cable.Where(), "the GrayLink cable on " + terminal);
  uint8_t byte = 0;
  // Asking a closed cable for a byte is a failure and not a time-out, even with no wait at all; a
  // time-out would look like a silent calculator.
  EXPECT_EQ(cable.Receive(byte, std::chrono::milliseconds(0)), ByteCable::Result::kFailed);
  close(master);

  TempFolder folder;
  // Made-up roots keep the answer the same whether or not a real cable is plugged into the machine
  // running the test.
  LibraryCable usb(RowOf(LinkKind::kSilverLink).cable, "", {folder / "sys", folder / "dev"});
  EXPECT_EQ(usb.Open(), "no SilverLink cable is plugged in (no USB device 0451:e001)");
}

// lumigrab-capture as a user runs it: the library's chatter only with --verbose.
TEST(LibraryCable, TheLibrarysLogIsShownOnlyWhenAskedFor) {
  TempFolder folder;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  for (const bool verbose : {false, true}) {
    std::vector<std::string> argv = {CAPTURE_TOOL, "--cable", "graylink:" + terminal, folder / "x.bmp"};
    // Added after the output name, so the option must also be understood at the end of the line.
    if (verbose) argv.push_back("--verbose");
    EXPECT_EQ(RunTool(argv, folder / "out.txt", folder / "err.txt"), kCaptureFailed);
    const std::string err = ReadText(folder / "err.txt");
    const std::string refusal = "No access to Grey cable on " + terminal + ": " + terminal + " is not a serial port the cable library can use\n";
    // The library's own wording is not pinned down, just that its name appears and the refusal is
    // still among the lines. The quiet run is strict: its error output must be the refusal and
    // nothing else.
    if (verbose) {
      EXPECT_NE(err.find("ticables"), std::string::npos) << err;
      EXPECT_NE(err.find(refusal), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, refusal);
    }
  }
  close(master);
}

}  // namespace

}  // namespace lumigrab
