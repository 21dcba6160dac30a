// The page's start: sets the language first, loads the engine, wires the panels to one app,
// `window.quillamor`, then sets html[data-ready] and the mark 'quillamor-ready'. MODULE_GZIP and loadQuillamor: web/page.html.

import { $ } from './dom.js';
import { say } from './i18n.js';
import { languageChoice } from './language-choice.js';
import { createApp } from './app.js';
import { settingsPanel } from './settings.js';
import { converterPanel } from './converter.js';
import { characterPanel } from './characters.js';
import { tablePanel } from './code-table.js';
import { filePanel } from './files.js';
import { hexPanel } from './hex.js';

const PANELS = [settingsPanel, hexPanel, converterPanel, characterPanel, tablePanel, filePanel];

// The module's bytes, gzipped and in base64 in this file.
async function moduleBytes() {
  const text = atob(MODULE_GZIP);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

languageChoice();

(async () => {
  const bytes = await moduleBytes();
  const engine = await loadQuillamor(bytes);
  const app = createApp(engine, bytes);
  for (const panel of PANELS) panel(app);
  window.quillamor = app;
  document.documentElement.dataset.ready = 'true';
  performance.mark('quillamor-ready');
})().catch((error) => {
  say($('error'), 'start.failed', { message: error.message });
  $('error').classList.add('shown');
});
