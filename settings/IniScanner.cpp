#include "settings/IniScanner.h"

#include <algorithm>
#include <cstring>

#include "settings/IniText.h"

namespace lumigrab {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

void IniScanner::Trimmed::Reset(std::size_t newCap) {
  kept.clear();
  pendingKept.clear();
  length = 0;
  pendingBlanks = 0;
  last = 0;
  cap = newCap;
}

void IniScanner::Trimmed::Add(char c) {
  if (IsBlank(c)) {
    // Leading blanks never count; the others only once something follows them.
    if (length == 0) return;
    if (kept.size() + pendingKept.size() < cap) pendingKept += c;
    ++pendingBlanks;
    return;
  }
  kept += pendingKept;
  length += pendingBlanks;
  pendingKept.clear();
  pendingBlanks = 0;
  if (kept.size() < cap) kept += c;
  ++length;
  last = c;
}

void IniScanner::Trimmed::AddRun(const char* bytes, std::size_t count) {
  std::size_t filled = count;
  while (filled > 0 && IsBlank(bytes[filled - 1])) --filled;
  if (filled == 0) {
    pendingBlanks += count;
    return;
  }
  length += pendingBlanks + filled;
  pendingBlanks = count - filled;
  last = bytes[filled - 1];
}

bool IniScanner::Trimmed::Is(std::string_view name) const {
  return length == name.size() && EqualNoCase(kept, name);
}

IniScanner::IniScanner(std::string_view section, std::string_view key)
    : section_(section), key_(key) {}

void IniScanner::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && !done_) {
    if (phase_ == Phase::kSkip) {
      // Only the line's end matters; a long line passes without a look at each byte.
      const void* newline = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
      if (newline == nullptr) {
        pendingCr_ = bytes.back() == '\r';
        break;
      }
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data());
      if (at > i) pendingCr_ = bytes[at - 1] == '\r';
      i = at;
    } else if (ValueFull() && !pendingCr_) {
      // The rest of a long value is only counted, up to a '\r' that may end the line.
      const void* newline = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
      std::size_t run = newline == nullptr
                            ? bytes.size()
                            : static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data());
      if (run > i && bytes[run - 1] == '\r') --run;
      valueText_.AddRun(bytes.data() + i, run - i);
      i = run;
      if (i == bytes.size()) break;
    }
    Byte(size_ + i, bytes[i]);
    ++i;
  }
  size_ += bytes.size();
  if (!bytes.empty()) lastByte_ = bytes.back();
}

void IniScanner::FeedZeros(uint64_t count) {
  // One at a time until they need no look: a few hundred at most.
  static constexpr char kZero = 0;
  for (; count > 0 && !done_ && (pendingCr_ || !CanSkipZeros()); --count) {
    Feed(std::string_view(&kZero, 1));
  }
  if (count == 0 || done_) return;
  // Zeros hold no line break: a line being passed over goes on, a long value grows.
  if (phase_ == Phase::kValue) {
    valueText_.length += valueText_.pendingBlanks + count;
    valueText_.pendingBlanks = 0;
    valueText_.last = 0;
  }
  size_ += count;
  lastByte_ = 0;
}

void IniScanner::Finish() {
  if (done_) return;
  if (bomPending_) {
    bomPending_ = false;
    for (std::size_t k = 0; k < bomMatched_; ++k) Content(kByteOrderMark[k]);
  }
  // A '\r' at the very end belongs to the last line's content.
  if (pendingCr_) {
    pendingCr_ = false;
    Content('\r');
  }
  if (size_ > lineBegin_) EndLine(size_, size_, false);
}

void IniScanner::Byte(uint64_t offset, char c) {
  if (bomPending_) {
    // A byte order mark opening the text is not part of the first line's content.
    if (offset == bomMatched_ && c == kByteOrderMark[bomMatched_]) {
      if (++bomMatched_ == kByteOrderMark.size()) bomPending_ = false;
      return;
    }
    bomPending_ = false;
    for (std::size_t k = 0; k < bomMatched_; ++k) Content(kByteOrderMark[k]);
  }
  if (pendingCr_) {
    pendingCr_ = false;
    if (c == '\n') {
      EndLine(offset - 1, offset + 1, true);
      return;
    }
    Content('\r');
  }
  if (c == '\r') {
    pendingCr_ = true;
  } else if (c == '\n') {
    EndLine(offset, offset + 1, true);
  } else {
    Content(c);
  }
}

void IniScanner::Content(char c) {
  switch (phase_) {
    case Phase::kStart:
      if (IsBlank(c)) return;
      lineFilled_ = true;
      if (c == '[') {
        // Any section line ends ours; the first one named so starts it.
        if (inSection_) {
          done_ = true;
          return;
        }
        name_.Reset(section_.size() + 1);
        phase_ = Phase::kSectionName;
        return;
      }
      // Comments, and keys outside our section, are no concern.
      if (!inSection_ || c == ';') {
        Skip();
        return;
      }
      name_.Reset(key_.size() + 1);
      phase_ = Phase::kKeyName;
      Content(c);
      return;
    case Phase::kSectionName:
      if (c == ']') {
        SectionNameComplete();
        Skip();
        return;
      }
      name_.Add(c);
      // A longer name cannot be ours.
      if (name_.length > section_.size()) Skip();
      return;
    case Phase::kKeyName:
      if (c == '=') {
        if (name_.Is(key_)) {
          lineIsKey_ = true;
          valueText_.Reset(kIniValueBufferSize);
          phase_ = Phase::kValue;
        } else {
          Skip();
        }
        return;
      }
      name_.Add(c);
      if (name_.length > key_.size()) Skip();
      return;
    case Phase::kValue:
      valueText_.Add(c);
      return;
    case Phase::kSkip:
      return;
  }
}

void IniScanner::SectionNameComplete() {
  if (!sectionFound_ && name_.Is(section_)) sectionFound_ = inSection_ = true;
}

void IniScanner::EndLine(uint64_t contentEnd, uint64_t end, bool hasEnding) {
  if (!eol_ && hasEnding) eol_ = (end - contentEnd == 2) ? "\r\n" : "\n";
  if (phase_ == Phase::kSectionName) SectionNameComplete();
  if (inSection_ && lineFilled_) {
    lastFilledEnd_ = end;
    lastFilledHasEnding_ = hasEnding;
  }
  if (lineIsKey_) {
    // The first key found is the one; a value in matching quotes loses them,
    // then only what fits the read buffer counts.
    keyFound_ = true;
    keyBegin_ = lineBegin_;
    keyContentEnd_ = contentEnd;
    const Trimmed& v = valueText_;
    const char first = v.kept.empty() ? 0 : v.kept.front();
    const std::size_t room = kIniValueBufferSize - 1;
    if (v.length >= 2 && (first == '"' || first == '\'') && v.last == first) {
      value_ = v.kept.substr(1, static_cast<std::size_t>(std::min<uint64_t>(v.length - 2, room)));
    } else {
      value_ = v.kept.substr(0, room);
    }
    done_ = true;
  }
  lineBegin_ = end;
  phase_ = Phase::kStart;
  lineFilled_ = false;
  lineIsKey_ = false;
}

IniEdit IniScanner::SetValueEdit(std::string_view value) const {
  const std::string_view eol = eol_.value_or("\n");
  // The ending given to a last line that has none. A '\r' that ends the text
  // is that line's last character; a bare "\n" after it would make the two a
  // CR LF ending and change what the line says (an unclosed "[Settings\r"
  // would start naming our section), so such a line gets a CR LF of its own.
  const std::string_view lastLineEnding = lastByte_ == '\r' ? std::string_view("\r\n") : eol;
  std::string keyLine;
  keyLine.reserve(key_.size() + 1 + value.size());
  keyLine.append(key_).append(1, '=').append(value);

  IniEdit edit;
  if (keyFound_) {
    edit.begin = keyBegin_;
    edit.end = keyContentEnd_;
    edit.text = keyLine;
    return edit;
  }
  if (sectionFound_) {
    // After the section's last non-blank line; blank lines after it stay
    // between the new key and whatever follows.
    edit.begin = edit.end = lastFilledEnd_;
    if (!lastFilledHasEnding_) edit.text.append(lastLineEnding);
    edit.text.append(keyLine).append(eol);
    return edit;
  }
  edit.begin = edit.end = size_;
  if (size_ > 0 && lastByte_ != '\n') edit.text.append(lastLineEnding);
  edit.text.append(1, '[').append(section_).append(1, ']').append(eol);
  edit.text.append(keyLine).append(eol);
  return edit;
}

}  // namespace lumigrab
