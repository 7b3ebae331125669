#include "host/window/title_notes.h"

#include <utility>

namespace brindell {

void TitleNotes::note(std::string text, std::int64_t t) {
  note_ = std::move(text);
  noteEnds_ = t + kNoteMicros;
}

bool TitleNotes::update(std::int64_t t) {
  if (!noteEnds_ || t < *noteEnds_) return false;
  noteEnds_.reset();
  note_.clear();
  return true;
}

// The separator is plain ASCII: X11 converts a title by the locale's
// character type, and in the C locale a dash beyond ASCII comes out garbled.
std::string TitleNotes::text() const {
  std::string title = name_;
  if (soundOff_) title += " - sound off";
  if (!note_.empty()) title += " - " + note_;
  else
    for (const std::string& work : lasting_)
      if (!work.empty()) title += " - " + work;
  return title;
}

}  // namespace brindell
