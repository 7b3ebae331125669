// The typed line: echo and cursor, the editing keys, the row's limit, and F1
// serviced while the user types.
#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "machine/keys.h"
#include "machine/machine.h"
#include "support/rig.h"

namespace brindell {
namespace {

struct LineInput : ::testing::Test {
  HeadlessHost host;
  Machine machine{host};
  LineInput() {
    machine.onError([](int code) { FAIL() << "error " << code; });
    machine.screenGraphics();
    host.stopAfter(1'000'000);
  }
  std::string text(int row, int column, int length) const {
    return testing::readText(machine.screen(), row, column, length);
  }
};

TEST_F(LineInput, EditingKeysShapeTheLine) {
  const std::string left = extendedKey(75);
  struct Case {
    std::vector<std::string> keys;
    std::string line;
  } cases[] = {
      {{"tree1\r"}, "tree1"},
      {{"treX\b\be1\r"}, "tre1"},
      {{"\b\bab\r"}, "ab"},                          // nothing to erase at first
      {{"old\x1bnew\r"}, "new"},                     // Esc clears the line
      {{"a\tb\x01", left, "c\xe9\r"}, "abc"},        // control, extended and non-ASCII keys are ignored
      {{"my tree, \"big\"\r"}, "my tree, \"big\""},  // blanks, commas and quotes are kept
      {{"\r"}, ""},
  };
  for (const auto& c : cases) {
    HeadlessHost h;
    Machine m{h};
    m.screenGraphics();
    for (const std::string& part : c.keys) {
      if (part.size() == 2 && part[0] == '\0') h.pressAt(h.lastKeyTime() + 1000, part);
      else h.type(part, 1000);
    }
    EXPECT_EQ(m.lineInput("? "), c.line) << c.line;
  }
}

TEST_F(LineInput, EchoesInTheTextColourWithACursorAndEndsOnTheNextRow) {
  machine.locate(10, 1);
  machine.color(7);
  host.type("ab");
  host.at(host.lastKeyTime() + 50'000, [this] {
    EXPECT_EQ(text(10, 1, 25), "Enter new directory: ab_ ");
    EXPECT_EQ(machine.screen().pixel(22 * 8 + 3, 9 * 14 + 5) != 0, true);  // "a" is drawn
  });
  host.type("\bc\r");
  EXPECT_EQ(machine.lineInput("Enter new directory: "), "ac");
  EXPECT_EQ(text(10, 1, 25), "Enter new directory: ac  ");  // the cursor is gone
  int lit = 0;
  for (int x = 21 * 8; x < 23 * 8; ++x)
    for (int y = 9 * 14; y < 10 * 14; ++y) lit += machine.screen().pixel(x, y) == 7;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(machine.screen().row(), 11);
  EXPECT_EQ(machine.screen().column(), 1);
}

TEST_F(LineInput, TakesNoMoreThanFitsOnTheRow) {
  machine.locate(5, 1);
  host.type(std::string(100, 'x') + "\r");
  const std::string prompt = "Enter tree layout filename: ";
  const std::string line = machine.lineInput(prompt);
  EXPECT_EQ(line.size(), 80 - prompt.size() - 1);  // the cursor keeps its cell
  EXPECT_EQ(machine.screen().row(), 6);
  EXPECT_EQ(text(6, 1, 3), "   ");  // nothing spilled onto the next row
}

TEST_F(LineInput, F1IsServicedOnEveryKeyWhileTyping) {
  int toggles = 0;
  machine.onF1([&] {
    ++toggles;
    machine.setF1Trap(Trap::On);
  });
  machine.setF1Trap(Trap::On);
  const std::string f1 = extendedKey(59);
  host.type("a");
  host.pressAt(host.lastKeyTime() + 100'000, f1);
  host.at(host.lastKeyTime() + 50'000, [&] { EXPECT_EQ(toggles, 1); });  // before Enter
  host.type("b");
  host.pressAt(host.lastKeyTime() + 100'000, f1);
  host.type("\r");
  EXPECT_EQ(machine.lineInput(""), "ab");
  EXPECT_EQ(toggles, 2);
}

}  // namespace
}  // namespace brindell
