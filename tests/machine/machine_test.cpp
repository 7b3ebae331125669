/*
 * Exercises the machine through its public calls: key translation and buffering, the F1 trap,
 * emulated time, random numbers, refused picture operations and the choice between terminal and
 * screen. Keys are handed in directly or scheduled on the headless host, and inkey takes them out
 * again. A trapped F1 goes to its handler instead, but only when the program makes its next
 * machine call. Emulated time moves by fixed costs and waits, so the tests can compare it with
 * exact or nearly exact figures.
 */
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"
#include "machine/keys.h"

namespace brindell {
namespace {

// Starts in graphics mode with errors collected in order. The host must be declared before the
// machine that is built on it, and the error handler's captured this ties the object to its place.
struct Rig {
  HeadlessHost host;
  Machine machine{host};
  std::vector<int> errors;
  Rig() {
    machine.onError([this](int code) { errors.push_back(code); });
    machine.screenGraphics();
  }
};

const std::string kF1 = extendedKey(59);

// Counts the F1 handler's runs; like the program's, it switches the trap on again.
void countF1(Machine& m, int& runs) {
  // The handler keeps a reference to the caller's counter, so that counter must outlive any
  // machine call that could still service F1. Without the trap being switched on again, an F1
  // arriving after the first run would stay pending.
  m.onF1([&m, &runs] {
    ++runs;
    m.setF1Trap(Trap::On);
  });
}

// Num Lock matters for the keypad keys only: Keypad8 without it and the separate Up key with it
// both give extendedKey(72).
TEST(Keys, TranslationFollowsNumLockAndUpperCasingTouchesOnlyLetters) {
  struct Case {
    NamedKey key;
    bool numLock;
    std::string text;
  } cases[] = {
      {NamedKey::Keypad7, true, "7"},
      {NamedKey::Keypad7, false, extendedKey(71)},
      {NamedKey::Keypad8, false, extendedKey(72)},
      {NamedKey::Keypad2, false, extendedKey(80)},
      {NamedKey::Keypad4, false, extendedKey(75)},
      {NamedKey::Keypad6, false, extendedKey(77)},
      {NamedKey::KeypadPeriod, true, "."},
      {NamedKey::KeypadPeriod, false, extendedKey(83)},
      {NamedKey::Up, true, extendedKey(72)},
      {NamedKey::F1, true, extendedKey(59)},
      {NamedKey::F10, false, extendedKey(68)},
      {NamedKey::F12, true, extendedKey(134)},
      {NamedKey::Enter, false, "\r"},
      {NamedKey::Backspace, true, "\b"},
      {NamedKey::Tab, true, "\t"},
      {NamedKey::Escape, true, "\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(keyText(c.key, c.numLock), c.text) << static_cast<int>(c.key);
  // The last byte lies outside ASCII and must come through unchanged, as must punctuation and
  // letters that are already capitals.
  EXPECT_EQ(upperCase("abz<>,.19AZ{}\xe4"), "ABZ<>,.19AZ{}\xe4");
}

TEST(Keyboard, BufferHoldsFifteenKeysAndReadsWithoutWaiting) {
  Rig r;
  EXPECT_EQ(r.machine.inkey(), "");
  // Twenty keys, a to t, are pressed, but the buffer keeps the first fifteen, a to o. On overflow
  // the newest keys are lost, not the oldest.
  for (int i = 0; i < 20; ++i) r.machine.keyPressed(std::string(1, static_cast<char>('a' + i)));
  std::string got;
  // An empty string means that no key is waiting, which is what ends this draining loop.
  for (std::string k; !(k = r.machine.inkey()).empty();) got += k;
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(Keyboard, AHeldKeysRepeatsJoinOnlyAnEmptyBufferAndPressesAlways) {
  Rig r;
  r.machine.keyPressed("c");
  // The pressed c is still unread, so the buffer is not empty and these repeats are dropped.
  for (int i = 0; i < 25; ++i) r.machine.keyRepeated("c");  // a second of auto-repeat
  EXPECT_EQ(r.machine.inkey(), "c");
  EXPECT_EQ(r.machine.inkey(), "") << "let go, the key stops at once";
  r.machine.keyRepeated("8");  // a held keypad key read as fast as it comes moves on every repeat
  EXPECT_EQ(r.machine.inkey(), "8");
  r.machine.keyRepeated("8");
  EXPECT_EQ(r.machine.inkey(), "8");
  r.machine.keyRepeated("8");
  r.machine.keyPressed("q");  // a real press is never dropped
  r.machine.keyPressed("q");
  std::string got;
  for (std::string k; !(k = r.machine.inkey()).empty();) got += k;
  EXPECT_EQ(got, "8qq");

  // A held F1 switches the sound once; untrapped it is a key like any other.
  int runs = 0;
  countF1(r.machine, runs);
  r.machine.setF1Trap(Trap::On);
  r.machine.keyPressed(kF1);
  for (int i = 0; i < 5; ++i) {
    // Repeats of a trapped F1 neither run the handler nor count as new presses, so only the
    // keyPressed before the loop adds to runs.
    r.machine.keyRepeated(kF1);
    r.machine.inkey();
  }
  EXPECT_EQ(runs, 1);
  r.machine.setF1Trap(Trap::Off);
  r.machine.keyRepeated(kF1);
  EXPECT_EQ(r.machine.inkey(), kF1);
}

TEST(Events, UntrappedF1EntersTheBufferAndATrappedOneDoesNot) {
  Rig r;
  int runs = 0;
  countF1(r.machine, runs);
  // Installing a handler does not trap the key by itself. Until setF1Trap turns the trap on, F1 is
  // read like other keys.
  r.machine.keyPressed(kF1);
  EXPECT_EQ(r.machine.inkey(), kF1);
  EXPECT_EQ(runs, 0);
  r.machine.setF1Trap(Trap::On);
  r.machine.keyPressed(kF1);
  EXPECT_EQ(r.machine.inkey(), "");
  EXPECT_EQ(runs, 1);
}

TEST(Events, AnF1ThatComesDuringAStepIsServicedOnceAtTheNextBoundary) {
  Rig r;
  std::vector<std::string> log;
  r.machine.onF1([&] {
    log.push_back("handler");
    r.machine.line(0, 0, 5, 0, 1);                   // machine calls inside the handler do not re-enter it
    // The log holds two entries only in the first run ("before", "handler"); in the second it
    // holds four, so no third F1 is pressed. Both runs finish inside the first line call after the
    // press, ahead of "after draw".
    if (log.size() == 2) r.machine.keyPressed(kF1);  // a second F1 while it runs waits for the trap
    r.machine.line(0, 1, 5, 1, 1);
    log.push_back("handler done");
    r.machine.setF1Trap(Trap::On);
  });
  r.machine.setF1Trap(Trap::On);
  r.machine.keyPressed(kF1);  // the host hands it over while the program is between calls
  log.push_back("before");
  r.machine.line(0, 5, 9, 5, 2);
  log.push_back("after draw");
  r.machine.line(0, 6, 9, 6, 2);
  log.push_back("after next");
  const std::vector<std::string> expected = {"before",       "handler",    "handler done", "handler",
                                             "handler done", "after draw", "after next"};
  EXPECT_EQ(log, expected);
}

TEST(Events, HeldRemembersAndOffForgets) {
  Rig r;
  int runs = 0;
  countF1(r.machine, runs);
  r.machine.setF1Trap(Trap::Held);
  r.machine.keyPressed(kF1);
  r.machine.inkey();
  EXPECT_EQ(runs, 0);
  r.machine.setF1Trap(Trap::On);
  r.machine.inkey();
  EXPECT_EQ(runs, 1);

  // The handler left the trap on, so it is held again before the next press. Passing through Off
  // drops the remembered F1, and turning the trap on afterwards does not bring it back.
  r.machine.setF1Trap(Trap::Held);
  r.machine.keyPressed(kF1);
  r.machine.setF1Trap(Trap::Off);
  r.machine.setF1Trap(Trap::On);
  r.machine.inkey();
  EXPECT_EQ(runs, 1);
}

TEST(Clock, PollsAndClockReadsCostAFixedSliceEach) {
  Rig r;
  const std::int64_t start = r.machine.elapsed();
  // Neither call waits for anything, so the total must be exact: 5,000 + 5,000 calls at one slice
  // each.
  for (int i = 0; i < 5000; ++i) r.machine.timeText();
  for (int i = 0; i < 5000; ++i) r.machine.inkey();
  EXPECT_EQ(r.machine.elapsed() - start, 10'000 * Machine::kSliceMicros);
}

TEST(Clock, TimeOfDayStartsWhereTheHostSaysAndWaitsEndEarlyOnAKey) {
  // This is 86,398 seconds into the day, two seconds before midnight, so the second one-second
  // sleep reaches 86,400 and the clock shows zero.
  HeadlessHost host(23 * 3600 + 59 * 60 + 58.0);
  Machine m(host);
  m.screenGraphics();
  EXPECT_EQ(m.timeText(), "23:59:58");
  m.sleep(1);
  EXPECT_EQ(m.timeText(), "23:59:59");
  m.sleep(1);
  EXPECT_EQ(m.timeText(), "00:00:00");  // midnight wraps

  const std::int64_t t0 = m.elapsed();
  host.pressAt(t0 + 300'000, "x");
  m.sleep(4);
  // The four-second wait ends about 0.3 seconds in; the tolerance allows for the key being noticed
  // a little after its moment. The key stays in the buffer for inkey to read at the end.
  EXPECT_NEAR(static_cast<double>(m.elapsed() - t0), 300'000, 1'500);
  m.sleep(1);  // the key is still waiting but was pressed before: a full second
  EXPECT_NEAR(static_cast<double>(m.elapsed() - t0), 1'300'000, 1'500);
  EXPECT_EQ(m.inkey(), "x");
}

TEST(Random, SameSeedSameNumbersAllBelowOne) {
  Rig a, b;
  a.machine.randomize(43200);
  b.machine.randomize(43200);
  double lowest = 1, highest = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x = a.machine.rnd();
    ASSERT_EQ(x, b.machine.rnd());
    ASSERT_GE(x, 0.0);
    ASSERT_LT(x, 1.0);
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  // The seed is fixed, so these spread checks give the same result on each run. They catch a
  // generator whose numbers stay bunched in part of the range.
  EXPECT_LT(lowest, 0.01);
  EXPECT_GT(highest, 0.99);
  b.machine.randomize(43201);
  EXPECT_NE(a.machine.rnd(), b.machine.rnd());
}

TEST(Failures, RefusedPictureOperationsReportFiveAndDoNothing) {
  Rig r;
  std::vector<std::int16_t> record(recordWords(8, 8));
  r.machine.get(0, 0, 7, 7, record);
  EXPECT_TRUE(r.errors.empty());
  // The record is 8 pixels wide, so at x 636 it would reach 643. The whole put is refused, not
  // clipped at the edge.
  r.machine.put(636, 0, record, 0, PutMode::Replace);
  // Three words cannot hold an 8 by 8 picture. The get must report the error before writing, so
  // the zeros survive.
  std::vector<std::int16_t> small(3, 0);
  r.machine.get(0, 0, 7, 7, small);
  EXPECT_EQ(r.errors, (std::vector<int>{5, 5}));
  EXPECT_EQ(small, std::vector<std::int16_t>(3, 0));
}

TEST(Display, TextGoesToTheTerminalUntilGraphicsAndInTextMode) {
  // This test needs its own host and machine, because Rig has already switched to graphics, which
  // would hide the terminal phase.
  HeadlessHost host;
  Machine m(host);
  m.print("before");
  // The result is "-3 " with a trailing space, and false keeps the line open, so "after" later
  // lands on the same terminal line.
  m.printInt(-3, false);
  EXPECT_TRUE(host.displays().empty());
  m.screenGraphics();
  m.print("on screen");
  m.screenText();
  m.print("after");
  EXPECT_EQ(host.terminalText(), "before\n-3 after\n");
  EXPECT_EQ(host.displays(), (std::vector<Display>{Display::Graphics, Display::Text}));
}

}  // namespace
}  // namespace brindell
