#include "exchange/linkport/ColourScreenCode.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace lumigrab {

namespace {

constexpr size_t kPixels = static_cast<size_t>(kColourScreenWidth) * kColourScreenHeight;
// The most colours the palette runs take: an entry must fit a nibble.
constexpr size_t kMostPaletteColours = 15;
constexpr int kLongestRun = 255;

// Reads the code's body into pixels, in the three modes one after another.
class Decoder {
 public:
  Decoder(const uint8_t* body, size_t length, const uint8_t* palette, size_t colours)
      : body_(body), left_(length), palette_(palette), colours_(colours) {}

  std::string Run(std::vector<uint8_t>& out) {
    out_ = &out;
    std::string error = Entries();
    if (error.empty() && left_ != 0) error = "its code does not end where its palette begins";
    if (error.empty() && out.size() != 2 * kPixels)
      error = "its code holds " + std::to_string(out.size() / 2) + " pixels, not " + std::to_string(kPixels);
    return error;
  }

 private:
  std::string Entries() {
    while (left_ > 0) {
      const uint8_t first = body_[0];
      if ((first & 0xF0) != 0) {
        for (const unsigned entry : {static_cast<unsigned>(first >> 4), static_cast<unsigned>(first & 0x0F)}) {
          if (entry == 0) break;
          if (!PutEntry(entry, 1)) return Fault();
        }
        Skip(1);
      } else if (left_ >= 2 && first != 0) {
        if (!PutEntry(first, body_[1])) return Fault();
        Skip(2);
      } else if (left_ >= 2 && body_[1] == 0) {
        Skip(2);
        return Bytes();
      } else {
        return Fault();
      }
    }
    return {};
  }

  std::string Bytes() {
    while (left_ > 0) {
      if (body_[0] != 0) {
        if (!PutEntry(body_[0], 1)) return Fault();
        Skip(1);
      } else if (left_ >= 3 && body_[1] != 0) {
        if (!PutEntry(body_[1], body_[2])) return Fault();
        Skip(3);
      } else if (left_ >= 3 && body_[2] == 0) {
        Skip(3);
        return Words();
      } else {
        return Fault();
      }
    }
    return {};
  }

  std::string Words() {
    while (left_ > 0) {
      if (left_ < 2) return Fault();
      if (body_[0] != 0x01 || body_[1] != 0x00) {
        if (!Put(body_[0], body_[1], 1)) return Fault();
        Skip(2);
      } else {
        if (left_ < 5 || !Put(body_[2], body_[3], body_[4])) return Fault();
        Skip(5);
      }
    }
    return {};
  }

  // Entries are counted from 1, the palette's first colour.
  bool PutEntry(unsigned entry, unsigned count) {
    if (entry == 0 || entry > colours_) return false;
    const uint8_t* colour = palette_ + 2 * (entry - 1);
    return Put(colour[0], colour[1], count);
  }
  bool Put(uint8_t low, uint8_t high, unsigned count) {
    if (count == 0) return false;
    if (out_->size() + 2 * static_cast<size_t>(count) > 2 * kPixels) return false;
    for (unsigned i = 0; i < count; ++i) {
      out_->push_back(low);
      out_->push_back(high);
    }
    return true;
  }
  void Skip(size_t bytes) {
    body_ += bytes;
    left_ -= bytes;
  }
  std::string Fault() const {
    return "its code breaks off after " + std::to_string(out_->size() / 2) + " pixels";
  }

  const uint8_t* body_;
  size_t left_;
  const uint8_t* palette_;
  size_t colours_;
  std::vector<uint8_t>* out_ = nullptr;
};

}  // namespace

std::string DecodeColourScreen(const std::vector<uint8_t>& code, Screen& screen) {
  if (code.empty() || code[0] != 1) return "its code does not start as a screen's does";
  const size_t colours = code.back();
  // The 1 in front, the palette and its count behind.
  if (code.size() < 1 + 2 * colours + 1 + 1) return "its code is shorter than its palette";
  const size_t body = code.size() - 1 - 2 * colours - 1;
  std::vector<uint8_t> pixels;
  pixels.reserve(2 * kPixels);
  const std::string error = Decoder(code.data() + 1, body, code.data() + 1 + body, colours).Run(pixels);
  if (!error.empty()) return error;
  screen = {kColourScreenWidth, kColourScreenHeight, PixelFormat::kRgb565, std::move(pixels)};
  return {};
}

std::vector<uint8_t> EncodeColourScreen(const std::vector<uint8_t>& pixels) {
  std::vector<uint16_t> values;
  for (size_t i = 0; i + 1 < pixels.size(); i += 2)
    values.push_back(static_cast<uint16_t>(pixels[i] | pixels[i + 1] << 8));
  std::vector<uint16_t> palette;
  for (const uint16_t value : values) {
    if (std::find(palette.begin(), palette.end(), value) == palette.end()) palette.push_back(value);
    if (palette.size() > kMostPaletteColours) break;
  }
  std::vector<uint8_t> code = {0x01};
  if (palette.size() <= kMostPaletteColours) {
    for (size_t i = 0; i < values.size();) {
      const auto entry = std::find(palette.begin(), palette.end(), values[i]) - palette.begin() + 1;
      size_t run = 1;
      while (i + run < values.size() && values[i + run] == values[i] && run < kLongestRun) ++run;
      code.push_back(static_cast<uint8_t>(entry));
      code.push_back(static_cast<uint8_t>(run));
      i += run;
    }
    for (const uint16_t colour : palette) {
      code.push_back(static_cast<uint8_t>(colour));
      code.push_back(static_cast<uint8_t>(colour >> 8));
    }
    code.push_back(static_cast<uint8_t>(palette.size()));
    return code;
  }
  // Byte by byte: GCC 12 at -O3 takes an insert of a list into this short
  // vector for a write past its end.
  const auto put = [&code](std::initializer_list<uint8_t> bytes) {
    for (const uint8_t byte : bytes) code.push_back(byte);
  };
  put({0, 0, 0, 0, 0});  // to byte-wide entries, then to the pixels themselves
  for (size_t i = 0; i < values.size();) {
    size_t run = 1;
    while (i + run < values.size() && values[i + run] == values[i] && run < kLongestRun) ++run;
    const auto low = static_cast<uint8_t>(values[i]), high = static_cast<uint8_t>(values[i] >> 8);
    // A run where it saves room, and always for the pixel that marks one.
    if (run >= 3 || values[i] == 0x0001) {
      put({0x01, 0x00, low, high, static_cast<uint8_t>(run)});
    } else {
      put({low, high});
      run = 1;
    }
    i += run;
  }
  code.push_back(0);  // no palette
  return code;
}

}  // namespace lumigrab
