/*
 * Draws the demo's screen and keeps its changing parts up to date: the key log, the moving block
 * and the status line. drawBackdrop has to run before step, because it captures the block that
 * step moves. The methods share the Machine's text position and colour, so each sets its own
 * before printing.
 */
#include "demo_scene.h"

#include <array>
#include <cmath>
#include <utility>

namespace brindell::demo {

namespace {

constexpr int kTrackY = 284;
constexpr int kTrackRight = 632;

constexpr std::array<std::pair<int, const char*>, 23> kExtended = {{
    {59, "F1"},   {60, "F2"},  {61, "F3"},   {62, "F4"},   {63, "F5"},  {64, "F6"},   {65, "F7"},       {66, "F8"},
    {67, "F9"},   {68, "F10"}, {133, "F11"}, {134, "F12"}, {72, "Up"},  {80, "Down"}, {75, "Left"},     {77, "Right"},
    {71, "Home"}, {79, "End"}, {73, "PgUp"}, {81, "PgDn"}, {82, "Ins"}, {83, "Del"},  {76, "keypad 5"},
}};

// Cuts as well as fills, so each log line has one fixed length and wipes out a longer one printed
// there before.
std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string describeKey(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') {
    // Through unsigned char, codes above 127, such as 133 for F11, stay positive and match the
    // table.
    const int code = static_cast<unsigned char>(key[1]);
    std::string text = "NUL " + std::to_string(code);
    for (const auto& [scan, name] : kExtended)
      if (scan == code) text += std::string(" (") + name + ")";
    return text;
  }
  // An empty key ends up here too, as "? (0 characters)".
  if (key.size() != 1) return "? (" + std::to_string(key.size()) + " characters)";
  const int c = static_cast<unsigned char>(key[0]);
  switch (c) {
    case 13: return "Enter (13)";
    case 8: return "Backspace (8)";
    case 9: return "Tab (9)";
    case 27: return "Esc (27)";
    default: break;
  }
  return "'" + std::string(key) + "' (" + std::to_string(c) + ")";
}

void Scene::drawBackdrop() {
  m_.cls();
  m_.color(14);
  m_.locate(1, 3);
  m_.print("Brindell - window host demo");

  // The sixteen colours with their numbers.
  for (int i = 0; i < 16; ++i) {
    const int x = 16 + i * 38;
    m_.fillBox(x, 30, x + 33, 60, i);
    m_.box(x - 1, 29, x + 34, 61, 7);
    m_.color(15);
    // Turns a pixel column into a text column counted from 1, at 8 pixels each: x = 54 gives
    // column 7.
    m_.locate(6, x / 8 + 1);
    m_.printInt(i, false);
  }

  // The key log's frame and a fan of lines beside it.
  m_.box(8, 98, 316, 276, 8);
  m_.box(9, 99, 315, 275, 7);
  m_.color(7);
  m_.locate(8, 3);
  m_.print("Keys, newest last:");
  m_.box(330, 98, 630, 276, 8);
  for (int i = 0; i <= 15; ++i) {
    const double a = 3.14159265358979 * i / 15.0;
    const int x = 480 + static_cast<int>(std::lround(140 * std::cos(a)));
    const int y = 270 - static_cast<int>(std::lround(165 * std::sin(a)));
    m_.line(480, 270, x, y, i == 0 ? 15 : i);
  }

  // The moving block is a copy of part of the colour strip.
  m_.get(16, 35, 47, 54, block_);
  m_.line(8, kTrackY + 21, kTrackRight, kTrackY + 21, 8);
  // cls has removed any block drawn before, so the next step has nothing to take off.
  blockShown_ = false;

  m_.color(7);
  m_.locate(25, 2);
  m_.print("Alt+Enter full screen  PrtSc screenshot  T test tone  X text mode", false);
  // The log outlives cls, so a redrawn backdrop shows the earlier keys again.
  for (std::size_t i = 0; i < log_.size(); ++i) {
    m_.locate(9 + static_cast<int>(i), 3);
    m_.print(log_[i], false);
  }
}

void Scene::logKey(std::string_view key) {
  log_.push_back(pad(describeKey(key), 36));
  if (log_.size() > kLogLines) log_.pop_front();
  m_.color(15);
  // Once the oldest line is dropped, the others move up a row, so the whole log is printed again.
  for (std::size_t i = 0; i < log_.size(); ++i) {
    m_.locate(9 + static_cast<int>(i), 3);
    m_.print(log_[i], false);
  }
}

void Scene::step() {
  // Exclusive-or twice in one place leaves the screen as it was.
  if (blockShown_) m_.put(blockX_, kTrackY, block_, 0, PutMode::Xor);
  blockX_ += blockStep_;
  if (blockX_ < 8 || blockX_ + 32 > kTrackRight) {
    blockStep_ = -blockStep_;
    // One step undoes the move past the end and one goes the other way. With a step of 4, 600
    // becomes 604, whose right side at 636 passes 632, so the block turns back to 596.
    blockX_ += 2 * blockStep_;
  }
  m_.put(blockX_, kTrackY, block_, 0, PutMode::Xor);
  blockShown_ = true;
}

void Scene::status(long pollsLastSecond, bool toneOn, int sampleRate) {
  m_.color(11);
  m_.locate(23, 3);
  m_.print(m_.timeText(), false);
  m_.color(7);
  m_.print("   polls in the last second:", false);
  m_.printInt(static_cast<int>(pollsLastSecond), false);
  // A rate of 0 stands for no sound device. The on and off texts are equally long, so switching
  // the tone does not shift the rate.
  m_.print(sampleRate == 0 ? "  no sound device  "
                           : (toneOn ? "  tone on  " : "  tone off ") + std::to_string(sampleRate) + " Hz  ",
           false);
}

}  // namespace brindell::demo
