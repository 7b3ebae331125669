// Which files the page stores as layout files, and the names it gives them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { site } from './site.mjs';

const { freeName, isLayoutFile, isListed, layoutNameOf, typableName } = await site('page-layouts.js');

// A layout file as the save prompt writes it: the header (marker, segment
// and offset, the length 518), then the outline's 259 rows.
function saved({ size = 525, at = {} } = {}) {
  const bytes = new Uint8Array(size);
  bytes.set([0xfd, 0, 0, 0, 0, 0x06, 0x02]);
  for (let i = 7; i < size; ++i) bytes[i] = i % 251;
  for (const [i, v] of Object.entries(at)) bytes[i] = v;
  return bytes;
}

test('a layout file is known by its size and its header, whatever its segment and offset', () => {
  for (const [bytes, is, why] of [
    [saved(), true, 'as saved'],
    [saved({ at: { 1: 0x12, 2: 0x34, 3: 0x56, 4: 0x78 } }), true, 'another segment and offset'],
    [saved({ size: 524 }), false, 'a byte short'],
    [saved({ size: 526 }), false, 'a byte over'],
    [saved({ at: { 0: 0xfe } }), false, 'another marker'],
    [saved({ at: { 5: 0x07 } }), false, 'another length'],
    [saved({ at: { 6: 0x03 } }), false, 'another length, high byte'],
    [new Uint8Array(), false, 'empty'],
  ]) assert.equal(isLayoutFile(bytes), is, why);
});

test('a file from the disk is stored under a name the save prompt could have made', () => {
  for (const [given, stored] of [
    ['fir.tre', 'FIR.TRE'],
    ['FIR.TRE', 'FIR.TRE'],
    ['my tree (2).tre', 'MYTREE2.TRE'],
    ['tree', 'TREE.TRE'],
    ['a.b', 'A.B.TRE'],
    ['...fir.tre', 'FIR.TRE'],
    ['.tre', 'TRE.TRE'],
    ['', 'LAYOUT.TRE'],
    ['(1).TRE', '1.TRE'],
    ['ünï.tre', 'N.TRE'],
  ]) assert.equal(typableName(given), stored, given);
  // Whatever it is given, the name is one the page lists and the load
  // prompt can type.
  for (const given of ['x/y.tre', '.', '..', '\u0000.tre', 'ä'.repeat(40), ' .TRE', 'tree.TRE.bak']) {
    const name = typableName(given);
    assert.ok(isListed(name) && /^[A-Z0-9][A-Z0-9.]*\.TRE$/.test(name), `${given} -> ${name}`);
  }
});

test('a name already taken gives way to the next free number', () => {
  const taken = new Set(['FIR.TRE', 'FIR2.TRE', 'FIR3.TRE', 'FIR5.TRE']);
  assert.equal(freeName('FIR.TRE', (n) => taken.has(n)), 'FIR4.TRE');
  assert.equal(freeName('OAK.TRE', (n) => taken.has(n)), 'OAK2.TRE');
});

test('only a plain file of the layouts folder is a layout file of the store', () => {
  for (const [path, name] of [
    ['/layouts/FIR.TRE', 'FIR.TRE'],
    ['/layouts/fir.tre', 'fir.tre'],
    ['/layouts/NOTES', 'NOTES'],
    ['/layouts/.FIR.TRE.a1b2c3', null],  // a save's scratch file
    ['/layouts/sub/FIR.TRE', null],
    ['/layouts/', null],
    ['/layoutsX/FIR.TRE', null],
    ['/data/BRINDELL.DAT', null],
    [undefined, null],
  ]) assert.equal(layoutNameOf(path), name, String(path));
  for (const [name, listed] of [['FIR.TRE', true], ['fir.tre', true], ['Fir.Tre', true], ['.FIR.TRE', false],
    ['FIR.TRE.new', false], ['NOTES', false]]) assert.equal(isListed(name), listed, name);
});
