// The page's script modules as the site has them, for node: the modules
// from the source tree beside the facts the native build made from the
// program's constants (BRINDELL_NATIVE, else build/), in a folder of their
// own.
import { copyFileSync, mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const siteSource = path.join(top, 'src/host/page/site');
const native = path.resolve(process.env.BRINDELL_NATIVE || path.join(top, 'build'));
const folder = mkdtempSync(path.join(tmpdir(), 'brindell-modules-'));
for (const name of readdirSync(siteSource)) if (name.endsWith('.js')) copyFileSync(path.join(siteSource, name), path.join(folder, name));
copyFileSync(path.join(native, 'generated/brindell-facts.js'), path.join(folder, 'brindell-facts.js'));

export const site = (name) => import(pathToFileURL(path.join(folder, name)).href);
