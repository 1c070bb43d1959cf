#include "sdk/callback_thread.h"

namespace sdk {

CallbackThread::CallbackThread() : thread_([this] { loop(); }), id_(thread_.get_id()) {}

CallbackThread::~CallbackThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CallbackThread::run(std::vector<std::function<void()>>& batch) {
  if (batch.empty()) return;
  std::uint64_t seq = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& f : batch) inbox_.push_back(std::move(f));
    seq = ++submitted_;
  }
  batch.clear();
  wake_.notify_one();
  // A batch is a handful of short calls: yielding costs less than a sleep's wake-up, and a
  // condition variable here would order the callbacks' writes before the caller's reads.
  while (finished_.load(std::memory_order_relaxed) != seq) std::this_thread::yield();
}

void CallbackThread::loop() {
  std::vector<std::function<void()>> running;
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || submitted_ != seen; });
      if (submitted_ == seen) return;  // stopping with nothing left
      running.swap(inbox_);
      seen = submitted_;
    }
    for (auto& f : running) f();
    running.clear();  // the calls' captures die here, on this thread
    finished_.store(seen, std::memory_order_relaxed);
  }
}

}  // namespace sdk
