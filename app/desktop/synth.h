// The game's short sounds, synthesised when first played (mono float samples).
#pragma once

#include <string_view>
#include <vector>

namespace desktop {

inline constexpr int kSampleRate = 44100;

/// Clip names the back-end knows; "engine" is the continuous tone and has no clip.
inline constexpr std::string_view kClipNames[] = {"click",  "coin", "checkpoint", "explosion",
                                                  "finish", "fire", "medal"};

/// Fills `out` with the clip; false (and empty) for an unknown name.
bool synthesise_clip(std::string_view name, std::vector<float>& out);

/// The engine tone's frequency for a level 0 (idle) … 1 (top speed).
float engine_frequency(float level);

}  // namespace desktop
