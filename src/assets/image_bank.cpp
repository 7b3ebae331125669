#include "assets/image_bank.h"

namespace brindell {

void loadImageBank(Machine& machine, ImageBank& bank) { machine.bload(kImageBankFile, bank, 0); }

}  // namespace brindell
