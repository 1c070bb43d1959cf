/*
 * Decides which calendar prize or timed reward can be claimed from two things read afresh on each
 * query: the local wall clock and the progress in the save store. daily_prize_at() and timed_at()
 * hold the rules; the queries and the claims both go through them, so a displayed wait and a claim
 * follow the same logic. A successful claim tells the listeners, then writes the new progress, and
 * the daily one also runs the payout. Nothing here is queued: a claim is complete when the call
 * returns.
 */
#include "sdk/sandbox_daily_rewards.h"

#include <algorithm>
#include <cstdio>

namespace sdk {

namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// Hours are not wrapped into days: 90061 s gives "25:01:01". Waits above 24 hours do occur when
// the clock was set back.
std::string format_wait(seconds s) {
  const long t = static_cast<long>(s.count());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

}  // namespace

long DailyRewardsSteering::calls(std::string_view call) const {
  if (call == "claim_daily") return counts.claim_daily;
  if (call == "claim_timed") return counts.claim_timed;
  return -1;
}

SandboxDailyRewards::SandboxDailyRewards(SandboxHost host, std::function<long()> utc_offset_seconds,
                                         engine::SaveStore& store, DailyRewardsSteering& steering,
                                         DailyRewardsConfig config)
    : host_(std::move(host)),
      utc_offset_(std::move(utc_offset_seconds)),
      store_(store),
      steering_(steering),
      config_(std::move(config)) {}

void SandboxDailyRewards::log(const std::string& text) const {
  if (host_.log) host_.log("DailyRewards --> " + text);
}

std::string SandboxDailyRewards::format_local(sys_seconds local) {
  const auto day = std::chrono::floor<days>(local);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss hms(local - day);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                static_cast<long>(hms.seconds().count()));
  return buf;
}

// %n stores how many characters were read, and comparing that with the length rejects trailing
// text. The fields are then checked as a real date and time, so "2023-02-30 10:00:00" is refused
// and not rolled into March.
std::optional<sys_seconds> SandboxDailyRewards::parse_local(std::string_view text) {
  const std::string s(text);
  int y = 0;
  unsigned mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  int used = 0;
  if (std::sscanf(s.c_str(), "%4d-%2u-%2u %2u:%2u:%2u%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 ||
      static_cast<std::size_t>(used) != s.size())
    return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(mo),
                                        std::chrono::day(d)};
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return std::chrono::sys_days(ymd) + std::chrono::hours(h) + std::chrono::minutes(mi) +
         seconds(sec);
}

// The result is local time held in a sys_seconds, the same form parse_local() returns, so the two
// can be compared and subtracted directly. Fractions are dropped because the stored text has whole
// seconds.
sys_seconds SandboxDailyRewards::local_now() const {
  const auto wall = host_.wall ? host_.wall() : std::chrono::system_clock::now();
  return std::chrono::floor<seconds>(wall) + seconds(utc_offset_ ? utc_offset_() : 0L);
}

// A stored number outside the calendar counts as no claim. With 7 prizes, a stored 9 gives 0,
// which makes prize 1 next and also skips the wait for the next day.
int SandboxDailyRewards::last_claimed_prize() const {
  const int last = store_.get_int(kLastRewardKey);
  return last >= 1 && last <= static_cast<int>(config_.calendar.size()) ? last : 0;
}

int SandboxDailyRewards::daily_prize_at(sys_seconds now, seconds* wait) const {
  if (wait) *wait = seconds(0);
  if (config_.calendar.empty()) return 0;
  const int last = last_claimed_prize();
  // Prize numbers start at 1 and wrap: with 7 prizes, 0 leads to 1, 3 to 4 and 7 back to 1.
  const int next = last % static_cast<int>(config_.calendar.size()) + 1;
  const auto claimed = parse_local(store_.get_string(kLastRewardTimeKey));
  if (last == 0 || !claimed) return next;
  // Calendar days are compared, not 24-hour spans: a claim at 23:59 allows the next at 00:00.
  // After a claim on the 10th at 22:00, the wait at 23:00 is 1 hour; with the clock set back to
  // the 9th at 23:00 it is 25 hours, up to the start of the 11th.
  const auto claim_day = std::chrono::floor<days>(*claimed);
  if (std::chrono::floor<days>(now) > claim_day) return next;
  // Same day, or a clock set back before the claim: wait for the day after the claim.
  if (wait) *wait = sys_seconds(claim_day + days(1)) - now;
  return 0;
}

bool SandboxDailyRewards::timed_at(sys_seconds now, seconds* wait) const {
  if (wait) *wait = seconds(0);
  const auto claimed = parse_local(store_.get_string(kTimedRewardsTimeKey));
  // With a 4-hour interval and a claim at 10:00, the wait at 13:30 is 30 minutes and 14:00 itself
  // is already claimable.
  if (!claimed || now >= *claimed + config_.timed_interval) return true;
  if (wait) *wait = *claimed + config_.timed_interval - now;
  return false;
}

int SandboxDailyRewards::claimable_prize() const { return daily_prize_at(local_now(), nullptr); }

// Zero means a prize can be claimed now. An empty calendar also leaves the wait at zero, so it is
// caught first and reported as nullopt.
std::optional<seconds> SandboxDailyRewards::time_until_daily() const {
  if (config_.calendar.empty()) return std::nullopt;
  seconds wait{0};
  daily_prize_at(local_now(), &wait);
  return wait;
}

bool SandboxDailyRewards::timed_claimable() const { return timed_at(local_now(), nullptr); }

std::optional<seconds> SandboxDailyRewards::time_until_timed() const {
  seconds wait{0};
  timed_at(local_now(), &wait);
  return wait;
}

template <class Member>
void SandboxDailyRewards::emit(Member member, int prize) {
  // A listener may add or remove listeners; walk a copy and skip the ones removed meanwhile.
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    if (auto& f = (*l).*member) f(prize);
  }
}

bool SandboxDailyRewards::claim_daily() {
  ++steering_.counts.claim_daily;
  // Read once, so the time that passed the check is the time that gets stored, even if midnight
  // falls during the callbacks.
  const sys_seconds now = local_now();
  seconds wait{0};
  const int n = daily_prize_at(now, &wait);
  if (n == 0) {
    log(config_.calendar.empty()
            ? "no daily prizes configured"
            : "no daily prize can be claimed now (next in " + format_wait(wait) + ")");
    return false;
  }
  // Listeners run before the store changes, so one that calls last_claimed_prize() still gets the
  // previous prize. The payout below runs after the new number is stored.
  emit(&DailyRewardsEvents::daily_claimed, n);
  const Prize& prize = config_.calendar[static_cast<std::size_t>(n - 1)];
  log("claimed daily prize " + std::to_string(n) + ": " + std::to_string(prize.amount) + " " +
      prize.unit);
  store_.set_int(kLastRewardKey, n);
  if (payout_) payout_(n);
  store_.set_string(kLastRewardTimeKey, format_local(now));
  return true;
}

bool SandboxDailyRewards::claim_timed() {
  ++steering_.counts.claim_timed;
  const sys_seconds now = local_now();
  seconds wait{0};
  if (!timed_at(now, &wait)) {
    log("timed reward not ready (next in " + format_wait(wait) + ")");
    return false;
  }
  emit(&DailyRewardsEvents::timed_claimed, 1);
  log("claimed timed reward: " + std::to_string(config_.timed_prize.amount) + " " +
      config_.timed_prize.unit);
  // The interval restarts from the claim, not from when the reward became ready: ready at 14:00
  // but claimed at 15:00, the next is due at 19:00.
  store_.set_string(kTimedRewardsTimeKey, format_local(now));
  return true;
}

// Null and repeated listeners are ignored, so adding one twice does not make it hear an event
// twice.
void SandboxDailyRewards::add_listener(std::shared_ptr<DailyRewardsEvents> events) {
  if (events && std::find(listeners_.begin(), listeners_.end(), events) == listeners_.end())
    listeners_.push_back(std::move(events));
}

void SandboxDailyRewards::remove_listener(const std::shared_ptr<DailyRewardsEvents>& events) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), events), listeners_.end());
}

bool SandboxDailyRewards::steer(std::string_view event, const std::vector<std::string>&,
                                std::string& error) {
  error = "unknown dailyrewards event '" + std::string(event) +
          "' (the package has none; move the device clock instead)";
  return false;
}

}  // namespace sdk
