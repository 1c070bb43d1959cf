// Hook for the app-open ad component: the mediation facade only raises its flag.
// The flag is written from SDK callbacks that may run on another thread, hence atomic.
#pragma once

#include <atomic>

class AdmobAppOpen {
 public:
  /// True while an ad of ours is up or about to be: the next return skips the app-open ad.
  static std::atomic<bool> isshowingad;
  /// Whether the component is in the game. Until it is, nothing reads the flag.
  static bool exists() { return present_for_tests.load(); }
  /// Lets facade tests stand in for the component; false in the game.
  static std::atomic<bool> present_for_tests;
};
