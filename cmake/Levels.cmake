# The levels the layers stand on, the bottom first, one line of folders each:
# a layer uses only layers on levels below its own (cmake/Layers.cmake holds
# every layer to this, and HACKING.md draws it, held to it by tests/layers).
set(LUMIGRAB_LEVELS
  "protocol            files"
  "link                image"
  "link/parport        link/cable          link/virtual        exchange"
  "link/direct         exchange/linkport"
  "exchange/usb        calculator"
  "exchange/nspire"
  "exchange/choice"
  "transfer            settings"
  "chooser             tools/common"
  "app                 tools/capture       tools/virtual_calculator")
