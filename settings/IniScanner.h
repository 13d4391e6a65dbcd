// Follows INI text as it streams past, a piece at a time, keeping only what
// can matter for one key in one section: the value stored there and where a
// new value goes. Memory stays bounded however long the text or its lines;
// IniText's in-memory functions and the settings file both read through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

// One change to a text: the bytes [begin, end) replaced by text.
struct IniEdit {
  uint64_t begin = 0;
  uint64_t end = 0;
  std::string text;
};

class IniScanner {
 public:
  // section and key are kept by reference and must outlive the scanner.
  IniScanner(std::string_view section, std::string_view key);

  // The next bytes of the text.
  void Feed(std::string_view bytes);
  // count zero bytes: a hole in a file, passed without being read.
  void FeedZeros(uint64_t count);
  // The text has ended.
  void Finish();

  // Nothing later in the text can change Value() or the edit any more (the
  // key has been found, or its section has ended); the rest need not be fed.
  bool Done() const { return done_; }
  // Zero bytes fed now need no look at each one (the line is passed over,
  // or only counted), so a reader may skip a hole in a file unread.
  bool CanSkipZeros() const { return phase_ == Phase::kSkip || ValueFull(); }

  // After Finish or once Done: the key's value (see FindIniValue).
  const std::optional<std::string>& Value() const { return value_; }
  // After Finish or once Done: the change that sets the key to value (see SetIniValue).
  IniEdit SetValueEdit(std::string_view value) const;

 private:
  // A name or value with the blanks around it left off, of which only the
  // first cap bytes are kept; length counts all of it.
  struct Trimmed {
    std::string kept;
    uint64_t length = 0;
    std::string pendingKept;  // the blanks since the last other character, as far as they fit
    uint64_t pendingBlanks = 0;
    char last = 0;
    std::size_t cap = 0;

    void Reset(std::size_t newCap);
    void Add(char c);
    // Adds count bytes holding no line break, once nothing more is kept.
    void AddRun(const char* bytes, std::size_t count);
    bool Is(std::string_view name) const;
  };

  enum class Phase { kStart, kSectionName, kKeyName, kValue, kSkip };

  void Byte(uint64_t offset, char c);
  void Content(char c);
  void EndLine(uint64_t contentEnd, uint64_t end, bool hasEnding);
  void SectionNameComplete();
  void Skip() { phase_ = Phase::kSkip; }
  // The value read so far fills the read buffer: the rest is only counted.
  bool ValueFull() const { return phase_ == Phase::kValue && valueText_.kept.size() >= valueText_.cap; }

  std::string_view section_;
  std::string_view key_;

  uint64_t size_ = 0;
  char lastByte_ = 0;
  std::size_t bomMatched_ = 0;
  bool bomPending_ = true;
  bool pendingCr_ = false;
  std::optional<std::string_view> eol_;

  uint64_t lineBegin_ = 0;
  Phase phase_ = Phase::kStart;
  bool lineFilled_ = false;  // a non-blank character seen on this line
  bool lineIsKey_ = false;  // this line holds the key we look for
  Trimmed name_;
  Trimmed valueText_;

  bool inSection_ = false;
  bool sectionFound_ = false;
  uint64_t lastFilledEnd_ = 0;
  bool lastFilledHasEnding_ = true;
  bool keyFound_ = false;
  uint64_t keyBegin_ = 0;
  uint64_t keyContentEnd_ = 0;
  std::optional<std::string> value_;
  bool done_ = false;
};

}  // namespace lumigrab
