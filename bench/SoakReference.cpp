// Writes the BMP that lumigrab-capture should save when virtual-ti92 sends
// its built-in screen with the given layer count, so a soak run can check
// every received picture byte for byte.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "calculator/SampleScreens.h"
#include "image/Bmp.h"
#include "image/LayerEncoding.h"

using namespace lumigrab;

int main(int argc, char** argv) {
  const int layers = argc == 3 ? std::atoi(argv[1]) : 0;
  if (layers < 1 || layers > 3) {
    std::fprintf(stderr, "Usage: soak_reference 1|2|3 OUTPUT.bmp\n");
    return 2;
  }
  const auto bytes = EncodeBmp(NearestGreys(SampleScreens()[layers - 1].picture, layers));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
