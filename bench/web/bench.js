// The page against the native quill on bench/cli's 1,000,000-token list and its text, in one
// interleaved run: the page's time from the input string to the shown text (the module's
// conversion, the result put into the result box, and the frame that shows it), the module's
// conversion alone (`engine.convert`: the string into the module and the conversion; the result
// stays in the module, as the page leaves it until it is copied), and quill started directly (no
// shell) with its output to /dev/null. The page's text is read whole and checked against quill's
// after each round's clock stops. Then the page's start (navigation to the first conversion
// possible) and its size. With OLD_PAGE (another build of the page, its quillamor.wasm beside
// it), that page is timed too, in the same rounds, its start interleaved with the page's.
//
//   node bench/web/bench.js PAGE QUILL LIST TEXT [ROUNDS [OLD_PAGE]]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { chromium } = require(path.resolve(__dirname, '../../tests/web/node_modules/playwright-core'));

const [pagePath, quill, listPath, textPath, roundsArg, oldPath] = process.argv.slice(2);
const rounds = Number(roundsArg || 15);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; };

function quillMs(direction, file) {
  const out = fs.openSync('/dev/null', 'w');
  const start = process.hrtime.bigint();
  const run = spawnSync(quill, [direction, file], { stdio: ['ignore', out, 'inherit'] });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  fs.closeSync(out);
  if (run.status !== 0) throw new Error(`quill ${direction} failed`);
  return ms;
}

// Converts `input` in `page` as the page does when it is typed, timed from the input string to
// the frame that shows the result; then the module alone. Returns both times, the page's text
// and whether the module failed.
function convertIn(page, direction, input) {
  return page.evaluate(async ([direction, input]) => {
    const app = window.quillamor;
    const box = document.getElementById('input');
    document.querySelector(`input[name=direction][value=${direction}]`).checked = true;
    app.state.direction = direction;
    app.state.system = 'sjis';
    box.value = input;
    // The frame that shows the input, before the clock starts.
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const t0 = performance.now();
    app.convertNow();
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const page = performance.now() - t0;
    // The page's text, read before the module's next conversion writes over it.
    const text = app.resultText();
    const t1 = performance.now();
    const alone = app.engine.convert(direction, 'sjis', input);
    const module = performance.now() - t1;
    return { page, module, text, failed: alone.failed };
  }, [direction, input]);
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  const pages = [{ name: 'page', page: await browser.newPage(), url: pathToFileURL(path.resolve(pagePath)).href }];
  if (oldPath) pages.push({ name: 'old page', page: await browser.newPage(), url: pathToFileURL(path.resolve(oldPath)).href });

  // Start-up: fresh loads of the page; the time from navigation to the page's ready mark.
  const ready = {};
  for (let i = 0; i < rounds; i++) {
    for (const { name, page, url } of pages) {
      await page.goto(url);
      await page.waitForSelector('html[data-ready=true]');
      (ready[name] = ready[name] || []).push(await page.evaluate(() => performance.getEntriesByName('quillamor-ready')[0].startTime));
    }
  }

  const inputs = { decode: fs.readFileSync(listPath, 'utf8'), encode: fs.readFileSync(textPath, 'utf8') };
  const want = { decode: spawnSync(quill, ['decode', listPath], { maxBuffer: 1 << 30 }).stdout.toString('utf8'),
                 encode: spawnSync(quill, ['encode', textPath], { maxBuffer: 1 << 30 }).stdout.toString('utf8') };
  const times = {};
  const note = (name, ms) => (times[name] = times[name] || []).push(ms);
  for (let i = 0; i < rounds; i++) {
    for (const direction of ['decode', 'encode']) {
      note(`quill ${direction}`, quillMs(direction, direction === 'decode' ? listPath : textPath));
      for (const { name, page } of pages) {
        const result = await convertIn(page, direction, inputs[direction]);
        // The files end with a line ending, and so do quill's output and the box's text.
        if (result.failed || result.text !== want[direction]) throw new Error(`the ${name}'s ${direction} differs from quill's`);
        note(`${name} ${direction}`, result.page);
        note(`${name === 'page' ? 'module' : 'old module'} ${direction}`, result.module);
      }
    }
  }
  await browser.close();

  const html = fs.readFileSync(pagePath);
  const wasm = fs.readFileSync(path.join(path.dirname(pagePath), 'quillamor.wasm'));
  console.log(`inputs: ${fs.statSync(listPath).size.toLocaleString()} bytes of list, ${fs.statSync(textPath).size.toLocaleString()} bytes of text`);
  console.log(`${'what'.padEnd(18)}${`median of ${rounds} (ms)`.padStart(20)}`);
  for (const [name, xs] of Object.entries(times)) console.log(`${name.padEnd(18)}${median(xs).toFixed(1).padStart(20)}`);
  for (const { name } of pages) {
    const module = name === 'page' ? 'module' : 'old module';
    for (const direction of ['decode', 'encode']) {
      console.log(`${name}/quill ${direction}: ${(median(times[`${name} ${direction}`]) / median(times[`quill ${direction}`])).toFixed(2)}x` +
                  `   ${module}/quill: ${(median(times[`${module} ${direction}`]) / median(times[`quill ${direction}`])).toFixed(2)}x`);
    }
  }
  for (const { name } of pages) {
    const xs = ready[name];
    console.log(`${name} ready after navigation: median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`);
  }
  console.log(`page file: ${html.length.toLocaleString()} bytes; module ${wasm.length.toLocaleString()} bytes, ${zlib.gzipSync(wasm, { level: 9 }).length.toLocaleString()} gzipped`);
  if (oldPath) console.log(`old page file: ${fs.statSync(oldPath).size.toLocaleString()} bytes`);
})().catch((error) => { console.error(error); process.exit(1); });
