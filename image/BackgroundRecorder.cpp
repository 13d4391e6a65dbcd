#include "image/BackgroundRecorder.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace lumigrab {

namespace {

// Pictures queued at most before AddPicture waits: enough to ride out an
// encoding slower than a request now and then, few enough to cost little
// memory (a colour screen is 300 KB).
constexpr std::size_t kMostQueued = 4;

class BackgroundRecorder : public GifRecorder {
 public:
  explicit BackgroundRecorder(std::unique_ptr<GifRecorder> recorder)
      : recorder_(std::move(recorder)), worker_([this] { Encode(); }) {}

  ~BackgroundRecorder() override {
    // Unfinished: every picture queued is still written, as the recorder
    // would have written it, and the file left as the recorder leaves it.
    Stop(std::nullopt);
  }

  std::string AddPicture(const Picture& picture, Clock::time_point when) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kMostQueued || !problem_.empty(); });
    if (!problem_.empty()) return problem_;
    queue_.push_back({picture, when});
    changed_.notify_all();
    return {};
  }

  std::string Finish(Clock::time_point when) override {
    Stop(when);
    std::lock_guard lock(mutex_);
    return problem_;
  }

  int Frames() const override {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  bool Quantised() const override {
    std::lock_guard lock(mutex_);
    return quantised_;
  }

 private:
  struct Queued {
    Picture picture;
    Clock::time_point when;
  };

  // Ends the encoder once the queue is empty, finishing the file at `end`
  // where given.
  void Stop(std::optional<Clock::time_point> end) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      end_ = end;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // The encoder's thread: the queue in order, then Finish when asked for.
  void Encode() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) break;
      Queued next = std::move(queue_.front());
      queue_.pop_front();
      const bool failed = !problem_.empty();
      lock.unlock();
      std::string problem = failed ? std::string() : recorder_->AddPicture(next.picture, next.when);
      lock.lock();
      Took(std::move(problem));
    }
    if (!end_) return;
    const Clock::time_point end = *end_;
    lock.unlock();
    std::string problem = recorder_->Finish(end);
    lock.lock();
    Took(std::move(problem));
  }

  // After a call to the recorder, with the lock held: what it says now.
  void Took(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
    frames_ = recorder_->Frames();
    quantised_ = recorder_->Quantised();
    changed_.notify_all();
  }

  std::unique_ptr<GifRecorder> recorder_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
  bool stopping_ = false;
  std::optional<Clock::time_point> end_;
  std::string problem_;  // the first failure, told from then on
  int frames_ = 0;
  bool quantised_ = false;
  std::thread worker_;  // last: it starts once everything it uses is made
};

}  // namespace

std::unique_ptr<GifRecorder> RecordInBackground(std::unique_ptr<GifRecorder> recorder) {
  if (!recorder) return nullptr;
  return std::make_unique<BackgroundRecorder>(std::move(recorder));
}

}  // namespace lumigrab
