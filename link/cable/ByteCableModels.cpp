/*
 * Looks up a cable's library id, name and USB flag in one constant table.
 */
#include "link/cable/ByteCableModels.h"

#include <ticables.h>

namespace {

constexpr ByteCableFacts kByteCables[] = {
    {ByteCableModel::kSilverLink, CABLE_SLV, "SilverLink", true},
    {ByteCableModel::kGrayLink, CABLE_GRY, "GrayLink", false},
    {ByteCableModel::kBlackLink, CABLE_BLK, "BlackLink", false},
};

}  // namespace

const ByteCableFacts& FactsOf(ByteCableModel model) {
  for (const ByteCableFacts& facts : kByteCables)
    if (facts.model == model) return facts;
  // A model without a row gets the SilverLink's facts.
  return kByteCables[0];
}
