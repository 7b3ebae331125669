// The show of the page's benchmarks: a tree with 256 flashing lights, as a
// journal of its keys that the page opens (?tree=URL) and continues live.
// The keys of that tree: an outline, a fill, a stand and a topper, no
// steady lights, and then yellow flashing lights placed on a grid (speed 4,
// five steps apart) until all 256 are placed; no ornaments.
export function showKeys() {
  const outline = '12121212121212121212121212121212121212121212121212121212121212126666666666'
    + '1121121121121121121121121121121121121121121121121121121121121121121121121121';
  const keys = [...outline, 'f', 'r', 'f', '1', 'f', '2', 'f', 'f', 'y', 's', 's', 's', ...'7'.repeat(100)];
  for (let row = 0; row < 16; ++row) {
    for (let col = 0; col < 16; ++col) keys.push('p', ...(col < 15 ? '66666' : ''));
    keys.push(...'222', ...'4'.repeat(80));
  }
  return [...keys, 'f', 'f', 'f'];
}
// As a journal: the title's ten seconds, then a key every 20 ms, and three
// seconds for the show to begin.
export function showJournal() {
  const lines = ['# brindell journal 1', 'gap 0', 'start 43200.000000'];
  let at = 10_000;
  for (const k of showKeys()) {
    lines.push(`at ${at}`, `"${k}"`);
    at += 20;
  }
  lines.push(`at ${at + 3000}`);
  return `${lines.join('\n')}\n`;
}
