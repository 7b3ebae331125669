/*
 * Checks how a window title is put together from a fixed name, a sound-off mark and either a timed
 * note or a lasting text. Times are plain microsecond counts passed in by the test, so no real
 * clock runs. A host is expected to ask changeAt() when to wake, then call update(), whose true
 * result means the title has changed.
 */
#include "host/window/title_notes.h"

#include <gtest/gtest.h>

namespace brindell {
namespace {

constexpr std::int64_t kNote = TitleNotes::kNoteMicros;

TEST(TitleNotes, SaysTheSoundIsOffThenTheNote) {
  TitleNotes title("Brindell");
  EXPECT_EQ(title.text(), "Brindell");
  title.soundOff(true);
  EXPECT_EQ(title.text(), "Brindell - sound off");
  title.note("saved ~/a.png", 0);
  EXPECT_EQ(title.text(), "Brindell - sound off - saved ~/a.png");
  title.soundOff(false);
  EXPECT_EQ(title.text(), "Brindell - saved ~/a.png");
}

TEST(TitleNotes, ANoteIsTakenBackOnceItsTimeIsUpAndANewOneStartsItAgain) {
  TitleNotes title("Brindell");
  title.soundOff(true);
  EXPECT_FALSE(title.update(0));
  EXPECT_FALSE(title.changeAt());

  title.note("saved ~/a.png", 1'000);
  EXPECT_EQ(title.changeAt(), 1'000 + kNote);
  EXPECT_FALSE(title.update(1'000 + kNote - 1));
  title.note("could not save the screenshot", 2'000);  // replaces the first, with its own time
  EXPECT_EQ(title.changeAt(), 2'000 + kNote);
  // The first note's deadline passes here without effect, since the second note runs from 2'000.
  EXPECT_FALSE(title.update(1'000 + kNote));
  EXPECT_EQ(title.text(), "Brindell - sound off - could not save the screenshot");

  // The deadline itself counts as expired; one microsecond earlier did not.
  EXPECT_TRUE(title.update(2'000 + kNote));
  EXPECT_EQ(title.text(), "Brindell - sound off");
  EXPECT_FALSE(title.changeAt()) << "a host would wake for nothing";
  EXPECT_FALSE(title.update(2'000 + 2 * kNote));
}

TEST(TitleNotes, WhatIsUnderWayShowsWhileNoNoteDoesUntilItEnds) {
  TitleNotes title("Brindell");
  title.lasting("saving animation...");
  EXPECT_EQ(title.text(), "Brindell - saving animation...");
  EXPECT_FALSE(title.changeAt()) << "it lasts without a time";
  title.note("saved ~/a.png", 0);  // a screenshot meanwhile
  EXPECT_EQ(title.text(), "Brindell - saved ~/a.png");
  EXPECT_TRUE(title.update(kNote));
  EXPECT_EQ(title.text(), "Brindell - saving animation...");
  // Ended before the note goes up, so the note's expiry uncovers the bare name.
  title.lasting("");
  title.note("saved ~/a.gif", kNote);
  EXPECT_TRUE(title.update(2 * kNote));
  EXPECT_EQ(title.text(), "Brindell");
}

}  // namespace
}  // namespace brindell
