// Files: opened through the chooser or dropped, converted in the worker (web/worker.js) a slice at
// a time, saved.

import { $ } from './dom.js';

const grouped = (n) => n.toLocaleString('ja-JP');

// The name a file's result is saved as: its last extension replaced.
export function savedName(fileName, direction) {
  const stem = fileName.replace(/\.[^.]*$/, '');
  return `${stem}.${direction === 'decode' ? 'text' : 'codes'}.txt`;
}

// The status from the worker's 'done' message: lines, bytes, and how failing lines went.
export function doneStatus(name, done) {
  const outcome = done.errorCount === 0 ? 'すべての行を変換しました。'
    : done.stopped ? `${grouped(done.errors[0].line)}行目が変換できないので、その前の行までで止めました。`
    : `${grouped(done.errorCount)}行が変換できず、空行にしました。`;
  return `${name}: ${grouped(done.lines)}行 (${grouped(done.blob.size)}バイト)。${outcome}`;
}

// An item of the list of lines that failed (the 'done' message's `errors`).
export function errorText(error) {
  return `${error.line}行 ${error.column}列: ${error.message}`;
}

// The status when the worker could not convert the file.
export function failedStatus(name, message) {
  return `${name}: 変換できませんでした (${message})`;
}

export function filePanel(app) {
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
    const options = { direction, system, hex: app.state.hex, keepGoing: checked('failing') === 'keep', cp932: checked('textcode') === 'cp932' };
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
        status.textContent = failedStatus(file.name, data.message);
        return;
      }
      for (const e of data.errors) {
        const item = document.createElement('li');
        item.textContent = errorText(e);
        list.append(item);
      }
      saved = { url: URL.createObjectURL(data.blob), name: savedName(file.name, direction) };
      status.textContent = doneStatus(file.name, data);
      save.hidden = false;
    };
    worker.onerror = (event) => {
      finish();
      status.textContent = failedStatus(file.name, event.message);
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
