// bankbuild ART_DIR OUT.DAT [--sheet SHEET.png] [--sample SAMPLE.png] [--icons DIR]
// Builds the image bank from the readable sources, checking every rule the
// program relies on first; on any broken rule it names the picture and the
// rule, writes nothing and removes an older OUT.DAT so no stale bank is run.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "assemble.h"
#include "assets/catalogue.h"
#include "record.h"
#include "rules.h"
#include "sheets.h"

namespace {

int usage() {
  std::cerr << "usage: bankbuild ART_DIR OUT.DAT [--sheet SHEET.png] [--sample SAMPLE.png] [--icons DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::filesystem::path artDir = argv[1], out = argv[2];
  std::string sheet, sample, icons;
  for (int i = 3; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return usage();
    if (flag == "--sheet") sheet = argv[i + 1];
    else if (flag == "--sample") sample = argv[i + 1];
    else if (flag == "--icons") icons = argv[i + 1];
    else return usage();
  }

  bankbuild::Problems problems;
  const std::vector<bankbuild::Picture> pictures = bankbuild::assemble(artDir, problems);
  if (problems.empty()) bankbuild::checkRules(pictures, problems);
  if (!problems.empty()) {
    for (const std::string& p : problems.list()) std::cerr << "bankbuild: " << p << "\n";
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    return 1;
  }

  std::vector<std::int16_t> bank(brindell::catalogue::kBankWords, 0);
  for (const bankbuild::Picture& p : pictures) {
    const std::vector<std::int16_t> record = bankbuild::packRecord(p);
    std::copy(record.begin(), record.end(), bank.begin() + p.index);
  }
  if (!bankbuild::writeMemoryImage(out, bank)) {
    std::cerr << "bankbuild: " << out.string() << ": cannot be written\n";
    return 1;
  }
  if (!sheet.empty() && !bankbuild::writeContactSheet(sheet, bank)) {
    std::cerr << "bankbuild: " << sheet << ": cannot be written\n";
    return 1;
  }
  if (!sample.empty() && !bankbuild::writeSampleTree(sample, bank)) {
    std::cerr << "bankbuild: " << sample << ": cannot be written\n";
    return 1;
  }
  if (!icons.empty() && !bankbuild::writeIcons(icons, bank)) {
    std::cerr << "bankbuild: " << icons << ": icons cannot be written\n";
    return 1;
  }
  return 0;
}
