// The PC's end of the calculator link: the current port pair, raw register
// access, the choice between LPT1 and LPT2, and byte reception by the
// two-line bit handshake.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/Lines.h"

class ByteSource;
class PortBackend;

// The current port pair; 0 while no pair has been chosen.
extern uint16_t StatusPort;
extern uint16_t DataPort;

// Puts backend behind the registers (nullptr: none) and claims the current
// pair on it, if one is chosen. The caller keeps ownership.
void UsePortBackend(PortBackend* backend);

// Why the current pair cannot be reached; empty when it can, or when no pair
// is chosen.
const std::string& PortProblem();

// What the user is told when the current pair cannot be reached ("No access
// to LPT1: " and why, or "No access to SilverLink: " for a link cable that
// stands behind the list); empty when it can.
std::string NoAccessText();

// What stands behind the chosen entry ("LPT1 is /dev/parport0 at 0xD010");
// empty when no pair is chosen, it cannot be reached, or there is nothing to say.
std::string PortDescription();

// The backend behind the current pair when the pair is chosen and was
// claimed; nullptr otherwise.
PortBackend* UsableBackend();

// The link cable standing behind the current pair when it hands over whole
// bytes (and can send them); nullptr for a register link or none.
ByteSource* CurrentByteSource();

// One 16-bit register read/write. Any address outside the two known pairs is
// refused: a read gives 0xFFFF (a floating bus) and a write does nothing.
uint16_t ReadPort(uint16_t address);
void WritePort(uint16_t address, uint16_t value);

// 0 chooses LPT1, 1 chooses LPT2; any other index leaves the pair as it was.
void SelectPort(int index);

// Receives one byte, least significant bit first. Returns 0..255, or -1 when
// the device did not complete it within kPollLimit counted polls, no pair is
// chosen, or the pair cannot be reached. When a link cable that hands over
// whole bytes stands behind the pair, the byte comes from it instead, on its
// own time-outs, and no register is touched.
int ReceiveByte();

// For a caller that would poll idle lines: where the link behind the pair can
// sleep until its lines change (a virtual cable), reads the status register
// once and, if both lines are idle, sleeps until they change or limit passes,
// and returns true. False otherwise: at once and without touching a register
// where the link cannot wait so, no pair is usable or whole bytes stand
// behind it; after that one read when a line is low.
bool WaitWhileLinesIdle(std::chrono::milliseconds limit);

// Why the link behind the port went away for good (a virtual cable whose file
// was cut short); empty while it works or when nothing stands behind it.
std::string LostLinkText();
// The same in the words of the window's status bar.
std::string LostLinkStatus();
