/*
 * Runs the title sequence in timed steps and, while its first line is on the screen, counts the
 * clock reads that fit in one second. The show later divides that count by its delay divisor.
 */
#include <string>

#include "show/screens.h"
#include "ui/frame.h"

namespace brindell {

namespace {

// Each word's first letter in red, the rest of it and its blank in green.
void printProductName(Program& p, std::string_view name) {
  Machine& m = p.machine;
  while (!name.empty()) {
    const std::size_t blank = name.find(' ');
    const std::string_view word = name.substr(0, blank);
    m.color(colour::kRed);
    m.print(word.substr(0, 1), false);
    m.color(colour::kGreen);
    if (blank == std::string_view::npos) {
      m.print(word.substr(1));
      return;
    }
    // Starts at the second letter and takes as many characters as the word has, which brings in
    // the blank: for "ab cd", blank is 2 and "b " is printed.
    m.print(name.substr(1, blank), false);
    name.remove_prefix(blank + 1);
  }
}

// Round the title's three lines.
constexpr Rect kTitleFrame = {160, 112, 480, 214};

// The view points into text, so text must outlive it and hold at least two characters.
std::string_view lastTwo(const std::string& text) { return std::string_view(text).substr(text.size() - 2); }

}  // namespace

void calibrateDelay(Program& p) {
  Machine& m = p.machine;
  State& s = p.state;
  s.loopsPerSecond = 0;
  std::string start = m.timeText();
  // Starts the count on a change of second; from mid-second it would cover only part of one.
  while (lastTwo(m.timeText()) == lastTwo(start)) {}
  start = m.timeText();
  std::string now;
  do {
    ++s.loopsPerSecond;
    now = m.timeText();
  } while (lastTwo(now) == lastTwo(start));
}

void TitleScreen(Program& p) {
  Machine& m = p.machine;
  m.cls();
  m.color(colour::kLightGrey);
  m.locate(12, 27);
  m.print("Halvane presents...");
  calibrateDelay(p);
  m.sleep(1);
  m.locate(12, 27);
  m.print(std::string(28, ' '));
  m.sleep(1);
  m.locate(11, 25);
  printProductName(p, kProductName);
  m.locate(13, 32);
  m.color(colour::kLightGrey);
  m.print("by Merrin");
  const Rect& f = kTitleFrame;
  drawThickBorder(p, f, colour::kGreen, colour::kLightGreen);
  m.sleep(4);
  m.fillBox(f.x1, f.y1, f.x2, f.y2, colour::kBlack);
  m.sleep(1);
}

}  // namespace brindell
