/*
 * Checks how keyboard and controller state merge into one driver input, with one table row per
 * situation. A row gives the state of both devices and the throttle, brake, steer and nitro
 * expected from them; DriveTest runs the same checks on every row.
 */
#include "app/desktop/drive_input.h"

#include <gtest/gtest.h>

namespace {

struct DriveCase {
  // Becomes part of the test's name, so it must be unique and alphanumeric.
  const char* name;
  desktop::KeyboardDrive keys;
  desktop::ControllerDrive pad;
  float throttle, brake, steer;
  bool nitro;
};

class DriveTest : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveTest, Combines) {
  const DriveCase& c = GetParam();
  const vehicle::DriverInput in = desktop::combine_drive(c.keys, c.pad);
  EXPECT_FLOAT_EQ(in.throttle, c.throttle);
  EXPECT_FLOAT_EQ(in.brake, c.brake);
  EXPECT_NEAR(in.steer, c.steer, 1e-5f);
  EXPECT_EQ(in.nitro, c.nitro);
  // Neutral is judged on the combined result, so a stick resting inside the dead zone still counts
  // as neutral.
  EXPECT_EQ(desktop::is_neutral(in), c.throttle == 0 && c.brake == 0 && c.steer == 0 && !c.nitro);
}

using K = desktop::KeyboardDrive;
using P = desktop::ControllerDrive;

// Steer runs from -1 (left) to 1 (right). A linear rescale past a dead zone of 0.18 gives the
// half-stick value: (0.59 - 0.18) / (1 - 0.18) = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveTest,
    ::testing::Values(
        DriveCase{"Nothing", K{}, P{}, 0, 0, 0, false},
        DriveCase{"Forward", K{true, false, false, false, false, false}, P{}, 1, 0, 0, false},
        DriveCase{"ReverseKeyBrakes", K{false, true, false, false, false, false}, P{}, 0, 1, 0,
                  false},
        DriveCase{"SpaceBrakes", K{false, false, false, false, true, false}, P{}, 0, 1, 0, false},
        DriveCase{"LeftAndRightCancel", K{false, false, true, true, false, false}, P{}, 0, 0, 0,
                  false},
        DriveCase{"ShiftBoosts", K{true, false, false, true, false, true}, P{}, 1, 0, 1, true},
        DriveCase{"StickInDeadZone", K{}, P{0.1f, 0, 0, false}, 0, 0, 0, false},
        DriveCase{"StickFullLeft", K{}, P{-1.f, 0, 0, false}, 0, 0, -1, false},
        DriveCase{"StickHalfRescaled", K{}, P{0.59f, 0, 0, false}, 0, 0, 0.5f, false},
        DriveCase{"TriggersAnalogue", K{}, P{0, 0.4f, 0.25f, false}, 0.4f, 0.25f, 0, false},
        DriveCase{"KeyWinsOverWeakerStick", K{false, false, true, false, false, false},
                  P{0.6f, 0, 0, false}, 0, 0, -1, false},
        DriveCase{"PadButtonBoosts", K{}, P{0, 0, 0, true}, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
