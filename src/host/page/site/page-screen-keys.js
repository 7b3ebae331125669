// The on-screen keys, for a touch screen or a page with no keyboard: the
// keypad, the letters and digits, the menu on the screen as big buttons,
// and a field the device's own keyboard types into.

// Wires them; `take` hands the program a key, `heard` is told
// of each (the sound may start), `refit` fits the canvas again as they
// show or hide. Shown by default on a touch screen; the choice is
// remembered.
export function onScreenKeys({ take, heard, refit, canvas, touch }) {
  // The keypad as a compass and a board of the letters and digits, with
  // Enter, Backspace, Esc and F1. The keypad's keys and Backspace repeat
  // while held, after the pause and at the pace of a keyboard's auto-repeat;
  // the program takes a repeat only once it has read the key before, as a
  // window's program does.
  const HOLD_MS = 500;
  const REPEAT_MS = 33;
  const pad = document.getElementById('pad');
  const board = document.getElementById('board');
  for (const c of 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789') {
    const digit = c >= '0' && c <= '9';
    const b = Object.assign(document.createElement('button'), { type: 'button', textContent: c });
    Object.assign(b.dataset, { code: digit ? `Digit${c}` : `Key${c}`, key: digit ? c : c.toLowerCase() });
    board.append(b);
  }
  // The menu on the screen as big buttons in the board's place ("F
  // Finished", "Q Quit"), and the compass only while the stage takes the
  // keypad: both read off the screen by the program's host, which tells
  // the page whenever they change while its keys are shown.
  const choices = document.getElementById('choices');
  let screenKeysTold = false;
  function screenKeys(text, keypad) {
    const buttons = text.split('\n').filter(Boolean).map((line) => {
      const [key, label] = line.split('\t');
      const b = Object.assign(document.createElement('button'), { type: 'button', className: 'choice' });
      b.append(Object.assign(document.createElement('b'), { textContent: key }), ` ${label}`);
      Object.assign(b.dataset, { code: '', key: key.length === 1 ? key.toLowerCase() : key });
      return b;
    });
    choices.replaceChildren(...buttons);
    choices.hidden = board.hidden || !buttons.length;
    document.body.classList.toggle('has-choices', buttons.length > 0);
    pad.classList.toggle('no-keypad', !keypad);
  }
  const held = new Map();  // pointer -> its key's repeat timer
  function release(event) {
    const hold = held.get(event.pointerId);
    if (!hold) return;
    clearTimeout(hold.timer);
    hold.button.classList.remove('down');
    held.delete(event.pointerId);
  }
  const sendKey = (button, at, repeat) => take({ code: button.dataset.code, key: button.dataset.key, at, repeat });
  function onScreenKey(event) {
    const button = event.target.closest('button[data-code]');
    if (!button || (event.pointerType === 'mouse' && event.button !== 0)) return;
    event.preventDefault();
    heard();
    release(event);
    sendKey(button, event.timeStamp, false);
    button.classList.add('down');
    // A touch is held by the key it began on until it ends; let go, the
    // key hears the finger leave it and stops.
    try { button.releasePointerCapture(event.pointerId); } catch (e) { /* a pointer already gone */ }
    const hold = { button, timer: null };
    const again = () => {
      sendKey(button, performance.now(), true);
      hold.timer = setTimeout(again, REPEAT_MS);
    };
    if (button.hasAttribute('data-hold')) hold.timer = setTimeout(again, HOLD_MS);
    held.set(event.pointerId, hold);
  }
  // The keypad's keys act as the finger comes down, and repeat while held.
  pad.addEventListener('pointerdown', onScreenKey);
  for (const name of ['pointerup', 'pointercancel', 'pointerleave', 'pointerout']) pad.addEventListener(name, release);
  for (const keysBox of [pad, choices, board]) {
    keysBox.addEventListener('contextmenu', (event) => event.preventDefault());
    // A key pressed by a finger or the mouse leaves the focus where it was,
    // so that the keyboard's Enter still goes to the program.
    keysBox.addEventListener('mousedown', (event) => { if (event.target.closest('button[data-code]')) event.preventDefault(); });
    // The board's keys act on a click, as a phone's keyboard types a
    // letter as the finger lifts (and not when it swipes along the row);
    // the keypad's do too when pressed from the keyboard or by a screen
    // reader (a click with no pointer before it).
    keysBox.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-code]');
      if (!button || (keysBox === pad && event.detail !== 0)) return;
      heard();
      sendKey(button, event.detail === 0 ? performance.now() : event.timeStamp, false);
    });
  }

  // Any character the program takes, from the device's own keyboard: what
  // is typed into this field goes to the program as keys, and the field
  // stays empty but for a blank that Backspace always has to take.
  const typing = document.getElementById('typing');
  const typeButton = document.getElementById('type');
  const BLANK = ' ';
  const keepBlank = () => { typing.value = BLANK; typing.setSelectionRange(1, 1); };
  // The field keeps the focus through a tap on the button (its going
  // would move the keys under the finger).
  typeButton.addEventListener('pointerdown', (event) => { if (!typing.hidden) event.preventDefault(); });
  typeButton.addEventListener('mousedown', (event) => { if (!typing.hidden) event.preventDefault(); });
  typeButton.addEventListener('click', () => {
    typing.hidden = false;
    keepBlank();
    typing.focus();
  });
  typing.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    heard();
    const at = performance.now();
    if (event.inputType === 'deleteContentBackward') take({ code: 'Backspace', key: 'Backspace', at, repeat: false });
    else if (event.inputType === 'insertLineBreak') take({ code: 'Enter', key: 'Enter', at, repeat: false });
    else for (const c of event.data || '') take({ code: '', key: c, at, repeat: false });
    keepBlank();
  });
  typing.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      heard();
      take({ code: event.key, key: event.key, at: event.timeStamp, repeat: false });
    }
  });
  typing.addEventListener('blur', () => { typing.hidden = true; });

  const keysButton = document.getElementById('keys');
  function showKeys(on) {
    document.body.classList.toggle('keys-on', on);
    pad.hidden = board.hidden = !on;
    choices.hidden = !on || !choices.childElementCount;
    screenKeysTold = false;
    if (!on) typing.hidden = true;
    keysButton.setAttribute('aria-pressed', String(on));
    refit();
  }
  const stored = (() => { try { return localStorage.getItem('brindell-keys'); } catch (e) { return null; } })();
  showKeys(stored ? stored === 'on' : touch);
  keysButton.addEventListener('click', () => {
    const on = pad.hidden;
    showKeys(on);
    try { localStorage.setItem('brindell-keys', on ? 'on' : 'off'); } catch (e) { /* kept for this visit only */ }
    canvas.focus();
  });

  return {
    // What the page's keys show of the screen (see web_screen_keys).
    show: screenKeys,
    // 0 while the keys are hidden, 2 when they have just been shown and the
    // program has told them nothing yet, else 1.
    wanted() {
      if (board.hidden) return 0;
      const told = screenKeysTold;
      screenKeysTold = true;
      return told ? 1 : 2;
    },
  };
}
