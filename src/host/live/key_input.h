#pragma once
// Turns a window system's two kinds of key events, "a key went down" and
// "text was typed", into key texts. Ordinary characters come from the text
// events, so the keyboard layout and Shift are respected; named keys come
// from the key-down events. The keypad is the one key that sends both, and
// its text event is dropped so that a press yields exactly one key.
#include <optional>
#include <string_view>

#include "machine/host.h"
#include "machine/keys.h"

namespace brindell {

class KeyInput {
 public:
  // key: what the pressed key is, or nullopt for a key whose character (if
  // any) arrives as text, and for the host's own shortcuts. repeat: sent by
  // the keyboard's auto-repeat, and so is the text that follows it.
  void keyDown(std::optional<NamedKey> key, bool numLock, KeySink& sink, bool repeat = false);
  // UTF-8 text typed; characters the machine cannot show are dropped.
  void text(std::string_view utf8, KeySink& sink);

 private:
  static void send(std::string_view key, bool repeat, KeySink& sink);

  bool dropNextText_ = false;
  bool repeat_ = false;
};

}  // namespace brindell
