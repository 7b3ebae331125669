#pragma once
// Everything the program keeps between its stages. The stages hand their
// work on through these few arrays and scalars, and through the screen.
#include <array>
#include <cstddef>
#include <cstdint>

#include "program/tree.h"

namespace brindell {

inline constexpr int kFlashLights = 256;
inline constexpr int kSaveUnderWords = 149;
// The whole picture bank, in words; the catalogue ties its pictures to it.
inline constexpr std::size_t kImageBankWords = 32469;

// Stage outcomes.
inline constexpr std::int16_t kStay = 0;
inline constexpr std::int16_t kFinished = 1;
inline constexpr std::int16_t kQuit = 2;

// One recorded flashing light: where it lies, its lit picture, and the two
// counts the show times it by.
struct FlashLight {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t image = 0;
  std::int16_t countdown = 0;
  std::int16_t period = 0;
};

struct State {
  // Arrays, allocated once and filled with zeros.
  std::array<std::int16_t, kTreeRows> TreeLayout{};
  std::array<FlashLight, kFlashLights> FlashTable{};
  std::array<std::int16_t, kImageBankWords> ImageBank{};
  std::array<std::int16_t, kSaveUnderWords> SaveUnder{};

  // Scalars, all 0 when the program starts.
  std::int16_t StageResult = 0;
  std::int16_t soundOff = 0;
  std::int16_t errorExpected = 0;
  std::int16_t loadingImageBank = 0;
  std::int16_t topRow = 0;
  std::int16_t flashCount = 0;
  // Wider than 16 bits: the count of clock reads in a second need not fit.
  std::int32_t loopsPerSecond = 0;
  std::int16_t tuneIndex = 0;
};

}  // namespace brindell
