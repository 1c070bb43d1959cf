// A thread of its own on which a sandbox SDK delivers callbacks, as a real SDK may.
//
// run() hands a batch over and returns once the thread has run all of it, so what a frame
// delivers is fixed by the main thread's clock and a scenario replays frame for frame.
//
// The hand-over to the thread is synchronised; the wait for the end of a batch deliberately is
// not (a relaxed counter): a caller that reads on the main thread what a callback wrote, with
// neither an atomic nor a main-thread queue in between, stays a data race that ThreadSanitizer
// reports, as it would be with a real SDK.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {

class CallbackThread {
 public:
  CallbackThread();
  ~CallbackThread();
  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  /// Runs the calls in order on the thread and returns when the last has run; `batch` is left
  /// empty. A call must not wait for the caller of run() (it is waiting for the call).
  void run(std::vector<std::function<void()>>& batch);
  std::thread::id id() const { return id_; }

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::function<void()>> inbox_;  // guarded by mutex_
  std::uint64_t submitted_ = 0;               // guarded by mutex_
  bool stop_ = false;                         // guarded by mutex_
  std::atomic<std::uint64_t> finished_{0};
  std::thread thread_;
  std::thread::id id_;
};

}  // namespace sdk
