// The window's port list and what stands behind each entry: LPT1 and LPT2 on
// the link the window was given, and, where the window watches USB, each
// SilverLink or calculator found on USB after them, named as its owner knows
// it (the second of devices alike numbered), on a link of its own opened
// when its entry is chosen, which reaches that device and no other. The watch runs on
// its own thread (link/direct/UsbHotplug.h); what it finds is handed to the
// window's thread before the list changes. The choice is kept in the
// settings: the LPT entry under LPT as always, a USB entry under Link.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "chooser/UsbEntries.h"
#include "exchange/choice/ScreenSession.h"
#include "link/Link.h"
#include "link/direct/UsbHotplug.h"
#include "protocol/Calculators.h"

class QComboBox;

namespace lumigrab {

class PortList : public QObject {
 public:
  // The list box holds LPT1 and LPT2 already; lptLink stands behind them.
  PortList(QComboBox& box, std::unique_ptr<Link> lptLink, QObject* parent);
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
  // "TI-84 Plus CE (USB) is the TI-84 Plus CE on USB"); empty when it cannot
  // be reached or there is nothing to say.
  std::string Description();
  // Stores the choice; empty on success, else the first failure's text. A
  // USB entry leaves LPT as it was (the LPT entry chosen last); Link is
  // written only where the list watches USB and a choice was made.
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

  QComboBox& box_;
  std::unique_ptr<Link> lptLink_;
  ScreenSession session_;
  std::vector<Found> found_;  // the entries after LPT2, in their order
  // The chosen USB entry's link, and the device it was opened for.
  std::unique_ptr<Link> usbLink_;
  FoundUsbDevice usbLinkDevice_;
  int lptIndex_ = -1;  // the LPT entry chosen last
  std::string rememberedLink_;
  bool userChose_ = false;
  bool choiceMade_ = false;  // an entry was chosen here, by the user or by itself
  std::unique_ptr<UsbHotplugWatcher> watcher_;
};

}  // namespace lumigrab
