#pragma once
// Everything the program keeps between its stages. The stages hand their
// work on through these few arrays and scalars, and through the screen.
#include <array>
#include <cstdint>

#include "assets/catalogue.h"

namespace brindell {

inline constexpr int kTreeRows = 259;
inline constexpr int kFlashLights = 256;
inline constexpr int kFlashFields = 5;
inline constexpr int kSaveUnderWords = 149;

// Stage outcomes.
inline constexpr std::int16_t kStay = 0;
inline constexpr std::int16_t kFinished = 1;
inline constexpr std::int16_t kQuit = 2;

struct State {
  // Arrays, allocated once and filled with zeros.
  std::array<std::int16_t, kTreeRows> TreeLayout{};
  std::array<std::array<std::int16_t, kFlashFields>, kFlashLights> FlashTable{};
  std::array<std::int16_t, catalogue::kBankWords> ImageBank{};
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
