#include "sdk/sandbox_clock.h"

#include <algorithm>

namespace sdk {

namespace {
// Real time arrives as a sum of float frame steps; rounding must not cost a due call a frame.
constexpr double kDueSlack = 1e-4;
}  // namespace

void DelayedCalls::add(double delay, std::function<void()> f) {
  pending_.push_back(Entry{now() + (delay > 0.0 ? delay : 0.0), next_seq_++, std::move(f)});
}

void DelayedCalls::tick() {
  const double t = now() + kDueSlack;
  // Nothing due is the common case, every frame: no moves, no allocation.
  if (std::none_of(pending_.begin(), pending_.end(), [t](const Entry& e) { return e.due <= t; }))
    return;
  running_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].due <= t)
      running_.push_back(std::move(pending_[i]));
    else if (kept != i)
      pending_[kept++] = std::move(pending_[i]);
    else
      ++kept;
  }
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
  std::sort(running_.begin(), running_.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // Index loop: a call may add more (they land in pending_, not here).
  for (std::size_t i = 0; i < running_.size(); ++i) running_[i].f();
  running_.clear();
}

}  // namespace sdk
