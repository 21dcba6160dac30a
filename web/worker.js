// The page's worker: converts one file as quill converts one, reading it a slice at a time, and
// posts its progress, then the result as a Blob with the lines that failed.
// Message in: { module (the module's bytes), file, direction, system, keepGoing, cp932, hex (the
// hexadecimal forms, as the loader's begin takes them) }.
// Messages out: { type: 'progress', done, total }, then { type: 'done', blob, head, lines, errors,
// errorCount, stopped, status } (`head`: the converted text's first HEAD_LINES lines as a string,
// at most HEAD_BYTES of them) or { type: 'failed', message, line }: where memory ran out, the line
// (else 0) and quill's words for it.
// Each error is the engine's record: { line, column, message (the window's Japanese),
// translations: { en, zh } }.

const SLICE = 4 << 20;  // bytes of the file read at a time
const ERRORS_SHOWN = 1000;  // error lines kept for the page; the rest are only counted
const HEAD_LINES = 20;  // lines of the converted text shown on the page
const HEAD_BYTES = 64 << 10;

self.onmessage = async ({ data }) => {
  try {
    const engine = await loadQuillamor(data.module);
    const { file } = data;
    engine.begin(data.direction, data.system, data.keepGoing, data.cp932, data.hex);
    const parts = [], errors = [], head = [];
    let errorCount = 0, lines = 0, stopped = false, headBytes = 0;
    const take = () => {
      const { output, errors: failed } = engine.take();
      if (output.length) {
        parts.push(output);
        // The end of the head's last line, where it is in this output.
        const before = lines;
        let cut = -1;
        for (let i = output.indexOf(10); i >= 0; i = output.indexOf(10, i + 1)) {
          lines += 1;
          if (lines === HEAD_LINES) cut = i + 1;
        }
        if (before < HEAD_LINES && headBytes < HEAD_BYTES) {
          const piece = output.subarray(0, Math.min(cut >= 0 ? cut : output.length, HEAD_BYTES - headBytes));
          head.push(piece);
          headBytes += piece.length;
        }
      }
      errorCount += failed.length;
      errors.push(...failed.slice(0, Math.max(0, ERRORS_SHOWN - errors.length)));
    };
    for (let at = 0; at < file.size && !stopped; at += SLICE) {
      const bytes = new Uint8Array(await file.slice(at, at + SLICE).arrayBuffer());
      stopped = !engine.feed(bytes);
      take();
      self.postMessage({ type: 'progress', done: Math.min(at + SLICE, file.size), total: file.size });
    }
    const status = engine.end(stopped);
    const memoryLine = engine.memoryLine();
    if (memoryLine !== 0) {
      self.postMessage({ type: 'failed', message: memoryMessage(memoryLine), line: memoryLine });
      return;
    }
    take();
    const blob = new Blob(parts, { type: 'text/plain' });
    const headText = new TextDecoder(data.cp932 ? 'shift_jis' : 'utf-8').decode(await new Blob(head).arrayBuffer());
    self.postMessage({ type: 'done', blob, head: headText, lines, errors, errorCount, stopped, status });
  } catch (error) {
    // An exception of the module's own is no Error and tells nothing but its kind.
    const message = error instanceof Error ? error.message : 'the engine stopped';
    self.postMessage({ type: 'failed', message, line: 0 });
  }
};

// quill's message where memory ran out ("NAME:LINE: Cannot allocate memory"), the line first.
function memoryMessage(line) {
  return `${line.toLocaleString('ja-JP')}行目: Cannot allocate memory`;
}
