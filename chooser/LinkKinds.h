// The kinds of link Lumigrab can talk through, one row each: the name the
// user chooses it by, whether it takes a device, what the help and the
// manual pages say of it, and how it opens. Reading a link option, listing
// the cables and opening the link all go through these rows alone.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "exchange/Exchange.h"
#include "link/HandshakeLink.h"
#include "link/Link.h"
#include "link/cable/CableFacts.h"

namespace lumigrab {

struct BackendChoice;

enum class LinkKind {
  kHardware,  // LPT1 and LPT2 at their legacy addresses, through ppdev or direct I/O
  kParport,   // a parallel port or card by its ppdev node
  kSilverLink,
  kGrayLink,
  kBlackLink,
  kDirectLink,  // a calculator by its own USB port
  kVirtualCable,
  kDemo,
};

enum class LinkDevice { kNone, kRequired };

// Makes the kind's link for request; nullptr with error set when it cannot.
using LinkOpener = std::unique_ptr<Link> (*)(const BackendChoice& request, std::string& error);
// The same for a kind that is a parallel port's register pairs, or stands in
// for one (the virtual cable, the demo): the port list offers LPT1 and LPT2 on it.
using PortPairOpener = std::unique_ptr<HandshakeLink> (*)(const BackendChoice& request, std::string& error);
// The exchange every screen request over a kind's link speaks, where it is
// not the one the link carries (the demo, which plays every model).
using ExchangeOpener = std::unique_ptr<Exchange> (*)(const BackendChoice& request);

struct LinkRow {
  LinkKind kind;
  // The option that chooses it ("--cable", "--demo"); nullptr for the one
  // taken without options.
  const char* option = nullptr;
  const char* name = "";  // as the option's value names it ("graylink"), or the option's own name
  LinkDevice device = LinkDevice::kNone;
  const char* deviceForm = "";     // how the list of forms shows the device ("DEVICE")
  const char* deviceNoun = "";     // what a missing device is called ("a device")
  const char* deviceExample = "";  // a device the message for a missing one shows
  const char* whyNoDevice = "";    // why it takes none, for a device given all the same
  bool pacedAccess = false;        // each access can be made to take longer (--access-time)
  bool requestsOnly = false;       // answers screen requests only: no transfer ever arrives on it
  // The cable library's cable it opens; none (library model 0) for the others.
  CableFacts cable = {};
  // For the rows --cable chooses, which the programs' help and manual pages
  // list (the others are options of their own, each program describing it in
  // its own words): what it is ("the USB link cable"), a remark the help adds
  // ("screen requests only"), and the manual pages' fuller words, plain text.
  const char* help = "";
  const char* helpNote = "";
  const char* manual = "";
  // What the port list's one entry is called for a kind that is not a
  // register pair: the device follows where the kind takes one ("Grey cable
  // on" /dev/ttyS0); empty where the link names itself (a calculator on USB,
  // once it is known which).
  const char* entry = "";
  // Exactly one of the two is set.
  LinkOpener open = nullptr;
  PortPairOpener openPairs = nullptr;
  ExchangeOpener openExchange = nullptr;
};

std::span<const LinkRow> LinkRows();

const LinkRow& RowOf(LinkKind kind);

}  // namespace lumigrab
