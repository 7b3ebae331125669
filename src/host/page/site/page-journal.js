// The trees the page keeps: each tree's journal as a record of the store,
// and the names a journal or a capture is downloaded under.
import { facts } from './brindell-facts.js';

// The local time `ms` by the program's strftime pattern (its %Y %m %d %H
// %M %S), as the window names its journals and captures.
export function stamped(pattern, ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  const codes = { Y: String(d.getFullYear()), m: two(d.getMonth() + 1), d: two(d.getDate()), H: two(d.getHours()),
    M: two(d.getMinutes()), S: two(d.getSeconds()) };
  return pattern.replace(/%(.)/g, (all, code) => codes[code] ?? all);
}
export const fileName = (ms, suffix) => `${stamped(facts.journalStamp, ms)}${suffix}`;
export const journalName = (started) => fileName(started, facts.journalSuffix);

// A new tree's record key: its start, sortable, and a few random letters
// so that two tabs starting in one millisecond keep theirs apart.
export const treeId = (started, random = Math.random) => `${String(started).padStart(15, '0')}-${random().toString(36).slice(2, 8)}`;

// A journal's record, as the store keeps it.
export const treeRecord = ({ started, worked, text, picture }) => ({ started, worked, text, picture });
// A record read back as a tree, or null for what is not one; one kept
// before `worked` was written counts as worked on when it began.
export function treeOf(key, value) {
  if (!value || typeof value.text !== 'string') return null;
  return { id: String(key), ...value, worked: value.worked || value.started || 0 };
}
// Worked on last first; of two at once, the later begun.
export const byWorked = (a, b) => b.worked - a.worked || (a.id < b.id ? 1 : -1);

// A response's body as text, refused once it runs past `most` bytes (an
// endless one included), never held whole beyond that.
export async function cappedText(response, most) {
  if (Number(response.headers.get('Content-Length')) > most) throw new Error('it is far too large for a journal');
  const reader = response.body.getReader();
  const pieces = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > most) {
      reader.cancel().catch(() => {});
      throw new Error('it is far too large for a journal');
    }
    pieces.push(value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const p of pieces) { whole.set(p, at); at += p.length; }
  return new TextDecoder().decode(whole);
}
