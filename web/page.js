// The page: its controls, typed conversion, the clipboard, and files through the worker. Every
// conversion is the module's (loader.js); this script only moves text between it and the page.
//
// The page is a set of panels sharing one `app`: each panel is a function that takes `app` and
// wires its own controls. `app.state` holds the direction and the code system; a panel that
// depends on them listens with `app.on('settings', ...)`.

const $ = (id) => document.getElementById(id);

// The code systems' names as the window shows them.
const SYSTEM_NAMES = { sjis: 'ｼﾌﾄJISｺｰﾄﾞ', jis: 'JISｺｰﾄﾞ', fanuc: 'ﾌｧﾅｯｸｺｰﾄﾞ' };
// The result box shows long lines cut into rows of this many characters.
const ROW_CHARS = 160;
// Inputs longer than this are converted once typing pauses, not on every key.
const IMMEDIATE_LIMIT = 20000;
const PAUSE_MS = 250;
const STORE_CLIP = 'quillamor.copyAfterConversion';

function createApp(engine, moduleBytes) {
  const listeners = {};
  return {
    engine,
    moduleBytes,
    state: { direction: 'decode', system: 'sjis' },
    on(name, f) { (listeners[name] = listeners[name] || []).push(f); },
    emit(name, value) { for (const f of listeners[name] || []) f(value); },
  };
}

// Reads and writes a remembered setting; a browser that keeps nothing (private mode, storage
// turned off) keeps the default.
const store = {
  get(key) { try { return localStorage.getItem(key); } catch { return null; } },
  set(key, value) { try { localStorage.setItem(key, value); } catch { /* not kept */ } },
};

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Browsers that refuse the asynchronous clipboard here: the copy command of a selection.
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    let done = false;
    try { done = document.execCommand('copy'); } catch { done = false; }
    area.remove();
    return done;
  }
}

// The settings: direction and code system.
function settingsPanel(app) {
  // The choices as the page shows them (a browser may bring back a reloaded page's choices).
  for (const name of ['direction', 'system']) {
    app.state[name] = document.querySelector(`input[name=${name}]:checked`).value;
  }
  for (const radio of document.querySelectorAll('input[name=direction], input[name=system]')) {
    radio.addEventListener('change', () => {
      app.state[radio.name] = radio.value;
      app.emit('settings', app.state);
    });
  }
  app.setDirection = (direction) => {
    document.querySelector(`input[name=direction][value=${direction}]`).checked = true;
    app.state.direction = direction;
    app.emit('settings', app.state);
  };
}

// The result box: a read-only text of any size, of which only the rows in view are laid out (a
// browser lays out a text area's whole text, some seconds for a few megabytes). `show` takes the
// module's converted text (ConvertedText of loader.js: UTF-8 bytes, with the byte offsets of its
// rows of ROW_CHARS characters), whose rows are made strings only when they come into view;
// `text` gives it back whole, as a string.
function resultView(box, rows) {
  let text = null, starts = new Uint32Array(1), count = 1;
  let height = 24;

  function rowText(i) {
    const start = starts[i];
    const next = i + 1 < count ? starts[i + 1] : text.length + 1;
    const end = Math.min(next, text.length + 1);
    let row = text.slice(start, end);
    if (row.endsWith('\n')) row = row.slice(0, -1);
    return row;
  }

  function draw() {
    if (text === null) return;
    const first = Math.max(0, Math.floor(box.scrollTop / height) - 10);
    const last = Math.min(count, first + Math.ceil(box.clientHeight / height) + 20);
    const shown = [];
    for (let i = first; i < last; i++) shown.push(rowText(i));
    rows.textContent = shown.join('\n');
    rows.style.top = `calc(.5rem + ${first * height}px)`;
  }

  const spacer = document.createElement('div');
  spacer.setAttribute('aria-hidden', 'true');
  box.prepend(spacer);
  box.addEventListener('scroll', draw);
  new ResizeObserver(draw).observe(box);

  return {
    show(value) {
      text = value;
      starts = text.rows;
      count = starts.length;
      height = parseFloat(getComputedStyle(rows).lineHeight) || 24;
      spacer.style.height = `calc(1rem + ${count * height}px)`;
      draw();
    },
    text: () => (text === null ? '' : text.toString()),
  };
}

// The two boxes: the input converted as it is typed, the result, the error and its mark.
function converterPanel(app) {
  const input = $('input'), error = $('error'), backdrop = $('backdrop');
  const output = resultView($('output'), $('output-rows'));
  const clip = $('clip'), copied = $('copied');
  let pending = 0, last = null;

  clip.checked = store.get(STORE_CLIP) === '1';
  clip.addEventListener('change', () => store.set(STORE_CLIP, clip.checked ? '1' : '0'));

  function showMark(result) {
    backdrop.replaceChildren();
    if (!result || !result.failed) return;
    const text = input.value;
    const mark = document.createElement('mark');
    // An empty token has no characters of its own: the blank after it is marked.
    mark.textContent = text.slice(result.markStart, result.markEnd) || ' ';
    backdrop.append(text.slice(0, result.markStart), mark, text.slice(result.markEnd) + '\n');
    backdrop.scrollTop = input.scrollTop;
  }

  function convert() {
    pending = 0;
    const { direction, system } = app.state;
    const result = app.engine.convert(direction, system, input.value, ROW_CHARS);
    last = result;
    output.show(result.converted);
    if (result.failed) {
      error.textContent = '';
      const place = document.createElement('button');
      place.type = 'button';
      place.className = 'link';
      place.textContent = `${result.line}行 ${result.column}列`;
      place.title = '入力のその位置を選択します';
      place.addEventListener('click', () => {
        input.focus();
        input.setSelectionRange(result.markStart, Math.max(result.markEnd, result.markStart + 1));
      });
      error.append(place, ': ' + result.message);
      error.classList.add('shown');
    } else {
      error.textContent = '';
      error.classList.remove('shown');
      if (clip.checked && input.value !== '') copyText(result.text);
    }
    input.setAttribute('aria-invalid', result.failed ? 'true' : 'false');
    showMark(result);
    app.emit('converted', result);
  }

  function schedule() {
    if (pending) clearTimeout(pending);
    if (input.value.length <= IMMEDIATE_LIMIT) convert();
    else pending = setTimeout(convert, PAUSE_MS);
  }

  function labels() {
    const decode = app.state.direction === 'decode';
    const list = `コードリスト (${SYSTEM_NAMES[app.state.system]})`;
    $('input-label').textContent = decode ? list : 'テキスト';
    $('output-label').textContent = decode ? 'テキスト' : list;
    input.placeholder = decode ? { sjis: '例: 82A0 82A2 41', jis: '例: 2422 2424 41', fanuc: '例: 6422 6424' }[app.state.system]
                               : '例: あいA';
  }

  input.addEventListener('input', schedule);
  input.addEventListener('scroll', () => { backdrop.scrollTop = input.scrollTop; });
  app.on('settings', () => { labels(); convert(); });

  $('swap').addEventListener('click', () => {
    const carried = output.text();
    input.value = carried;
    app.setDirection(app.state.direction === 'decode' ? 'encode' : 'decode');
    input.focus();
  });
  $('copy').addEventListener('click', async () => {
    const ok = await copyText(output.text());
    copied.textContent = ok ? 'コピーしました' : 'コピーできませんでした';
    setTimeout(() => { copied.textContent = ''; }, 2000);
  });
  $('clear').addEventListener('click', () => {
    input.value = '';
    convert();
    input.focus();
  });

  app.convertNow = convert;
  app.resultText = () => output.text();
  app.lastResult = () => last;
  labels();
  if (input.value) convert();
}

// Files: opened through the chooser or dropped, converted in a worker a slice at a time, saved.
function filePanel(app) {
  const chooser = $('file'), open = $('open'), cancel = $('cancel'), save = $('save');
  const row = $('progress-row'), progress = $('progress'), status = $('file-status'), list = $('file-errors');
  const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  let worker = null, saved = null;

  const checked = (name) => document.querySelector(`input[name=${name}]:checked`).value;

  function finish() {
    if (worker) worker.terminate();
    worker = null;
    cancel.hidden = true;
    row.hidden = true;
  }

  function start(file) {
    finish();
    if (saved) URL.revokeObjectURL(saved.url);
    saved = null;
    save.hidden = true;
    list.replaceChildren();
    const { direction, system } = app.state;
    const options = { direction, system, keepGoing: checked('failing') === 'keep', cp932: checked('textcode') === 'cp932' };
    status.textContent = `${file.name} を変換しています…`;
    progress.value = 0;
    row.hidden = false;
    cancel.hidden = false;
    worker = new Worker(workerUrl);
    worker.onmessage = ({ data }) => {
      if (data.type === 'progress') {
        progress.value = data.total ? data.done / data.total : 1;
        return;
      }
      finish();
      if (data.type === 'failed') {
        status.textContent = `${file.name}: 変換できませんでした (${data.message})`;
        return;
      }
      for (const e of data.errors) {
        const item = document.createElement('li');
        item.textContent = `${e.line}行 ${e.column}列: ${e.message}`;
        list.append(item);
      }
      const stem = file.name.replace(/\.[^.]*$/, '');
      saved = {
        url: URL.createObjectURL(data.blob),
        name: `${stem}.${direction === 'decode' ? 'text' : 'codes'}.txt`,
      };
      const count = (n) => n.toLocaleString('ja-JP');
      const outcome = data.errorCount === 0 ? 'すべての行を変換しました。'
        : data.stopped ? `${count(data.errors[0].line)}行目が変換できないので、その前の行までで止めました。`
        : `${count(data.errorCount)}行が変換できず、空行にしました。`;
      status.textContent = `${file.name}: ${count(data.lines)}行 (${count(data.blob.size)}バイト)。${outcome}`;
      save.hidden = false;
    };
    worker.onerror = (event) => {
      finish();
      status.textContent = `${file.name}: 変換できませんでした (${event.message})`;
    };
    worker.postMessage({ module: app.moduleBytes, file, ...options });
  }

  chooser.addEventListener('change', () => {
    if (chooser.files.length) start(chooser.files[0]);
    chooser.value = '';
  });
  open.addEventListener('click', () => chooser.click());
  cancel.addEventListener('click', () => {
    finish();
    status.textContent = '中止しました';
    open.focus();
  });
  save.addEventListener('click', () => {
    const a = document.createElement('a');
    a.href = saved.url;
    a.download = saved.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  });

  // Dropping a file anywhere on the page opens it.
  const drop = $('drop');
  let depth = 0;
  const carriesFiles = (event) => [...event.dataTransfer.types].includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    depth += 1;
    drop.hidden = false;
  });
  document.addEventListener('dragleave', () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) drop.hidden = true;
  });
  document.addEventListener('dragover', (event) => {
    if (carriesFiles(event)) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    depth = 0;
    drop.hidden = true;
    if (event.dataTransfer.files.length) start(event.dataTransfer.files[0]);
  });
}

// The kinds of code (codepage/CharacterFacts.h's CodeKind, in its order) as the page names them.
const KIND_NAMES = ['ASCII', '半角カタカナ', 'JIS X 0208 非漢字', 'JIS X 0208 第1水準漢字', 'JIS X 0208 第2水準漢字',
  'NEC特殊文字', 'NEC選定IBM拡張文字', 'ユーザー定義領域 (外字)', 'IBM拡張文字'];
// Characters or codes shown at once in the character view.
const FACTS_SHOWN = 100;

const unicodeText = (n) => 'U+' + n.toString(16).toUpperCase().padStart(4, '0');

// The character view: the facts of the characters or codes pointed at or selected in the input,
// the result or the code table. `app.showFacts(records)` shows records of the module's facts.
function characterPanel(app) {
  const rows = $('facts-rows'), status = $('facts-status');
  const input = $('input'), output = $('output');

  function notes(r) {
    const parts = [];
    if (r.windowsForm !== r.codePoint) {
      parts.push(`${unicodeText(r.windowsForm)} (${String.fromCodePoint(r.windowsForm)}) のJIS形`);
    }
    if (r.twins.length) {
      const twins = r.twins.map((t) => `${t.code} (${t.rowCell !== '-' ? t.rowCell + ' ' : ''}${KIND_NAMES[t.kind]})`);
      parts.push(`同じ文字のコード: ${twins.join('、')}。Windows が書くのは ${r.code.code}`);
    }
    return parts.join('。');
  }

  app.showFacts = (records, more) => {
    rows.replaceChildren();
    for (const r of records.slice(0, FACTS_SHOWN)) {
      const tr = document.createElement('tr');
      const cell = (text, className) => {
        const td = document.createElement('td');
        td.textContent = text;
        if (className) td.className = className;
        tr.append(td);
        return td;
      };
      if (!r.found) {
        cell(r.reason, 'reason').colSpan = 8;
      } else {
        // The character, Unicode, the three codes and row-cell as quill show lists them.
        cell(r.char, 'char');
        for (const field of [r.unicode, r.sjis, r.jis, r.fanuc, r.rowCell]) cell(field);
        cell(KIND_NAMES[r.code.kind]);
        cell(notes(r), 'notes');
      }
      rows.append(tr);
    }
    const cut = records.length > FACTS_SHOWN || more;
    status.textContent = cut ? `最初の${FACTS_SHOWN}個を表示しています` : '';
  };

  // The characters or codes of `text` around `at` (a UTF-16 offset; `end` past it for a
  // selection): whether `text` is a code list decides which.
  function show(text, at, end, isList) {
    if (end > at) {
      const selected = text.slice(at, Math.min(end, at + FACTS_SHOWN * 8));
      const records = app.engine.facts(isList ? 'codes' : 'text', app.state.system, selected);
      if (records.length) app.showFacts(records, end - at > FACTS_SHOWN * 8);
      return;
    }
    let piece;
    if (isList) {
      // The code the place is in, or ends.
      const blank = /[\s]/;
      let from = at, to = at;
      while (from > 0 && !blank.test(text[from - 1])) from -= 1;
      while (to < text.length && !blank.test(text[to])) to += 1;
      piece = text.slice(from, to);
    } else {
      // The character after the place, or before it at the end of a line.
      let from = at;
      if (from >= text.length || text[from] === '\n' || text[from] === '\r') from -= 1;
      if (from > 0 && /[\uDC00-\uDFFF]/.test(text[from]) && /[\uD800-\uDBFF]/.test(text[from - 1])) from -= 1;
      piece = from >= 0 ? String.fromCodePoint(text.codePointAt(from)) : '';
    }
    if (piece.trim() === '') return;
    const records = app.engine.facts(isList ? 'codes' : 'text', app.state.system, piece);
    if (records.length) app.showFacts(records);
  }

  const inputIsList = () => app.state.direction === 'decode';
  // Only while the input has the focus: a place set from elsewhere (a cell put in) is not shown.
  const fromInput = () => {
    if (document.activeElement === input) show(input.value, input.selectionStart, input.selectionEnd, inputIsList());
  };
  for (const type of ['select', 'keyup', 'click', 'focus', 'input']) input.addEventListener(type, fromInput);

  // The result: what the mouse points at, and what is selected in it.
  const rowsBox = $('output-rows');
  output.addEventListener('mousemove', (event) => {
    if (!document.getSelection().isCollapsed) return;
    const range = document.caretRangeFromPoint ? document.caretRangeFromPoint(event.clientX, event.clientY) : null;
    if (!range || !rowsBox.contains(range.startContainer) || range.startContainer.nodeType !== Node.TEXT_NODE) return;
    // Only a point over a character: the caret's place may lie beside the line's end.
    const node = range.startContainer, at = range.startOffset;
    const box = document.createRange();
    box.setStart(node, Math.min(at, node.length - 1 < 0 ? 0 : node.length - 1));
    box.setEnd(node, Math.min(box.startOffset + 1, node.length));
    const rect = box.getBoundingClientRect();
    if (event.clientY < rect.top || event.clientY > rect.bottom) return;
    show(node.data, box.startOffset, box.startOffset, !inputIsList());
  });
  document.addEventListener('selectionchange', () => {
    const selection = document.getSelection();
    if (selection.isCollapsed || !rowsBox.contains(selection.anchorNode)) return;
    const text = selection.toString();
    show(text, 0, text.length, !inputIsList());
  });
}

// The JIS X 0208 code table: a row of 94 cells, each the character of a code of the chosen
// system; a cell puts its character or code into the input; the search jumps to a cell.
function tablePanel(app) {
  const rowChoice = $('row'), cells = $('cells'), search = $('table-search'), status = $('table-status');
  const input = $('input');
  const COLUMNS = 16;  // the cells of a line of the grid on the page; cell 1 in its second place
  let records = [], current = 1;

  for (let n = 1; n <= 94; n++) {
    const option = document.createElement('option');
    option.value = String(n);
    option.textContent = `${n}区`;
    rowChoice.append(option);
  }

  const cellButtons = () => cells.querySelectorAll('button');

  function draw() {
    const row = Number(rowChoice.value);
    records = app.engine.row(app.state.system, row);
    const buttons = records.map((r, k) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.cell = String(k + 1);
      const glyph = document.createElement('span');
      glyph.className = 'glyph';
      const code = document.createElement('span');
      code.className = 'code';
      code.textContent = r.asked;
      const rowCell = `${String(row).padStart(2, '0')}-${String(k + 1).padStart(2, '0')}`;
      if (r.found) {
        glyph.textContent = r.char;
        button.setAttribute('aria-label', `${glyph.textContent} ${r.asked} (${rowCell})`);
      } else {
        button.setAttribute('aria-disabled', 'true');
        button.setAttribute('aria-label', `${r.asked} (${rowCell}) 文字なし`);
      }
      button.tabIndex = k + 1 === current ? 0 : -1;
      button.append(glyph, code);
      return button;
    });
    cells.replaceChildren(...buttons);
  }

  function focusCell(cell) {
    current = Math.min(94, Math.max(1, cell));
    const buttons = cellButtons();
    buttons.forEach((b, k) => { b.tabIndex = k + 1 === current ? 0 : -1; });
    buttons[current - 1].focus();
  }

  function chooseRow(row, cell) {
    rowChoice.value = String(Math.min(94, Math.max(1, row)));
    if (cell) current = cell;
    draw();
  }

  // Puts the cell's character (a text is typed) or code (a list is typed) at the input's place.
  function put(record) {
    if (!record.found) return;
    const decode = app.state.direction === 'decode';
    const piece = decode ? record.asked : String.fromCodePoint(record.codePoint);
    const at = input.selectionStart, end = input.selectionEnd, text = input.value;
    const before = text.slice(0, at), after = text.slice(end);
    const gap = (s) => decode && s !== '' && !/\s$/.test(s) ? ' ' : '';
    const added = gap(before) + piece + (decode && after !== '' && !/^\s/.test(after) ? ' ' : '');
    input.value = before + added + after;
    const place = before.length + added.length;
    input.setSelectionRange(place, place);
    app.convertNow();
    status.textContent = `${piece} を入力に加えました`;
  }

  cells.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    current = Number(button.dataset.cell);
    put(records[current - 1]);
  });
  const showCell = (event) => {
    const button = event.target.closest && event.target.closest('button');
    if (button) app.showFacts([records[Number(button.dataset.cell) - 1]]);
  };
  cells.addEventListener('focusin', showCell);
  cells.addEventListener('mouseover', showCell);
  cells.addEventListener('keydown', (event) => {
    const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -COLUMNS, ArrowDown: COLUMNS };
    if (event.key in moves) {
      focusCell(current + moves[event.key]);
    } else if (event.key === 'Home') {
      focusCell(1);
    } else if (event.key === 'End') {
      focusCell(94);
    } else if (event.key === 'PageUp' || event.key === 'PageDown') {
      chooseRow(Number(rowChoice.value) + (event.key === 'PageUp' ? -1 : 1));
      focusCell(current);
    } else {
      return;
    }
    event.preventDefault();
  });

  rowChoice.addEventListener('change', () => chooseRow(Number(rowChoice.value)));
  $('row-previous').addEventListener('click', () => chooseRow(Number(rowChoice.value) - 1));
  $('row-next').addEventListener('click', () => chooseRow(Number(rowChoice.value) + 1));

  function find() {
    const record = app.engine.find(app.state.system, search.value);
    if (record === null) {
      status.textContent = '1文字か、コードを1つ入れてください';
      return;
    }
    app.showFacts([record]);
    if (!record.found) {
      status.textContent = record.reason;
    } else if (record.row === 0) {
      status.textContent = `${record.char} は表にない文字です (${KIND_NAMES[record.code.kind]})`;
    } else {
      chooseRow(record.row, record.cell);
      const button = cellButtons()[record.cell - 1];
      button.classList.add('found');
      status.textContent = `${record.row}区 ${record.cell}点`;
      focusCell(record.cell);
    }
  }
  $('table-find').addEventListener('click', find);
  search.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      find();
    }
  });

  app.on('settings', draw);
  draw();
}

const PANELS = [settingsPanel, converterPanel, characterPanel, tablePanel, filePanel];

// The module's bytes, gzipped and in base64 in this file.
async function moduleBytes() {
  const text = atob(MODULE_GZIP);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

(async () => {
  const bytes = await moduleBytes();
  const engine = await loadQuillamor(bytes);
  const app = createApp(engine, bytes);
  for (const panel of PANELS) panel(app);
  window.quillamor = app;
  document.documentElement.dataset.ready = 'true';
  performance.mark('quillamor-ready');
})().catch((error) => {
  $('error').textContent = `このブラウザーでは動きません: ${error.message}`;
  $('error').classList.add('shown');
});
