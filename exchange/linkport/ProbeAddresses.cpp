#include "exchange/linkport/ProbeAddresses.h"

#include <algorithm>

#include "protocol/Calculators.h"

namespace lumigrab {

std::vector<uint8_t> ProbeAddresses() {
  std::vector<const CalculatorRow*> left;
  for (const CalculatorRow& row : kCalculatorRows)
    if (OnLinkPort(row) && !row.readyCheck) left.push_back(&row);
  const auto taking = [&left](uint8_t id) {
    return std::count_if(left.begin(), left.end(), [id](const CalculatorRow* row) { return Takes(*row, id); });
  };
  std::vector<uint8_t> addresses;
  while (!left.empty()) {
    uint8_t best = left.front()->pcId;
    long most = 0;
    for (const CalculatorRow* row : left) {
      for (uint8_t id : row->takes) {
        if (id != 0 && taking(id) > most) {
          best = id;
          most = taking(id);
        }
      }
    }
    addresses.push_back(best);
    left.erase(std::remove_if(left.begin(), left.end(), [best](const CalculatorRow* row) { return Takes(*row, best); }),
               left.end());
  }
  return addresses;
}

}  // namespace lumigrab
