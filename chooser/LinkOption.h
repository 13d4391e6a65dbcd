// Reading the options that choose the link, shared by the window and
// lumigrab-capture: --demo, --virtual-cable FILE and --cable CABLE, whose
// value is parport:/dev/parportN, silverlink, graylink:DEVICE,
// blacklink:DEVICE or directlink. The rows of the link table give the names
// and rules.
#pragma once

#include <string>

#include "chooser/OpenLink.h"

// The forms --cable takes, for help and error texts.
std::string CableForms();

// Sets request's kind and device from the value of --cable. Empty when the
// value can be used, otherwise why not (request is then left as it was).
std::string ParseCableValue(const std::string& value, BackendChoice& request);

// Sets request to the link that option ("--demo", "--virtual-cable" or
// "--cable") chooses with value (empty for --demo). Empty when it can be
// used, otherwise why not (request is then left as it was).
std::string ChooseLink(const std::string& option, const std::string& value, BackendChoice& request);
