// The host's shortcuts among the page's key events, as the window has them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { site } from './site.mjs';

const { shortcutOf } = await site('page-keys.js');

const down = (key, code, mods = '') => ({ key, code, ctrlKey: mods.includes('ctrl'), shiftKey: mods.includes('shift'),
  altKey: mods.includes('alt'), metaKey: mods.includes('meta') });

test('the window\'s shortcuts on the page\'s keys', () => {
  for (const [event, shortcut, why] of [
    [down('z', 'KeyZ', 'ctrl'), 'undo'],
    [down('Z', 'KeyZ', 'ctrl shift'), 'redo'],
    [down('y', 'KeyY', 'ctrl'), 'redo'],
    [down('Y', 'KeyY', 'ctrl shift'), 'redo'],
    [down('z', 'KeyW', 'ctrl'), 'undo', 'a French keyboard: the letter typed counts'],
    [down('z', 'KeyZ', 'ctrl alt'), null, 'AltGr types'],
    [down('z', 'KeyZ'), null],
    [down('z', 'KeyZ', 'meta'), null, 'Cmd is the browser\'s but on a Mac'],
    [down('Enter', 'Enter', 'alt'), 'fullscreen'],
    [down('Enter', 'NumpadEnter', 'alt'), 'fullscreen'],
    [down('Enter', 'Enter', 'alt shift'), 'fullscreen'],
    [down('Enter', 'Enter', 'ctrl alt'), null, 'AltGr'],
    [down('Enter', 'Enter', 'meta alt'), null],
    [down('Enter', 'Enter'), null],
    [down('F12', 'F12'), 'screenshot'],
    [down('PrintScreen', 'PrintScreen'), 'screenshot'],
    [down('PrintScreen', 'PrintScreen', 'ctrl shift'), 'screenshot'],
    [down('F12', 'F12', 'shift'), 'animation'],
    [down('F12', 'F12', 'ctrl'), 'video'],
    [down('F12', 'F12', 'ctrl shift'), 'video'],
    [down('F12', 'F12', 'ctrl alt'), 'video'],
    [down('F12', 'F12', 'meta'), 'screenshot', 'Cmd is no Ctrl on a key that types nothing'],
    [down('F11', 'F11'), null],
    [down('a', 'KeyA', 'ctrl'), null],
    [down('8', 'Numpad8'), null],
  ]) assert.equal(shortcutOf(event, false), shortcut, `${JSON.stringify(event)} ${why ?? ''}`);
});

test('on a Mac Cmd stands for Ctrl, and Ctrl with Cmd is neither', () => {
  for (const [event, shortcut] of [
    [down('z', 'KeyZ', 'meta'), 'undo'],
    [down('z', 'KeyZ', 'meta shift'), 'redo'],
    [down('z', 'KeyZ', 'ctrl'), 'undo'],
    [down('z', 'KeyZ', 'ctrl meta'), null],
    [down('z', 'KeyZ', 'meta alt'), null],
  ]) assert.equal(shortcutOf(event, true), shortcut, JSON.stringify(event));
});
