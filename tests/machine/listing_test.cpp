// The folder listing's text: places of 18 columns, four to a row, names in
// case-blind order, long names and paths, and listings too long for their rows.
#include "machine/listing.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

using Lines = std::vector<std::string>;

std::vector<ListedEntry> files(std::initializer_list<const char*> names) {
  std::vector<ListedEntry> out;
  for (const char* n : names) out.push_back({n, false});
  return out;
}

std::string pad(std::string s, std::size_t width) { return s.append(width - s.size(), ' '); }

TEST(Listing, PlacesFourToARowWithAnEmptyRowAfterAFullOne) {
  struct Case {
    const char* what;
    std::vector<ListedEntry> entries;
    Lines body;  // between the path and the free space
  } cases[] = {
      {"one file", files({"TREE1.TRE"}), {"TREE1   .TRE      "}},
      {"four files",
       files({"A.TRE", "B.TRE", "C.TRE", "D.TRE"}),
       {"A       .TRE      B       .TRE      C       .TRE      D       .TRE      ", ""}},
      {"five files",
       files({"E.TRE", "D.TRE", "C.TRE", "B.TRE", "A.TRE"}),
       {"A       .TRE      B       .TRE      C       .TRE      D       .TRE      ", "E       .TRE      "}},
      {"a folder and no extension", {{"OLD.TRE", true}, {"README", false}}, {"OLD     .TRE<DIR> README            "}},
      {"case is ignored in the order, kept in the names",
       files({"tree2.tre", "TREE1.TRE", "Tree3.Tre"}),
       {"TREE1   .TRE      tree2   .tre      Tree3   .Tre      "}},
      // A longer name is shown whole in as many places as it needs, and
      // one that does not fit on the rest of the row starts the next.
      {"long names",
       files({"A.TRE", "B.TRE", "C.TRE", "christmas-2026.tre", "Z.TRE"}),
       {"A       .TRE      B       .TRE      C       .TRE      ",
        pad("christmas-2026.tre", 30) + "      Z       .TRE      "}},
  };
  for (const auto& c : cases) {
    Lines expected = {"/home/me/trees"};
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    expected.push_back(" 123456 Bytes free");
    EXPECT_EQ(listingLines("/home/me/trees", c.entries, 123456, 25), expected) << c.what;
  }
  EXPECT_EQ(listingLines("/home/me/trees", {}, 99, 25), Lines{"/home/me/trees"});
}

TEST(Listing, ANameWiderThanFourPlacesTakesWholeRows) {
  const std::string name(80, 'm');
  const Lines lines = listingLines("/", {{"A.TRE", false}, {name + ".tre", true}, {"Z.TRE", false}}, 0, 25);
  const std::string whole = pad(name + ".tre", 154) + "<DIR> ";
  EXPECT_EQ(lines, (Lines{"/", "A       .TRE      ", whole.substr(0, 80), whole.substr(80), "Z       .TRE      ",
                          " 0 Bytes free"}));
}

TEST(Listing, ATooLongListingShowsWhatFitsAndHowManyMore) {
  std::vector<ListedEntry> many;
  for (int i = 0; i < 70; ++i) many.push_back({std::string("T").append(std::to_string(100 + i)).append(".TRE"), false});
  const Lines lines = listingLines("/t", many, 7, 16);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[1].substr(0, 8), "T100    ");
  EXPECT_EQ(lines[13].substr(54, 4), "T151");  // 13 full rows
  EXPECT_EQ(lines[14], "... and 18 more");
  EXPECT_EQ(lines[15], " 7 Bytes free");
  // Exactly as many rows as there are: all of it, the empty row included.
  many.resize(52);
  EXPECT_EQ(listingLines("/t", many, 0, 16).size(), 16u);
  EXPECT_EQ(listingLines("/t", many, 0, 16)[14], "");
  EXPECT_EQ(listingLines("/t", many, 0, 15)[13], "... and 4 more");
}

TEST(Listing, PathsLongerThanTheRowShowTheirLastPart) {
  const std::string deep = "/home/someone/" + std::string(60, 'd') + "/trees/big";
  const std::string fitted = fitPath(deep, 80);
  EXPECT_EQ(fitted.size(), 74u);  // cut where a folder name begins
  EXPECT_EQ(fitted, ".../" + std::string(60, 'd') + "/trees/big");
  EXPECT_EQ(fitPath("/" + std::string(100, 'n'), 80), "..." + std::string(77, 'n'));
  EXPECT_EQ(fitPath("/short", 80), "/short");
  // A Windows folder is cut at its backslashes alike.
  EXPECT_EQ(fitPath("C:\\Users\\someone\\" + std::string(60, 'd') + "\\trees\\big", 80),
            "...\\" + std::string(60, 'd') + "\\trees\\big");
}

TEST(Listing, PatternsMatchWhateverTheCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.tre", "TREE1.TRE", true},
      {"*.tre", "tree2.tre", true},
      {"*.tre", "a.b.Tre", true},
      {"*.tre", "tree.tres", false},
      {"*.tre", "tre", false},
      {"t?ee*", "TREE1.TRE", true},
      {"*", "", true},
      {"a*b*c", "aXbYbc", true},
      {"a*b*c", "aXbYbd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace brindell
