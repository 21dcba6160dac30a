// Files: opened through the chooser or dropped, converted in the worker (web/worker.js) a slice at
// a time, their first lines shown, saved.

import { $ } from './dom.js';
import { grouped, messageNodes, onLanguage, say, text } from './i18n.js';

// The name a file's result is saved as: its last extension replaced.
export function savedName(fileName, direction) {
  const stem = fileName.replace(/\.[^.]*$/, '');
  return `${stem}.${direction === 'decode' ? 'text' : 'codes'}.txt`;
}

// The status from the worker's 'done' message, in the language in force: lines, bytes, and how
// failing lines went.
export function doneStatus(name, done) {
  const outcome = done.errorCount === 0 ? text('files.allConverted')
    : done.stopped ? text('files.stopped', { line: grouped(done.errors[0].line) })
    : text('files.emptied', { count: grouped(done.errorCount) });
  return text('files.done', { name, lines: grouped(done.lines), bytes: grouped(done.blob.size), outcome });
}

// The place of an item of the list of lines that failed (the 'done' message's `errors`).
export function errorPlace(error) {
  return text('error.place', { line: error.line, column: error.column });
}

// An item of the list of lines that failed as one text: its place and the engine's message.
export function errorText(error) {
  return `${errorPlace(error)}: ${error.message}`;
}

// The status when the worker could not convert the file: where memory ran out, its line (the
// 'failed' message's `line`), else the worker's message.
export function failedStatus(name, failed) {
  const message = failed.line ? text('files.memory', { line: grouped(failed.line) }) : failed.message;
  return text('files.failed', { name, message });
}

// The number of lines of `head` (a text whose lines end with LF, the last one perhaps without).
export function lineCount(head) {
  const feeds = head.split('\n').length - 1;
  return head === '' || head.endsWith('\n') ? feeds : feeds + 1;
}

export function filePanel(app) {
  const chooser = $('file'), open = $('open'), cancel = $('cancel'), save = $('save');
  const row = $('progress-row'), progress = $('progress'), status = $('file-status'), list = $('file-errors');
  const preview = $('file-preview'), head = $('file-head'), caption = $('file-head-caption');
  const workerUrl = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  let worker = null, saved = null;
  // What the status shows, made anew in the next language: a function of no arguments.
  let shownStatus = null;
  const showStatus = (f) => {
    shownStatus = f;
    status.textContent = f ? f() : '';
  };
  // The failing lines listed, for the next language.
  let listed = [];
  function showList() {
    list.replaceChildren(...listed.map((e) => {
      const item = document.createElement('li');
      item.append(errorPlace(e), ': ', ...messageNodes(e));
      return item;
    }));
  }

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
    listed = [];
    showList();
    preview.hidden = true;
    const { direction, system } = app.state;
    const options = { direction, system, hex: app.state.hex, keepGoing: checked('failing') === 'keep', cp932: checked('textcode') === 'cp932' };
    showStatus(() => text('files.converting', { name: file.name }));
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
        showStatus(() => failedStatus(file.name, data));
        return;
      }
      listed = data.errors;
      showList();
      saved = { url: URL.createObjectURL(data.blob), name: savedName(file.name, direction) };
      showStatus(() => doneStatus(file.name, data));
      head.textContent = data.head;
      const shown = lineCount(data.head);
      say(caption, shown < data.lines ? 'files.head' : 'files.headAll', { shown: () => grouped(shown), lines: () => grouped(data.lines) });
      preview.hidden = data.lines === 0;
      save.hidden = false;
    };
    worker.onerror = (event) => {
      finish();
      showStatus(() => failedStatus(file.name, { message: event.message, line: 0 }));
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
    showStatus(() => text('files.cancelled'));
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

  onLanguage(() => {
    showStatus(shownStatus);
    showList();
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
