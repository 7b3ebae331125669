// The layout files the page keeps: which files are layout files, and the
// names it stores them under. The rules come from the program (facts).
import { facts } from './brindell-facts.js';

const { layoutFile, layoutNameChars, layoutSuffix, layoutsFolder } = facts;

// A layout file by its size and the bytes of its header that never vary.
export const isLayoutFile = (bytes) => bytes.length === layoutFile.bytes && layoutFile.marks.every(([at, value]) => bytes[at] === value);
export const layoutFileBytes = layoutFile.bytes;

// A record's name: a plain file name, never hidden (the program lists no
// name that begins with a dot) and in no folder.
export const isLayoutName = (name) => /^[^./][^/]*$/.test(name);
// What the page lists and offers: the files the load prompt finds.
export const isListed = (name) => isLayoutName(name) && name.toUpperCase().endsWith(layoutSuffix);

export const layoutPath = (name) => `${layoutsFolder}/${name}`;
// The name of a file in the layouts folder itself, or null.
export function layoutNameOf(path) {
  if (typeof path !== 'string' || !path.startsWith(`${layoutsFolder}/`)) return null;
  const name = path.slice(layoutsFolder.length + 1);
  return isLayoutName(name) ? name : null;
}

// A name the save prompt could have made of a file's: upper case, only the
// characters the prompt takes, never a leading dot, with the suffix.
export function typableName(fileName) {
  let name = [...fileName.toUpperCase()].filter((c) => layoutNameChars.includes(c)).join('').replace(/^\.+/, '');
  if (!name.endsWith(layoutSuffix)) name += layoutSuffix;
  return name === layoutSuffix ? `LAYOUT${layoutSuffix}` : name;
}

// `name` with 2, 3, ... before its suffix, the first that `taken` passes.
export function freeName(name, taken) {
  const stem = name.slice(0, -layoutSuffix.length);
  for (let n = 2; ; ++n) if (!taken(`${stem}${n}${layoutSuffix}`)) return `${stem}${n}${layoutSuffix}`;
}
