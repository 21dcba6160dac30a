// The result box: a read-only text of any size, of which only the rows in view are laid out (a
// browser lays out a text area's whole text, some seconds for a few megabytes).

// The result box shows long lines cut into rows of this many characters.
export const ROW_CHARS = 160;

// Row `i` of `text` (a ConvertedText: `length` and `slice` in bytes), whose rows start at the byte
// offsets `starts`: up to the next row's start or the text's end, without its line feed.
export function rowText(text, starts, i) {
  const start = starts[i];
  const next = i + 1 < starts.length ? starts[i + 1] : text.length + 1;
  const end = Math.min(next, text.length + 1);
  let row = text.slice(start, end);
  if (row.endsWith('\n')) row = row.slice(0, -1);
  return row;
}

// The rows laid out, `first` to `last` excluded, of `count` rows `height` pixels high in a box
// scrolled to `scrollTop`, `clientHeight` high: those in view, 10 more before, 20 or more after.
export function rowsInView(scrollTop, clientHeight, height, count) {
  const first = Math.max(0, Math.floor(scrollTop / height) - 10);
  const last = Math.min(count, first + Math.ceil(clientHeight / height) + 20);
  return { first, last };
}

// `show` takes the module's converted text (a ConvertedText: UTF-8 bytes, with the byte offsets
// of its rows of ROW_CHARS characters), whose rows are made strings only when they come into
// view; `text` gives it back whole, as a string.
export function resultView(box, rows) {
  let text = null, starts = new Uint32Array(1);
  let height = 24;

  function draw() {
    if (text === null) return;
    const { first, last } = rowsInView(box.scrollTop, box.clientHeight, height, starts.length);
    const shown = [];
    for (let i = first; i < last; i++) shown.push(rowText(text, starts, i));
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
      height = parseFloat(getComputedStyle(rows).lineHeight) || 24;
      spacer.style.height = `calc(1rem + ${starts.length * height}px)`;
      draw();
    },
    text: () => (text === null ? '' : text.toString()),
  };
}
