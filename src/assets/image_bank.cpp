#include "assets/image_bank.h"

#include "system/os.h"

namespace brindell {

void loadImageBank(Machine& machine, ImageBank& bank, const std::filesystem::path& folder) {
  // A payload that stops before the last picture's end is no picture bank.
  machine.bload(folder.empty() ? std::string(kImageBankFile) : os::text(folder / kImageBankFile), bank, 0,
                Machine::Overlong::Refuse, (catalogue::kLastPictureWord + 1) * 2);
}

}  // namespace brindell
