#include "link/virtual/VirtualCableGuard.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace lumigrab {

namespace {

struct Slot {
  std::atomic<uint8_t*> base{nullptr};  // set last, so the handler sees a whole slot
  size_t size = 0;
  uint8_t replacement[VirtualCableGuard::kMaxBytes] = {};
  std::atomic<bool> lost{false};
};

Slot slots[VirtualCableGuard::kSlots];
std::mutex slotsTaken;  // only between guards being made and dropped; never in the handler
struct sigaction previousAction {};
std::once_flag installed;

static_assert(std::atomic<uint8_t*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read in a signal handler");

// Hands a fault that is not ours to whoever handled SIGBUS before us.
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
      previousAction.sa_handler != nullptr) {
    previousAction.sa_handler(signal);
    return;
  }
  // Back to the default: the faulting access runs again and ends the process
  // as it would have without us.
  sigaction(SIGBUS, &previousAction, nullptr);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto* address = static_cast<const uint8_t*>(info->si_addr);
  for (Slot& slot : slots) {
    uint8_t* base = slot.base.load();
    if (base == nullptr || address < base || address >= base + slot.size) continue;
    // Private memory over the page; mmap is a plain system call, safe here.
    void* page = mmap(base, slot.size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (page == MAP_FAILED) break;
    std::memcpy(base, slot.replacement, slot.size);
    slot.lost.store(true);
    return;  // the access runs again, on the replacement
  }
  PassOn(signal, info, context);
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

VirtualCableGuard::VirtualCableGuard(uint8_t* base, size_t size, const uint8_t* replacement)
    : base_(base) {
  if (size == 0 || size > kMaxBytes) return;
  std::call_once(installed, Install);
  const std::lock_guard lock(slotsTaken);
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[i];
    if (slot.base.load() != nullptr) continue;
    slot.size = size;
    std::memcpy(slot.replacement, replacement, size);
    slot.lost.store(false);
    slot.base.store(base);
    slot_ = i;
    return;
  }
}

VirtualCableGuard::~VirtualCableGuard() {
  if (slot_ < 0) return;
  const std::lock_guard lock(slotsTaken);
  slots[slot_].base.store(nullptr);
}

bool VirtualCableGuard::Lost() const { return slot_ >= 0 && slots[slot_].lost.load(); }

void VirtualCableGuard::Touch() const {
  if (slot_ < 0) return;
  std::atomic_ref<uint8_t>(*base_).load();
}

}  // namespace lumigrab
