#pragma once
// The image bank: every picture the program shows, read once at start-up
// from the data file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "assets/catalogue.h"
#include "machine/machine.h"

namespace brindell {

using ImageBank = std::array<std::int16_t, catalogue::kBankWords>;

// The name the program opens; the machine finds it whatever its case.
inline constexpr std::string_view kImageBankFile = "brindell.dat";

// Fills the bank from the data file in the machine's current folder, or in
// the given folder when there is one. A
// missing file, a short one or one whose length field is larger than the
// bank is reported through the machine's error handler; nothing is ever
// written past the bank. The file's marker byte is not looked at.
void loadImageBank(Machine& machine, ImageBank& bank, const std::filesystem::path& folder = {});

}  // namespace brindell
