// The host's shortcuts on the page's keyboard events, from the program's
// table (facts): the first whose modifiers are all held. The browser adds
// its own rules: Ctrl is Cmd on a Mac, and on a key that types, Ctrl and
// Alt together are AltGr, which types, and Cmd is the browser's.
import { facts } from './brindell-facts.js';

// The shortcut of a keydown event ('undo', 'screenshot', ...), or null.
// `mac`: Cmd stands for Ctrl.
export function shortcutOf(event, mac) {
  const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
  const types = letter !== '' || event.key === 'Enter';
  const command = event.ctrlKey !== event.metaKey && (event.ctrlKey || mac);
  for (const s of facts.shortcuts) {
    if (s.key !== event.code && s.key !== (letter || event.key)) continue;
    if (types ? event.altKey !== s.alt || (s.ctrl ? !command : event.ctrlKey || event.metaKey)
      : (s.ctrl && !event.ctrlKey) || (s.alt && !event.altKey)) continue;
    if (s.shift && !event.shiftKey) continue;
    return s.shortcut;
  }
  return null;
}
