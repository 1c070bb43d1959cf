#include "game/ads/AdmobAppOpen.h"

#include "engine/process_state.h"

// Defined here, beside their registrations, so that every user links this file in.
std::atomic<bool> AdmobAppOpen::isshowingad{false};
std::atomic<bool> AdmobAppOpen::present_for_tests{false};

static engine::ResetOnRelaunch reset_isshowingad{"AdmobAppOpen::isshowingad",
                                                 AdmobAppOpen::isshowingad};
static engine::ResetOnRelaunch reset_present{"AdmobAppOpen::present_for_tests",
                                             AdmobAppOpen::present_for_tests};
