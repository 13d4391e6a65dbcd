# The levels the layers stand on, the bottom first, one line of folders each:
# a layer uses only layers on levels below its own (cmake/Layers.cmake holds
# every layer to this, and the README and HACKING.md draw it).
set(LUMIGRAB_LEVELS
  "protocol            files"
  "link                image"
  "link/parport        link/cable          link/virtual"
  "transfer            calculator          settings            link/direct"
  "chooser             tools/common"
  "app                 tools/capture       tools/virtual_calculator")
