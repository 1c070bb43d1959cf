/*
 * Builds a local time from the device clock and carries it through fixed-width text and back. In
 * parse() the layout check comes first because digits() indexes the text without checking its
 * length.
 */
#include "game/rewards/local_time_text.h"

#include <cstdio>

namespace local_time_text {

using namespace std::chrono;

local_seconds now(const engine::WallClock& clock) {
  const sys_seconds utc = floor<seconds>(clock.now_utc());
  // The offset is added to the UTC count itself, so no time zone database is needed: 23:30 with an
  // offset of 3600 becomes 00:30 the next day.
  return local_seconds{utc.time_since_epoch() + seconds(clock.utc_offset_seconds())};
}

std::string format(local_seconds t) {
  // floor rounds down even for times before 1970, so t - day is never negative.
  const local_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> clock_time{t - day};
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d",
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(ymd.year()), static_cast<int>(clock_time.hours().count()),
                static_cast<int>(clock_time.minutes().count()),
                static_cast<int>(clock_time.seconds().count()));
  return text;
}

namespace {
// Reads exactly `width` decimal digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
  int v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}
}  // namespace

std::optional<local_seconds> parse(std::string_view text) {
  // MM/dd/yyyy HH:mm:ss
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  const auto mo = digits(text, 0, 2), d = digits(text, 3, 2), y = digits(text, 6, 4);
  const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
  if (!mo || !d || !y || !h || !mi || !s) return std::nullopt;
  const year_month_day ymd{year(*y), month(static_cast<unsigned>(*mo)),
                           day(static_cast<unsigned>(*d))};
  // ok() refuses dates such as 02/30; digits() never yields a negative number, so upper bounds are
  // enough for the clock.
  if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
  return local_days{ymd} + hours(*h) + minutes(*mi) + seconds(*s);
}

}  // namespace local_time_text
