/*
 * Passes claims and screen requests on to the one link it owns, and answers a wait for line
 * activity with a plain sleep.
 */
#include "link/direct/DirectLinkBackend.h"

#include <thread>
#include <utility>

DirectLinkBackend::DirectLinkBackend(std::unique_ptr<TitaniumLink> link) : link_(std::move(link)) {}

std::string DirectLinkBackend::Claim(uint16_t) { return link_->Open(); }

bool DirectLinkBackend::WaitForLineChange(std::chrono::milliseconds limit) {
  std::this_thread::sleep_for(limit);
  return true;
}

std::string DirectLinkBackend::FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait,
                                           Screen& screen, CalculatorModel& answered) {
  // Refused before the link is touched, so asking for another model opens nothing.
  if (asked != CalculatorModel::kAuto && asked != CalculatorModel::kTi89Titanium)
    return std::string("only a TI-89 Titanium has its own USB port, not a ") + CalculatorRowOf(asked).name +
           "; use --model auto or --model ti89t with --cable directlink";
  const std::string problem = link_->FetchScreen(wait, screen);
  // Set only on success; after a failure the caller's value stays as it was.
  if (problem.empty()) answered = CalculatorModel::kTi89Titanium;
  return problem;
}
