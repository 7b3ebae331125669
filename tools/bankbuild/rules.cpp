/*
 * Checks the assembled pictures against the program's own catalogue before anything is packed.
 * checkRules goes over them three times: for the indices and their order, for each picture against
 * its entry, and for neighbours once sorted by index. A broken rule is noted in the shared
 * Problems and the checks carry on, so one picture may be named under several rules. The caller
 * must take an empty Problems as the only sign of success.
 */
#include "rules.h"

#include <algorithm>
#include <map>
#include <string>

#include "assets/catalogue.h"
#include "machine/screen.h"

namespace bankbuild {
namespace {

namespace cat = brindell::catalogue;

std::string size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// entry may be null, for an index the program does not know; the name is then just the index and
// the source.
std::string describe(const Picture& p, const cat::Picture* entry) {
  std::string s = std::to_string(p.index);
  if (entry) {
    s += " " + std::string(entry->kind);
    if (!entry->variant.empty()) s += " " + std::string(entry->variant);
  }
  return s + " (" + p.source + ")";
}

// The end is exclusive: a record of 20 words at index 100 ends at 120 and its last word is 119.
// The messages subtract 1 for that reason.
long recordEnd(const Picture& p) {  // first word after the record
  return p.index + static_cast<long>(brindell::recordWords(p.width, p.height));
}

// position is the entry's place in kPictures, which slotEnd needs. It is left untouched when the
// result is null, so test the result before using it.
const cat::Picture* specFor(long index, std::size_t& position) {
  for (std::size_t i = 0; i < cat::kPictures.size(); ++i)
    if (cat::kPictures[i].index == index) {
      position = i;
      return &cat::kPictures[i];
    }
  return nullptr;
}

bool rowBlack(const Picture& p, int y) {
  for (int x = 0; x < p.width; ++x)
    if (p.at(x, y) != 0) return false;
  return true;
}

bool columnBlack(const Picture& p, int x) {
  for (int y = 0; y < p.height; ++y)
    if (p.at(x, y) != 0) return false;
  return true;
}

// What the entry's width and height mean depends on its fit: the exact size, a box, or for a
// marker a limit on one side only. A RowMarker's height and a WidthMarker's width have no limit
// here; the slot check in checkRules still bounds the record as a whole.
void checkShape(const Picture& p, const cat::Picture& entry, const std::string& name, Problems& problems) {
  switch (entry.fit) {
    case cat::Fit::Exact:
      if (p.width != entry.width || p.height != entry.height)
        problems.add(name, "exact size",
                     "is " + size(p.width, p.height) + ", must be " + size(entry.width, entry.height));
      break;
    case cat::Fit::Within:
      if (p.width > entry.width || p.height > entry.height)
        problems.add(name, "box", "is " + size(p.width, p.height) + ", must fit in " + size(entry.width, entry.height));
      break;
    case cat::Fit::RowMarker:
      if (p.width > entry.width)
        problems.add(name, "marker size",
                     "is " + std::to_string(p.width) + " wide, at most " + std::to_string(entry.width) + " allowed");
      if (!rowBlack(p, 0) || !rowBlack(p, p.height - 1))
        problems.add(name, "marker edge", "its first and last rows must be black, or moving it leaves a trace");
      break;
    case cat::Fit::WidthMarker:
      if (p.height > entry.height)
        problems.add(name, "marker size",
                     "is " + std::to_string(p.height) + " tall, at most " + std::to_string(entry.height) + " allowed");
      if (!columnBlack(p, 0) || !columnBlack(p, p.width - 1))
        problems.add(name, "marker edge", "its first and last columns must be black, or moving it leaves a trace");
      break;
  }
}

}  // namespace

void checkRules(const std::vector<Picture>& pictures, Problems& problems) {
  // Which indices the catalogue holds, and in what order.
  std::map<long, int> seen;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    std::size_t pos = 0;
    const cat::Picture* entry = specFor(p.index, pos);
    if (!entry) problems.add(describe(p, entry), "catalogue indices", "no picture of the program lies at this index");
    // Compared with 2 exactly, so an index listed three times is reported once.
    if (++seen[p.index] == 2) problems.add(describe(p, entry), "catalogue indices", "index listed twice");
    // Equal counts as out of order too, so a duplicate right after its twin is noted under both
    // rules.
    if (i > 0 && p.index <= pictures[i - 1].index)
      problems.add(describe(p, entry), "catalogue order",
                   "comes after " + std::to_string(pictures[i - 1].index) + "; the catalogue goes by rising index");
  }
  for (const cat::Picture& entry : cat::kPictures)
    if (!seen.count(entry.index))
      problems.add(std::to_string(entry.index) + " " + std::string(entry.kind) + " " + std::string(entry.variant),
                   "catalogue indices", "missing from the catalogue");

  // Each picture against its own entry: size, box, marker rules, slot.
  for (const Picture& p : pictures) {
    std::size_t pos = 0;
    const cat::Picture* entry = specFor(p.index, pos);
    // Already reported in the first pass, and without an entry there is no size or slot to compare
    // with.
    if (!entry) continue;
    const std::string name = describe(p, entry);
    checkShape(p, *entry, name, problems);
    // Both ends are exclusive, so a record may fill its slot to the last word. If the slot ends at
    // 120, a record at 100 may take 20 words; with 21 the message says it takes words 100..120 and
    // its slot ends at 119.
    if (recordEnd(p) > static_cast<long>(cat::slotEnd(pos)))
      problems.add(name, "slot",
                   "takes words " + std::to_string(p.index) + ".." + std::to_string(recordEnd(p) - 1) +
                       ", its slot ends at " + std::to_string(cat::slotEnd(pos) - 1));
    if (entry->index == cat::kTexture &&
        (p.width != cat::kTextureWidth || p.height != cat::kTextureHeight || recordEnd(p) != cat::kLastPictureWord + 1))
      problems.add(name, "texture",
                   "must be " + size(cat::kTextureWidth, cat::kTextureHeight) + " and fill words " +
                       std::to_string(cat::kTexture) + ".." + std::to_string(cat::kLastPictureWord));
  }

  // Neighbours in the bank: no overlaps, and exact spacing in the exact part.
  std::vector<const Picture*> byIndex;
  // Pointers are sorted instead of the pictures, so the caller's list keeps its order. A list in
  // the wrong order still gets a meaningful neighbour check this way.
  for (const Picture& p : pictures) byIndex.push_back(&p);
  std::stable_sort(byIndex.begin(), byIndex.end(),
                   [](const Picture* a, const Picture* b) { return a->index < b->index; });
  for (std::size_t i = 0; i < byIndex.size(); ++i) {
    const Picture& p = *byIndex[i];
    std::size_t pos = 0;
    const std::string name = describe(p, specFor(p.index, pos));
    // main copies each record to its index in a bank of kBankWords words, so a record outside that
    // range would be written past the vector's ends. This comes before the skip below so that the
    // last picture is checked as well.
    if (p.index < 0 || recordEnd(p) > static_cast<long>(cat::kBankWords))
      problems.add(name, "bank", "does not lie inside the " + std::to_string(cat::kBankWords) + "-word bank");
    if (i + 1 == byIndex.size()) continue;
    const Picture& next = *byIndex[i + 1];
    // Only the next picture is compared, so a record that runs over several is reported against
    // the first of them. Ending at 120 with the next picture at 118 gives an overlap, "runs to
    // word 119, into picture 118". The gap is looked at only when there is no overlap, and must
    // equal kSpareWords from kExactFrom on; below that index a gap of any size passes.
    if (recordEnd(p) > next.index)
      problems.add(name, "overlap",
                   "runs to word " + std::to_string(recordEnd(p) - 1) + ", into picture " + std::to_string(next.index));
    else if (p.index >= cat::kExactFrom && next.index - recordEnd(p) != static_cast<long>(cat::kSpareWords))
      problems.add(name, "spare words",
                   "leaves " + std::to_string(next.index - recordEnd(p)) + " words before picture " +
                       std::to_string(next.index) + ", must be " + std::to_string(cat::kSpareWords));
  }
}

}  // namespace bankbuild
