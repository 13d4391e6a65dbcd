// The window's port list and what stands behind each entry: the entries of
// the link the window was given (LPT1 and LPT2 on a parallel port, one entry
// named after a cable), and, where the window watches USB, each
// SilverLink or calculator found on USB after them, named as its owner knows
// it (the second of devices alike numbered), on a link of its own opened
// when its entry is chosen, which reaches that device and no other. The watch runs on
// its own thread (link/direct/UsbHotplug.h); what it finds is handed to the
// window's thread before the list changes. The choice is kept in the
// settings: the LPT entry under LPT as always, a USB entry under Link. The
// remembered USB entry is chosen whenever its device is there, unless the
// user chose another; a choice the list made by itself never takes its place
// in the settings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "chooser/PortEntries.h"
#include "chooser/UsbEntries.h"
#include "exchange/choice/ScreenSession.h"
#include "link/Link.h"
#include "link/direct/UsbHotplug.h"
#include "protocol/Calculators.h"

class QComboBox;

namespace lumigrab {

class PortList : public QObject {
 public:
  // Fills the empty list box with entries' names; entries stand behind them.
  PortList(QComboBox& box, std::unique_ptr<PortEntries> entries, QObject* parent);
  ~PortList() override;

  // The link behind the chosen entry.
  Link& Current();
  // The chosen entry's screen requests, and the model auto asks first there.
  ScreenSession& Session() { return session_; }
  // Chooses the LPT entry the settings name (none for a number other than
  // 1 or 2); a USB entry they name is chosen once it is found.
  void Restore();
  // Opens what stands behind the chosen entry, asking `preferred` first on auto.
  void OpenChosen(CalculatorModel preferred);
  // The user chose an entry: nothing is chosen by itself from now on.
  void ChosenByUser() { userChose_ = true; }
  // What stands behind the chosen entry ("LPT1 is /dev/parport0 at 0xD010",
  // "Using the TI-84 Plus CE on USB"); empty when it cannot be reached or
  // there is nothing to say.
  std::string Description();
  // Why the chosen entry cannot be reached, by its name ("No access to
  // TI-84 Plus CE #6 (USB): ..."); empty when it can, or none is chosen.
  std::string NoAccessText();
  // Why the chosen entry's link went away, as the status bar says it, by
  // the entry's name ("No access to SilverLink #2: the cable was
  // unplugged"); empty while it works.
  std::string LostStatus();
  // Stores the choice; empty on success, else the first failure's text. A
  // USB entry leaves LPT as it was (the LPT entry chosen last), and so does
  // a link of one entry; Link is written only where the list watches USB and
  // the user made a choice, or the list made one where nothing was remembered.
  std::string Store();

  // Lists what is on USB now (choosing it where the rules say so) and from
  // now on what is plugged in and pulled out. Empty when watching, else why not.
  std::string WatchUsb();
  // Called after the list chose an entry by itself, for the window to open
  // it as it opens an entry the user chooses.
  std::function<void()> chosen;

 private:
  struct Found {
    FoundUsbDevice device;
    UsbEntry entry;
    bool gone = false;  // pulled out while chosen: listed until it is back or another is chosen
  };

  void Arrived(const FoundUsbDevice& device);
  void Left(const FoundUsbDevice& device);
  // Whether a USB entry just listed is to be chosen by itself.
  bool ChooseByItself(const Found& found);
  // The chosen USB entry's index in found_; -1 for an LPT entry or none.
  int ChosenUsb() const;
  // Drops the entries pulled out that are no longer chosen.
  void DropGone();
  void Choose(int index);
  // Adds an entry called text at the end of the box.
  void AddItem(const std::string& text);
  // The chosen entry's name; empty while none is chosen.
  std::string ChosenName() const;
  // How many entries stand before the USB ones.
  int FixedCount() const { return static_cast<int>(entries_->Names().size()); }

  QComboBox& box_;
  std::unique_ptr<PortEntries> entries_;
  ScreenSession session_;
  std::vector<Found> found_;  // the entries after the fixed ones, in their order
  // The chosen USB entry's link, and the device it was opened for; why there
  // is none where it could not be had.
  std::unique_ptr<Link> usbLink_;
  FoundUsbDevice usbLinkDevice_;
  std::string usbLinkError_;
  int lptIndex_ = -1;  // the LPT entry chosen last
  std::string rememberedLink_;
  bool userChose_ = false;
  std::unique_ptr<UsbHotplugWatcher> watcher_;
};

}  // namespace lumigrab
