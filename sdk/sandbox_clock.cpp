#include "sdk/sandbox_clock.h"

#include <algorithm>

namespace sdk {

namespace {
// Frames advance real time in float steps; a call due at 0.5 s must not slip a frame because
// thirty steps of 1/60 s sum to 0.49999.
constexpr double kDueSlack = 1e-4;
}  // namespace

void DelayedCalls::add(double delay, std::function<void()> f) {
  pending_.push_back(Entry{now() + (delay > 0.0 ? delay : 0.0), next_seq_++, std::move(f)});
}

void DelayedCalls::tick() {
  if (pending_.empty()) return;
  const double t = now() + kDueSlack;
  running_.clear();
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [t](const Entry& e) { return e.due > t; });
  std::move(split, pending_.end(), std::back_inserter(running_));
  pending_.erase(split, pending_.end());
  std::sort(running_.begin(), running_.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // Index loop: a call may add more (they land in pending_, not here).
  for (std::size_t i = 0; i < running_.size(); ++i) running_[i].f();
  running_.clear();
}

}  // namespace sdk
