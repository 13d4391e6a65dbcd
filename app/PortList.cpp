#include "app/PortList.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QSize>
#include <algorithm>
#include <utility>

#include "settings/SettingsFile.h"

namespace lumigrab {

PortList::PortList(QComboBox& box, std::unique_ptr<PortEntries> entries, QObject* parent)
    : QObject(parent), box_(box), entries_(std::move(entries)) {
  for (const std::string& name : entries_->Names()) AddItem(name);
}

// The watch stops before anything it reports to goes.
PortList::~PortList() { watcher_.reset(); }

Link& PortList::Current() {
  return ChosenUsb() >= 0 && usbLink_ ? *usbLink_ : entries_->ChosenLink();
}

int PortList::ChosenUsb() const {
  const int index = box_.currentIndex() - FixedCount();
  return index >= 0 && index < static_cast<int>(found_.size()) ? index : -1;
}

void PortList::Restore() {
  // Only 1 and 2 name an entry; any other number leaves the list without a
  // selection (and never computes number - 1 for a number that cannot take it).
  // A link of one entry (a cable named on the command line) is that entry.
  const int number = entries_->ArePortPair() ? LoadPortNumber() : 1;
  box_.setCurrentIndex(number == 1 || number == 2 ? number - 1 : -1);
  rememberedLink_ = LoadLinkChoice();
}

void PortList::OpenChosen(CalculatorModel preferred) {
  DropGone();
  const int usb = ChosenUsb();
  if (usb < 0) {
    // An LPT entry: a USB link left open would keep its device from others.
    usbLink_.reset();
    usbLinkError_.clear();
    session_.UseExchange(entries_->OwnExchange());
    const int index = box_.currentIndex();
    if (index < FixedCount()) lptIndex_ = index;
    session_.PreferModel(preferred);
    entries_->Choose(index);
    // A calculator on USB names itself once it is open.
    if (index >= 0 && index < FixedCount()) {
      const QString name = QString::fromStdString(entries_->ChosenName());
      box_.setItemText(index, name);
      box_.setItemData(index, name, Qt::ToolTipRole);
    }
    return;
  }
  const Found& found = found_[static_cast<size_t>(usb)];
  // Each device plugged in gets a link of its own; the same one chosen
  // again opens again, as a cable's entry does.
  if (!usbLink_ || !usbLinkDevice_.SamePlace(found.device) || usbLinkDevice_.product != found.device.product) {
    usbLink_ = OpenUsbEntry(found.entry, usbLinkError_);
    usbLinkDevice_ = found.device;
  }
  if (!usbLink_) return;
  session_.UseExchange(nullptr);
  session_.PreferModel(preferred);
  usbLink_->Open();
}

std::string PortList::Description() {
  const int usb = ChosenUsb();
  if (usb < 0) return entries_->Description();
  return usbLink_ ? UsingDescription(*usbLink_) : std::string();
}

std::string PortList::NoAccessText() {
  const int usb = ChosenUsb();
  if (usb < 0) return entries_->NoAccessText();
  const std::string& name = found_[static_cast<size_t>(usb)].entry.text;
  if (!usbLink_) return "No access to " + name + ": " + usbLinkError_;
  return lumigrab::NoAccessText(name, *usbLink_);
}

std::string PortList::LostStatus() {
  Link& link = Current();
  std::string status = link.LostStatus();
  // A cable names itself as the cable library does ("GrayLink"); the list
  // knows it by its entry ("Grey cable on /dev/ttyS0", "SilverLink #2").
  const std::string own = "No access to " + link.Name() + ": ";
  const std::string name = ChosenName();
  if (!link.Name().empty() && !name.empty() && status.rfind(own, 0) == 0)
    status = "No access to " + name + ": " + status.substr(own.size());
  return status;
}

std::string PortList::ChosenName() const {
  const int usb = ChosenUsb();
  return usb >= 0 ? found_[static_cast<size_t>(usb)].entry.text : entries_->ChosenName();
}

std::string PortList::Store() {
  // LPT keeps the LPT entry chosen last; a link of one entry leaves it as it was.
  std::string error = entries_->ArePortPair() ? SavePortNumber(lptIndex_ + 1) : std::string();
  if (!watcher_) return error;
  const int usb = ChosenUsb();
  // Only the user's choice replaces the remembered entry: one the list made
  // by itself (a USB entry, while LPT1 could not be used) is kept only where
  // nothing was remembered.
  if (!userChose_ && !(usb >= 0 && rememberedLink_.empty())) return error;
  const std::string link = usb >= 0 ? found_[static_cast<size_t>(usb)].entry.remembered : std::string();
  if (link == rememberedLink_) return error;
  const std::string linkError = SaveLinkChoice(link);
  if (linkError.empty()) rememberedLink_ = link;
  return error.empty() ? linkError : error;
}

std::string PortList::WatchUsb() {
  if (watcher_) return {};
  // Each event crosses to the window's thread before it touches the list;
  // one still on its way when the list goes is dropped with it.
  auto watcher = std::make_unique<UsbHotplugWatcher>([this](const FoundUsbDevice& device, bool arrived) {
    QMetaObject::invokeMethod(
        this, [this, device, arrived] { arrived ? Arrived(device) : Left(device); }, Qt::QueuedConnection);
  });
  std::vector<FoundUsbDevice> present;
  const std::string error = watcher->Start(present);
  if (!error.empty()) return error;
  watcher_ = std::move(watcher);
  for (const FoundUsbDevice& device : present) Arrived(device);
  return {};
}

void PortList::Arrived(const FoundUsbDevice& device) {
  const UsbEntry first = UsbEntryOf(device);
  for (const Found& found : found_)
    if (found.device.SamePlace(device) && !found.gone) return;  // told twice
  for (size_t i = 0; i < found_.size(); ++i) {
    Found& found = found_[i];
    // The chosen entry's device back again (one alike, of the same name):
    // its entry opens it afresh, where it is now.
    if (found.gone && AlikeEntries(found.entry, first) && found.device.name == device.name) {
      found.device = device;
      found.entry.place = device.Place();
      found.gone = false;
      usbLink_.reset();
      Choose(FixedCount() + static_cast<int>(i));
      return;
    }
  }
  // Devices alike are numbered in the order they are listed: the lowest
  // number no other holds, so one plugged back in gets its number again.
  int number = 1;
  while (std::any_of(found_.begin(), found_.end(), [&](const Found& found) {
    return found.entry.remembered == UsbEntryOf(device, number).remembered;
  }))
    ++number;
  UsbEntry entry = UsbEntryOf(device, number);
  // Its name bears the number only where another entry bears the same name
  // (a TI-84 Plus CE beside a TI-83 Premium CE, both 0451:e008, need none).
  const std::string plain = UsbEntryOf(device).text;
  if (std::none_of(found_.begin(), found_.end(), [&](const Found& found) { return found.entry.text == plain; }))
    entry.text = plain;
  found_.push_back({device, entry, false});
  AddItem(entry.text);
  if (ChooseByItself(found_.back())) Choose(box_.count() - 1);
}

void PortList::AddItem(const std::string& text) {
  const QString name = QString::fromStdString(text);
  box_.addItem(name);
  const int index = box_.count() - 1;
  box_.setItemData(index, QSize(0, 13), Qt::SizeHintRole);
  box_.setItemData(index, name, Qt::ToolTipRole);
}

bool PortList::ChooseByItself(const Found& found) {
  if (userChose_) return false;
  // The remembered device wins whenever it is there, over an entry the list
  // chose by itself before it came too.
  if (!rememberedLink_.empty() && found.entry.remembered == rememberedLink_) return true;
  return ChosenUsb() < 0 && !entries_->Usable();
}

void PortList::Choose(int index) {
  box_.setCurrentIndex(index);
  if (chosen) chosen();
}

void PortList::Left(const FoundUsbDevice& device) {
  for (size_t i = 0; i < found_.size(); ++i) {
    if (!found_[i].device.SamePlace(device) || found_[i].device.product != device.product) continue;
    // The chosen entry stays: its link says it was lost, as a cable's does,
    // and it comes back when the device does.
    if (ChosenUsb() == static_cast<int>(i)) {
      found_[i].gone = true;
      return;
    }
    found_.erase(found_.begin() + static_cast<long>(i));
    box_.removeItem(FixedCount() + static_cast<int>(i));
    return;
  }
}

void PortList::DropGone() {
  for (size_t i = found_.size(); i-- > 0;)
    if (found_[i].gone && ChosenUsb() != static_cast<int>(i)) {
      found_.erase(found_.begin() + static_cast<long>(i));
      box_.removeItem(FixedCount() + static_cast<int>(i));
    }
}

}  // namespace lumigrab
