// Keeps a shared mapping of a file that another process may shrink from
// killing this one. Touching a mapped page past the end of its file raises
// SIGBUS; for a guarded mapping the handler puts private memory holding
// replacement bytes in its place, so the access in progress completes, and
// marks the mapping lost for its owner to report. A SIGBUS anywhere else is
// passed on as if no handler of ours were there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumigrab {

class VirtualCableGuard {
 public:
  // How many mappings the process can guard at once.
  static constexpr int kSlots = 32;
  // The most bytes a guard replaces.
  static constexpr size_t kMaxBytes = 64;

  // Guards the size bytes at base (the start of a mapping, page aligned;
  // size at most kMaxBytes). If the file goes, those bytes read as
  // replacement (size bytes, copied). Valid() is false when every slot is taken.
  VirtualCableGuard(uint8_t* base, size_t size, const uint8_t* replacement);
  ~VirtualCableGuard();
  VirtualCableGuard(const VirtualCableGuard&) = delete;
  VirtualCableGuard& operator=(const VirtualCableGuard&) = delete;

  bool Valid() const { return slot_ >= 0; }
  // True once an access found the file gone; the bytes are the replacement since.
  bool Lost() const;
  // Makes an access that the kernel refused on our behalf (a system call
  // answering EFAULT) fault here, so the mapping is replaced and marked lost.
  void Touch() const;

 private:
  int slot_ = -1;
  uint8_t* base_;
};

}  // namespace lumigrab
