#pragma once
// The placement cursor shared by the light and ornament stages: its
// instruction screen, where it starts, and the placing run that moves a
// picture over the tree with the keypad and leaves copies of it where P is
// pressed. The screen under the cursor is kept in SaveUnder, so the cursor
// never damages what it passes over.
#include <cstdint>

#include "assets/catalogue.h"
#include "program/program.h"

namespace brindell {

// Kept by a stage for one call and handed to each of its placing runs, so a
// new run starts where and as fast as the last one stopped.
struct Cursor {
  std::int16_t cursorX;
  std::int16_t cursorY;
  std::int16_t speedFactor;
};

// What a stage's placing run moves and how P acts.
struct Placement {
  // The block under the cursor is (spanX + 1) x (spanY + 1) pixels.
  int spanX, spanY;
  catalogue::Index picture;
  // The cursor steps down only while cursorY < limitDown + speedFactor, and
  // right only while cursorX < limitRight + speedFactor.
  int limitDown, limitRight;
  // P: keepPicture and a click, or more; called with the cursor where the
  // picture was just drawn.
  void (*place)(Program& p, const Placement& run, const Cursor& c);
};

// The start height for a tree whose first row is topRow: topRow / 2 + 170,
// an exact half going to the even neighbour.
std::int16_t startHeight(std::int16_t topRow);

// Where every decorating stage starts its cursor: above the trunk, at the
// start height, at speed 1.
Cursor startCursor(const State& s);

// The left panel for a placing run: the keypad diagram, P, S with the
// current speed factor, F.
void showInstructions(Program& p, const Cursor& c);

// Copies the block at the cursor, picture included, into SaveUnder, so the
// picture stays when the cursor moves on.
void keepPicture(Program& p, const Placement& run, const Cursor& c);

// The plain P: keepPicture, then a click.
void placePlain(Program& p, const Placement& run, const Cursor& c);

// One placing run, until F. Leaves StageResult at 1 and the screen as it
// was apart from the pictures placed.
void placingRun(Program& p, const Placement& run, Cursor& c);

}  // namespace brindell
