#include "assets/image_bank.h"

namespace brindell {

void loadImageBank(Machine& machine, ImageBank& bank, const std::filesystem::path& folder) {
  machine.bload(folder.empty() ? std::string(kImageBankFile) : (folder / kImageBankFile).string(), bank, 0);
}

}  // namespace brindell
