// The menu's calls into the ad layer and the remote configuration, in one place. Every call is
// skipped when the service it needs is missing, so the menu flow never depends on ads.
#pragma once

namespace engine {
class Engine;
}

namespace menu_ads {

void show_banner_bottom_left_large(engine::Engine& engine);
void hide_banner_bottom_left_large(engine::Engine& engine);
void hide_banner_smart(engine::Engine& engine);
void show_banner_top_left(engine::Engine& engine);
void show_banner_top_right(engine::Engine& engine);
/// The corner facade's interstitial (the loading sequence).
void show_interstitial(engine::Engine& engine);
/// The mediation facade's interstitial; false when the facade is absent.
bool show_pelmar_interstitial(engine::Engine& engine);
/// The remote flag "TLX572_play_interstitial" (false without the service).
bool play_interstitial_enabled(engine::Engine& engine);

}  // namespace menu_ads
