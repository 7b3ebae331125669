#include "host/page/device_held.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

constexpr std::int64_t kMs = 1'000;
constexpr std::int64_t kPerMs = AudioPull::kRate / 1'000;

TEST(DeviceHeld, PlaysOnFromEachReportAndFromSamplesSentToItEmpty) {
  DeviceHeld device;
  device.playing(0, true);
  EXPECT_EQ(device.held(0), 0);
  device.sent(10 * kMs, 100 * kPerMs);
  EXPECT_EQ(device.held(10 * kMs), 100 * kPerMs);
  EXPECT_EQ(device.held(40 * kMs), 70 * kPerMs) << "it started on them as they came";
  // The device says it started 5 ms late: it is believed.
  device.reported(0, 15 * kMs);
  EXPECT_EQ(device.held(40 * kMs), 75 * kPerMs);
  // More sent to a device that still holds some play after them.
  device.sent(40 * kMs, 100 * kPerMs);
  EXPECT_EQ(device.held(40 * kMs), 175 * kPerMs);
  EXPECT_EQ(device.held(500 * kMs), 0) << "never less than nothing";
  // Emptied by the time more is sent: those start at once, and a report
  // from before then is stale.
  device.sent(600 * kMs, 10 * kPerMs);
  device.reported(150 * kPerMs, 590 * kMs);
  EXPECT_EQ(device.held(605 * kMs), 5 * kPerMs);
  device.reported(600 * kPerMs, 606 * kMs);
  EXPECT_EQ(device.held(606 * kMs), 0) << "a device cannot have played more than it was sent";
}

TEST(DeviceHeld, HoldsWhatItHadWhileStoppedAndPlaysOnFromItsStart) {
  DeviceHeld device;
  // Stopped from the start (a context the browser has not let run yet).
  device.sent(0, 50 * kPerMs);
  EXPECT_EQ(device.held(1'000 * kMs), 50 * kPerMs);
  device.playing(1'000 * kMs, true);
  EXPECT_EQ(device.held(1'020 * kMs), 30 * kPerMs);
  device.playing(1'020 * kMs, false);
  device.playing(1'500 * kMs, false);  // seen stopped again: it stays so
  EXPECT_EQ(device.held(1'900 * kMs), 30 * kPerMs);
  device.playing(2'000 * kMs, true);
  EXPECT_EQ(device.held(2'010 * kMs), 20 * kPerMs);
  device.clear(2'010 * kMs);
  EXPECT_EQ(device.held(2'010 * kMs), 0);
  device.sent(2'020 * kMs, 10 * kPerMs);
  EXPECT_EQ(device.held(2'025 * kMs), 5 * kPerMs);
}

}  // namespace
}  // namespace brindell
