// The calculator library alone, as any program would call it, on the
// calculator on its own USB port behind the fake libusb: the model its
// reading of the USB descriptors gives (or the one named), its screen call
// and the bitmap it returns. What the far ends are checked against.
#pragma once

#include <ticables.h>
#include <ticalcs.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumigrab {

struct LibraryScreen {
  int code = -1;
  CalcModel model = CALC_NONE;
  CalcScreenCoord coord{};
  std::vector<uint8_t> bytes;
};

// bytes: how much of the bitmap to keep; model: CALC_NONE to take the
// library's own reading of the descriptors.
inline LibraryScreen ScreenThroughTheLibraryAlone(size_t bytes, CalcModel model = CALC_NONE) {
  LibraryScreen result;
  ticables_library_init();
  ticalcs_library_init();
  result.model = model;
  if (model == CALC_NONE) {
    CableDeviceInfo* infos = nullptr;
    int count = 0;
    if (ticables_get_usb_device_info(&infos, &count) == 0 && count == 1)
      result.model = ticalcs_device_info_to_model(&infos[0]);
    if (infos) ticables_free_usb_device_info(infos);
  }
  CableHandle* cable = ticables_handle_new(CABLE_USB, PORT_1);
  CalcHandle* calc = ticalcs_handle_new(result.model);
  if (cable && calc && ticalcs_cable_attach(calc, cable) == 0) {
    ticables_options_set_timeout(cable, 20);
    result.coord.format = SCREEN_FULL;
    uint8_t* bitmap = nullptr;
    result.code = ticalcs_calc_recv_screen(calc, &result.coord, &bitmap);
    if (bitmap) result.bytes.assign(bitmap, bitmap + bytes);
    if (bitmap) ticalcs_free_screen(bitmap);
    ticalcs_cable_detach(calc);
  }
  if (calc) ticalcs_handle_del(calc);
  if (cable) ticables_handle_del(cable);
  ticalcs_library_exit();
  ticables_library_exit();
  return result;
}

}  // namespace lumigrab
