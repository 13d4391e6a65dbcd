// Reading the options that choose the link, shared by the window and
// lumigrab-capture: --demo, --virtual-cable FILE and --cable CABLE, whose
// value is parport:/dev/parportN, silverlink, graylink:DEVICE,
// blacklink:DEVICE or directlink; and the list of those cables for the
// help texts. The rows of the link table give the names, rules and words.
#pragma once

#include <string>

#include "chooser/OpenLink.h"

namespace lumigrab {

// Whether row is one of the cables --cable chooses.
bool ChosenByCable(const LinkRow& row);

// How --cable takes row's cable: its name, and its device's form where it
// needs one ("graylink:DEVICE").
std::string CableForm(const LinkRow& row);

// What the help says of row's cable: "the grey serial cable (DEVICE as ...)".
std::string CableHelp(const LinkRow& row);

// The forms --cable takes, for error texts: "parport:/dev/parportN, ... or
// directlink".
std::string CableForms();

// The forms --cable takes, each with what the help says of it, for a help
// text in a sentence: "parport:/dev/parportN (a parallel port or card by its
// device), ... or directlink (...; screen requests only)".
std::string CableChoices();

// Sets request's kind and device from the value of --cable. Empty when the
// value can be used, otherwise why not (request is then left as it was).
std::string ParseCableValue(const std::string& value, BackendChoice& request);

// Sets request to the link that option ("--demo", "--virtual-cable" or
// "--cable") chooses with value (empty for --demo). Empty when it can be
// used, otherwise why not (request is then left as it was).
std::string ChooseLink(const std::string& option, const std::string& value, BackendChoice& request);

}  // namespace lumigrab
