// The test's end of the fake libusb (tests/support/fakeusb): one USB device
// that the program under test finds through the real cable library, whose
// every transfer comes here. Several alive at once are as many devices on
// the bus, listed in the order they were plugged in. Use:
//   FakeUsbFarEnd device(0xe001);             // sets LUMIGRAB_FAKE_USB
//   FakeUsbFarEnd ce({0xe008, 0x0220, "TI-84 Plus CE"});  // its release and product string too
//   device.onWrite = [&](auto& bytes) { ... device.Send(answer); };
//   device.Send(bytes);                       // what the host reads, 32 a packet
//   device.SendPacket({});                    // a read that completes empty
//   device.TimeOutRead();                     // a read that finds nothing in time
//   device.UnplugOnRead(); device.PlugIn();   // the device goes away and comes back
// A child process finds it when it inherits the environment and preloads the
// fake (FakeUsbFarEnd::Preload(path)); a test linked with the fake finds it
// at once. The folder (FakeUsbBus.h) also holds the sys/ and dev/ trees the
// program's own USB check reads in place of /sys and /dev, kept in step
// with the plug.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FakeUsbBus.h"
#include "tests/support/fakeusb/FakeUsbWire.h"

namespace lumigrab {

// What the device says of itself in its descriptors.
struct FakeUsbIdentity {
  uint16_t product;
  uint16_t release = 0x0103;  // bcdDevice
  std::string productString;  // the product string descriptor
  uint16_t vendor = 0x0451;
};

class FakeUsbFarEnd {
 public:
  static constexpr int kPacketSize = 32;

  // The SilverLink and the TI-89 Titanium as they describe themselves.
  explicit FakeUsbFarEnd(uint16_t product, uint16_t vendor = 0x0451)
      : FakeUsbFarEnd(FakeUsbIdentity{product, 0x0103, product == 0xe001 ? "TI-GRAPH LINK USB" : "TI-89 Titanium",
                                      vendor}) {}
  explicit FakeUsbFarEnd(FakeUsbIdentity identity)
      : vendor_(identity.vendor), product_(identity.product), release_(identity.release),
        productString_(std::move(identity.productString)), bus_(FakeUsbBus::Join()), slot_(bus_->TakeSlot()),
        deviceNumber_(bus_->NextDeviceNumber()) {
    listener_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", bus_->SocketPath(slot_).c_str());
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    WriteDeviceTree();
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~FakeUsbFarEnd() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (write(wake_[1], "x", 1) < 0) {}
    acceptor_.join();
    for (std::thread& served : served_) served.join();
    for (const int fd : {listener_, wake_[0], wake_[1]}) close(fd);
    bus_->RemoveDevice(slot_, deviceNumber_);
    unlink(bus_->SocketPath(slot_).c_str());
    bus_->FreeSlot(slot_);
  }

  // LD_PRELOAD for a child: the fake library at `library`, then whatever was there.
  static std::string Preload(const std::string& library) {
    const char* before = std::getenv("LD_PRELOAD");
    return before && *before ? library + ":" + before : library;
  }

  // Called with each transfer the host writes, on the far end's own thread.
  std::function<void(const std::vector<uint8_t>&)> onWrite;

  // What the host reads next, after what is already queued: bytes in
  // packets of 32; one packet as it is (empty: a read that completes with no
  // data and no time-out); a read that waits its whole wait and times out.
  void Send(const std::vector<uint8_t>& bytes) {
    std::vector<Item> items;
    for (size_t at = 0; at < bytes.size(); at += kPacketSize)
      items.push_back({Item::kData, {bytes.begin() + static_cast<long>(at),
                                     bytes.begin() + static_cast<long>(std::min(bytes.size(), at + kPacketSize))}});
    Queue(std::move(items));
  }
  void SendPacket(std::vector<uint8_t> packet) { Queue({{Item::kData, std::move(packet)}}); }
  void TimeOutRead() { Queue({{Item::kTimeOut, {}}}); }
  // The device goes away when the host's next read reaches this point.
  void UnplugOnRead() { Queue({{Item::kUnplug, {}}}); }

  // The device goes away now: transfers fail with LIBUSB_ERROR_NO_DEVICE and
  // it leaves the device lists. What it had not yet sent is lost.
  void Unplug() {
    std::lock_guard<std::mutex> lock(mutex_);
    GoAway();
  }
  // Plugged back in, under a new device number as the system gives it.
  void PlugIn() {
    std::lock_guard<std::mutex> lock(mutex_);
    present_ = true;
    deviceNumber_ = bus_->NextDeviceNumber();
    WriteDeviceTree();
    changed_.notify_all();
  }

  bool Present() {
    std::lock_guard<std::mutex> lock(mutex_);
    return present_;
  }
  // Whether everything queued has been read.
  bool AllRead() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
  }
  // Reads that found nothing to hand over and timed out: the host listening
  // on a quiet line. Waits (at most `bound`, for a broken run) until there
  // have been `count` in all.
  int QuietReads() const { return quietReads_; }
  bool WaitForQuietReads(int count, std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return quietReads_ >= count; });
  }
  int Opens() const { return opens_; }
  int EmptyReads() const { return emptyReads_; }  // empty packets and time-outs handed out
  // The fixture's folder, which every far end alive shares.
  const std::string& Folder() const { return bus_->Folder(); }
  // Where the system has it: bus 1, this device number.
  int DeviceNumber() {
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceNumber_;
  }

 private:
  struct Item {
    enum Kind { kData, kTimeOut, kUnplug } kind;
    std::vector<uint8_t> bytes;
  };

  void Queue(std::vector<Item> items) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Item& item : items) queue_.push_back(std::move(item));
    changed_.notify_all();
  }

  // Holding mutex_.
  void GoAway() {
    present_ = false;
    queue_.clear();
    bus_->RemoveDevice(slot_, deviceNumber_);
    changed_.notify_all();
  }

  // The device as the system lists it, and its node.
  void WriteDeviceTree() {
    bus_->WriteDevice(slot_, deviceNumber_, [&](const auto& put) {
      char text[8];
      std::snprintf(text, sizeof text, "%04x", vendor_);
      put("idVendor", text);
      std::snprintf(text, sizeof text, "%04x", product_);
      put("idProduct", text);
      std::snprintf(text, sizeof text, "%04x", release_);
      put("bcdDevice", text);
      put("product", productString_);
    });
  }

  void AcceptLoop() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) served_.emplace_back([this, connection] { Serve(connection); });
    }
  }

  void Serve(int connection) {
    std::vector<uint8_t> request(fake_usb::kMaxMessage);
    for (;;) {
      pollfd fds[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents || !(fds[0].revents & POLLIN)) break;
      const ssize_t got = recv(connection, request.data(), request.size(), 0);
      if (got <= 0) break;
      const std::vector<uint8_t> answer = Answer(std::vector<uint8_t>(request.begin(), request.begin() + got));
      if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(connection);
  }

  static uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
  }

  std::vector<uint8_t> Answer(const std::vector<uint8_t>& request) {
    const auto status = [](int code) { return std::vector<uint8_t>{static_cast<uint8_t>(static_cast<int8_t>(code))}; };
    const int kNoDevice = -4, kTimeOut = -7;  // LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_TIMEOUT
    std::unique_lock<std::mutex> lock(mutex_);
    switch (request[0]) {
      case fake_usb::kProbe: {
        if (!present_) return status(kNoDevice);
        std::vector<uint8_t> answer = {0, static_cast<uint8_t>(vendor_), static_cast<uint8_t>(vendor_ >> 8),
                                       static_cast<uint8_t>(product_), static_cast<uint8_t>(product_ >> 8),
                                       static_cast<uint8_t>(release_), static_cast<uint8_t>(release_ >> 8)};
        answer.insert(answer.end(), productString_.begin(), productString_.end());
        return answer;
      }
      case fake_usb::kOpen:
        if (!present_) return status(kNoDevice);
        ++opens_;
        return status(0);
      case fake_usb::kClose:
        return status(0);
      case fake_usb::kWrite: {
        if (!present_) return status(kNoDevice);
        const std::vector<uint8_t> bytes(request.begin() + 2, request.end());
        lock.unlock();
        if (onWrite) onWrite(bytes);
        return status(0);
      }
      case fake_usb::kRead: {
        const uint32_t waitMs = U32(request, 6);
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(waitMs ? waitMs : 24u * 3600u * 1000u);
        changed_.wait_until(lock, until, [&] { return stopping_ || !present_ || !queue_.empty(); });
        if (stopping_ || !present_) return status(kNoDevice);
        if (queue_.empty()) {
          ++quietReads_;
          changed_.notify_all();
          return status(kTimeOut);
        }
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.kind == Item::kUnplug) {
          GoAway();
          return status(kNoDevice);
        }
        if (item.kind == Item::kTimeOut) {
          ++emptyReads_;
          changed_.wait_until(lock, until, [&] { return stopping_ || !present_; });
          return status(present_ && !stopping_ ? kTimeOut : kNoDevice);
        }
        if (item.bytes.empty()) ++emptyReads_;
        std::vector<uint8_t> answer = status(0);
        answer.insert(answer.end(), item.bytes.begin(), item.bytes.end());
        return answer;
      }
      default:
        return status(-99);  // LIBUSB_ERROR_OTHER
    }
  }

  const uint16_t vendor_;
  const uint16_t product_;
  const uint16_t release_;
  const std::string productString_;
  const std::shared_ptr<FakeUsbBus> bus_;
  const int slot_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread acceptor_;
  std::vector<std::thread> served_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  bool present_ = true;
  bool stopping_ = false;
  int deviceNumber_;
  std::atomic<int> opens_{0};
  std::atomic<int> emptyReads_{0};
  std::atomic<int> quietReads_{0};
};

}  // namespace lumigrab
