// Store links of the cross-promotion buttons, built from the settings in force.
#pragma once

#include <string>

#include "game/state/settings.h"

namespace engine {
class Engine;
}

namespace game {

/// Which referrer tag a promotion link carries.
enum class PromoTag { None, A, B };

/// Store address + "/store/apps/details?id=" + the package id of `target` (1 ... 13), plus
/// "&referrer=utm_source%3D" + the tag for tagged links. Empty when `settings` hold no such
/// target (nothing loaded).
std::string promo_link(const Settings& settings, int target, PromoTag tag);

/// Opens the link of `target` with the platform. Without one, logs an error prefixed with `who`
/// and opens nothing.
void open_promo(engine::Engine& engine, const char* who, int target, PromoTag tag);

}  // namespace game
