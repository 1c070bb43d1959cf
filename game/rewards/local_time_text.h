// Local date-times stored as text ("CarUnlockedTime…"): the device's local time to the second,
// in one fixed general date-and-time form, "MM/dd/yyyy HH:mm:ss" (24-hour clock). Writing and
// reading use the same form on every device, so a change of the device language cannot make
// a stored time unreadable; text in any other form does not parse.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services.h"

namespace local_time_text {

/// The device's local time now (its clock plus its offset from UTC), to the second.
std::chrono::local_seconds now(const engine::WallClock& clock);

std::string format(std::chrono::local_seconds t);

/// The time written by format(); nullopt for anything else (empty, damaged, another form, a
/// date that does not exist).
std::optional<std::chrono::local_seconds> parse(std::string_view text);

}  // namespace local_time_text
