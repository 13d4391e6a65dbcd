#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

std::string LibraryMessage(int code) {
  char* text = nullptr;
  ticalcs_error_get(code, &text);
  std::string message = text ? text : "";
  if (text) ticalcs_error_free(text);
  return message;
}

CalcModel LibraryModel(const UsbCalculatorRow& row) {
  const std::string_view option = row.option;
  if (option == "ti84plus") return CALC_TI84P_USB;
  if (option == "ti82advanced") return CALC_TI82A_USB;
  if (option == "ti89t") return CALC_TI89T_USB;
  if (option == "ti84pluscse") return CALC_TI84PC_USB;
  if (option == "ti84plusce") return CALC_TI84PCE_USB;
  if (option == "ti83premiumce") return CALC_TI83PCE_USB;
  if (option == "ti84plust") return CALC_TI84PT_USB;
  return CALC_NSPIRE;
}

}  // namespace lumigrab
