// The port list's entries that the link the options chose stands behind,
// each named after what it is: LPT1 and LPT2 on a parallel port's register
// pairs, and on the virtual cable and the demo that stand in for one; one
// entry named after the cable or calculator for every other link
// ("SilverLink", "Grey cable on /dev/ttyS0", "TI-84 Plus CE (USB)").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chooser/OpenLink.h"
#include "exchange/Exchange.h"
#include "link/HandshakeLink.h"
#include "link/Link.h"

namespace lumigrab {

class PortEntries {
 public:
  // LPT1 and LPT2, each on its own register pair of link.
  explicit PortEntries(std::unique_ptr<HandshakeLink> link);
  // One entry called name, link behind it; an empty name is the link's own
  // (a calculator on USB names itself once it is known which).
  PortEntries(std::string name, std::unique_ptr<Link> link);

  // The entries' names, in the list's order.
  std::vector<std::string> Names() const;
  // Whether the entries are LPT1 and LPT2, which the settings remember.
  bool ArePortPair() const { return pairs_ != nullptr; }

  // Opens the entry at index (again, where it was chosen before). Any index
  // outside the list leaves the choice as it was.
  void Choose(int index);
  // The entry chosen; -1 while none is.
  int Chosen() const { return chosen_; }
  // The chosen entry's name; empty while none is chosen.
  std::string ChosenName() const;
  Link& ChosenLink() { return *link_; }
  // The exchange every screen request over the entries speaks where it is
  // not the one their link carries (the demo's); nullptr for that one.
  Exchange* OwnExchange() { return exchange_.get(); }
  void SetExchange(std::unique_ptr<Exchange> exchange) { exchange_ = std::move(exchange); }
  // Whether the chosen entry can be reached; false while none is chosen.
  bool Usable() const { return chosen_ >= 0 && link_->IsOpen(); }
  // What the user is told when the chosen entry cannot be reached ("No
  // access to LPT1: " and why); empty when it can, or none is chosen.
  std::string NoAccessText() const;
  // What stands behind the chosen entry ("LPT1 is /dev/parport0 at
  // 0xD010"; "Using the GrayLink cable on /dev/ttyS0" for an entry named
  // after what it is already); empty when it cannot be reached or there is
  // nothing to say.
  std::string Description() const;

 private:
  std::unique_ptr<Link> link_;
  std::unique_ptr<Exchange> exchange_;
  HandshakeLink* pairs_ = nullptr;  // link_ where the entries are its pairs
  std::string name_;
  int chosen_ = -1;
};

// "No access to NAME: " and why link cannot be reached; empty when it can.
std::string NoAccessText(const std::string& name, const Link& link);
// "NAME is " and what stands behind link; empty when it cannot be reached
// or says nothing of itself.
std::string LinkDescription(const std::string& name, const Link& link);
// The same for an entry whose name says what it is: "Using " and what
// stands behind link ("Using the TI-84 Plus CE on USB").
std::string UsingDescription(const Link& link);

// The entries for choice, their link opened through the link table but no
// entry chosen yet; nullptr with error set where the link cannot be had at
// all (OpenLink).
std::unique_ptr<PortEntries> OpenPortEntries(const BackendChoice& choice, std::string& error);

}  // namespace lumigrab
