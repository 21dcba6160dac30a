// How long Chromium takes to show a text of N characters in a read-only text area and, for
// comparison, in a block of pre-wrapped text: from setting the value to the frame that shows it,
// the empty text's time as the base. The text is lines of 60 characters of kana, kanji and ASCII,
// in a box of the result box's size. Decides up to what size the result box is a text area.
//
//   node bench/web/fill.js [ROUNDS]
'use strict';
const path = require('node:path');
const { chromium } = require(path.resolve(__dirname, '../../tests/web/node_modules/playwright-core'));

const rounds = Number(process.argv[2] || 9);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; };

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
  await page.setContent(`<style>#area, #block { font: 16px/24px monospace; width: 540px; height: 288px;
    white-space: pre-wrap; overflow-wrap: anywhere; overflow: auto; }</style>
    <textarea id="area" readonly></textarea><div id="block"></div>`);
  const sizes = [0, 1e3, 1e4, 3e4, 1e5, 1e6];
  const times = {};
  // Interleaved: each round fills every size in each element once.
  for (let i = 0; i < rounds; i++) {
    for (const n of sizes) {
      for (const kind of ['area', 'block']) {
        const ms = await page.evaluate(async ([n, kind]) => {
          const line = 'あいうえおかきくけこ漢字ABC 123 '.repeat(3).slice(0, 59) + '\n';
          const text = line.repeat(Math.ceil(n / line.length)).slice(0, n);
          const element = document.getElementById(kind);
          const set = (value) => { if (kind === 'area') element.value = value; else element.textContent = value; };
          set('');
          element.scrollTop = 0;
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          const t0 = performance.now();
          set(text);
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return performance.now() - t0;
        }, [n, kind]);
        (times[`${kind} ${n}`] = times[`${kind} ${n}`] || []).push(ms);
      }
    }
  }
  await browser.close();
  console.log(`${'characters'.padStart(10)}${'text area (ms)'.padStart(18)}${'pre-wrapped block (ms)'.padStart(26)}`);
  for (const n of sizes) {
    console.log(`${n.toLocaleString().padStart(10)}${median(times[`area ${n}`]).toFixed(1).padStart(18)}` +
                `${median(times[`block ${n}`]).toFixed(1).padStart(26)}`);
  }
})().catch((error) => { console.error(error); process.exit(1); });
