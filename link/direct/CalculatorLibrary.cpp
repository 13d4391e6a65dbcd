#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

std::string LibraryMessage(int code) {
  char* text = nullptr;
  ticalcs_error_get(code, &text);
  std::string message = text ? text : "";
  if (text) ticalcs_error_free(text);
  return message;
}

// The calculator table names the library's models by number, without its
// header; each number must be the library's own.
namespace lib = calculator_library;
static_assert(lib::kNone == CALC_NONE && lib::kTi84PlusUsb == CALC_TI84P_USB &&
                  lib::kTi89TitaniumUsb == CALC_TI89T_USB && lib::kNspire == CALC_NSPIRE &&
                  lib::kTi84PlusCUsb == CALC_TI84PC_USB && lib::kTi83PremiumCeUsb == CALC_TI83PCE_USB &&
                  lib::kTi84PlusCeUsb == CALC_TI84PCE_USB && lib::kTi82AdvancedUsb == CALC_TI82A_USB &&
                  lib::kTi84PlusTUsb == CALC_TI84PT_USB,
              "the calculator table's library models are not the calculator library's");

CalcModel LibraryModel(const UsbCalculatorRow& row) { return static_cast<CalcModel>(row.libraryModel); }

}  // namespace lumigrab
