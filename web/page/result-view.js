// The result box. A small result is the value of a read-only text area, which the browser
// selects, copies and moves a caret in by itself. A large one is a view of rows of which only
// those in view are laid out (a browser lays out a text area's whole text, some seconds for a
// few megabytes); its caret, selection and copy are the page's own, kept as byte offsets into
// the converted text, so that a selection covers the rows out of view too and copies exactly
// the bytes it spans.

import { copyText } from './clipboard.js';

// The rows of a large result take at most this many columns (a full-width character two) until
// the box's width is known; then as many as fit in it.
export const ROW_COLUMNS = 160;
// Results of at most this many bytes of UTF-8 go into the text area.
export const AREA_BYTES = 20000;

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

// The row of the byte offset `at` among rows starting at `starts` (ascending, the first 0): the
// last row that starts at or before it. A place where a long line is cut belongs to the row after.
export function rowOf(starts, at) {
  let low = 0, high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= at) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The byte offset of the character after or before the one at `at` in the UTF-8 `bytes`, never
// past either end; `at` is at a character's start.
export function nextCharacter(bytes, at) {
  if (at >= bytes.length) return bytes.length;
  const lead = bytes[at];
  const size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return Math.min(bytes.length, at + size);
}
export function previousCharacter(bytes, at) {
  let place = Math.max(0, at - 1);
  while (place > 0 && (bytes[place] & 0xC0) === 0x80) place -= 1;
  return place;
}

// The number of UTF-8 bytes of the string `s` (a lone surrogate counts as the 3 bytes of U+FFFD).
export function utf8Length(s) {
  let bytes = 0;
  for (let i = 0; i < s.length; i++) {
    const unit = s.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < s.length && (s.charCodeAt(i + 1) & 0xFC00) === 0xDC00) {
      bytes += 4;
      i += 1;
    } else bytes += 3;
  }
  return bytes;
}

// The byte offset where row `i` ends, before its line feed: the next row's start where a long
// line was cut there, else the line feed before it; the text's end for the last row.
function rowEnd(bytes, starts, i) {
  if (i + 1 >= starts.length) return bytes.length;
  const next = starts[i + 1];
  return next > starts[i] && bytes[next - 1] === 0x0A ? next - 1 : next;
}

// Keys that move the view's caret: `{ to, row, keep }`, the new byte offset of the focus, the row
// the caret stands on (where a long line is cut, the end of one row is the start of the next:
// End and a move down to a row's end keep it on the row it ends), and whether the anchor stays
// (Shift); null for any other key. `state` has the text's `bytes`, `starts`, `focus` and the
// row of its caret (`row`), the rows a page holds (`pageRows`) and `rowString(i)`.
export function caretMove(event, state) {
  const { bytes, starts, focus, row, pageRows, rowString } = state;
  const column = () => utf16Length(bytes, starts[row], focus);
  const onRow = (target, units) => {
    const r = Math.max(0, Math.min(starts.length - 1, target));
    return [starts[r] + utf8Length(rowString(r).slice(0, units)), r];
  };
  let to, on;
  switch (event.key) {
    case 'ArrowLeft': to = previousCharacter(bytes, focus); break;
    case 'ArrowRight': to = nextCharacter(bytes, focus); break;
    case 'ArrowUp': [to, on] = row === 0 ? [0, 0] : onRow(row - 1, column()); break;
    case 'ArrowDown': [to, on] = row === starts.length - 1 ? [bytes.length, row] : onRow(row + 1, column()); break;
    case 'PageUp': [to, on] = onRow(row - pageRows, column()); break;
    case 'PageDown': [to, on] = onRow(row + pageRows, column()); break;
    case 'Home': [to, on] = event.ctrlKey ? [0, 0] : [starts[row], row]; break;
    case 'End': [to, on] = event.ctrlKey ? [bytes.length, starts.length - 1] : [rowEnd(bytes, starts, row), row]; break;
    default: return null;
  }
  return { to, row: on === undefined ? rowOf(starts, to) : on, keep: event.shiftKey };
}

// The UTF-16 units of the UTF-8 bytes from `from` to `to` (character starts).
function utf16Length(bytes, from, to) {
  let units = 0;
  for (let at = from; at < to; at++) {
    const b = bytes[at];
    if ((b & 0xC0) !== 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

// `show(converted)` takes the module's converted text (a ConvertedText: UTF-8 bytes, with the byte
// offsets of its rows, cut to `columns()` columns); `text()` gives it back whole, as a string;
// `setHeight(px)` sets the box's height; `scrollTop` the box's scroll place. `onPlace(text, at,
// end)` is called with the caret's or the selection's place whenever it moves (a string and
// UTF-16 offsets into it: the text area's value, a row, or the selected text), and with the
// character under the mouse as a place of its own while nothing is selected.
export function resultView({ area, view, rows }, onPlace) {
  let text = null, starts = new Uint32Array(1);
  let large = false, height = 24;
  // The selection's anchor and focus (byte offsets) and the row that shows the caret (caretMove).
  let anchor = 0, focus = 0, focusRow = 0, dragging = false;
  // The columns the rows were cut to (those of the view's width when it was last seen), and the
  // width of one column in the view's font, once measured.
  let columns = ROW_COLUMNS, column = 0;

  const bytes = () => text.bytes;
  const rowString = (i) => rowText(text, starts, i);
  const box = () => (large ? view : area);

  // The large view ------------------------------------------------------------------------

  const spacer = document.createElement('div');
  spacer.setAttribute('aria-hidden', 'true');
  view.prepend(spacer);

  // The element of row `i`: its text, the part of the selection on it (a line feed selected after
  // it shows as a blank) and, while the view has the focus, the caret.
  function rowElement(i) {
    const line = rowString(i), start = starts[i], end = rowEnd(bytes(), starts, i);
    const units = (at) => utf16Length(bytes(), start, at);
    const low = Math.min(anchor, focus), high = Math.max(anchor, focus);
    const coversFeed = i + 1 < starts.length && end < starts[i + 1] && low <= end && high > end;
    let from = line.length, to = line.length, marked = false;
    if (low < high && low <= end && high >= start) {
      from = units(Math.max(low, start));
      to = units(Math.min(high, end));
      marked = from < to || coversFeed;
    }
    const caretAt = document.activeElement === view && focusRow === i ? units(focus) : -1;
    const nodes = [];
    const plain = (s) => { if (s) nodes.push(document.createTextNode(s)); };
    const caret = () => {
      const span = document.createElement('span');
      span.className = 'caret';
      return span;
    };
    if (marked) {
      const mark = document.createElement('span');
      mark.className = 'selected';
      mark.textContent = line.slice(from, to) + (coversFeed ? ' ' : '');
      plain(line.slice(0, from));
      if (caretAt === from) nodes.push(caret());
      nodes.push(mark);
      if (caretAt === to && to !== from) nodes.push(caret());
      plain(line.slice(to));
    } else if (caretAt >= 0) {
      plain(line.slice(0, caretAt));
      nodes.push(caret());
      plain(line.slice(caretAt));
    } else plain(line);
    const element = document.createElement('div');
    element.dataset.row = String(i);
    element.append(...nodes);
    return element;
  }

  function draw() {
    if (!large) return;
    const { first, last } = rowsInView(view.scrollTop, view.clientHeight, height, starts.length);
    const shown = [];
    for (let i = first; i < last; i++) shown.push(rowElement(i));
    rows.replaceChildren(...shown);
    rows.style.top = `calc(.5rem + ${first * height}px)`;
  }

  // The columns of a row that fit in the view: its width within the padding and the scroll bar
  // over the width of one column, the widest of an ASCII digit, half a full-width character and a
  // half-width katakana in the view's font; ROW_COLUMNS while the view has no width.
  function fitColumns() {
    const style = getComputedStyle(view);
    const width = view.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (!column) {
      const probe = document.createElement('span');
      probe.style.cssText = 'position: absolute; visibility: hidden; white-space: pre';
      rows.append(probe);
      const measure = (sample) => {
        probe.textContent = sample.repeat(20);
        return probe.getBoundingClientRect().width / 20;
      };
      column = Math.max(measure('0'), measure('あ') / 2, measure('ｱ'));
      probe.remove();
    }
    return width > 0 && column > 0 ? Math.max(2, Math.floor(width / column)) : ROW_COLUMNS;
  }

  // Cuts the rows anew where the box's width asks for other columns, keeping the row at the top.
  function refit() {
    const fit = fitColumns();
    if (fit === columns) return;
    const top = starts[Math.min(starts.length - 1, Math.floor(view.scrollTop / height))];
    columns = fit;
    starts = text.cut(columns);
    focusRow = rowOf(starts, focus);
    spacer.style.height = `calc(1rem + ${starts.length * height}px)`;
    view.scrollTop = rowOf(starts, top) * height;
  }

  // The place nearest the point (x, y) of the window in the rows' text: its byte offset and row.
  function placeAt(x, y) {
    const frame = view.getBoundingClientRect();
    const top = frame.top + view.clientTop + parseFloat(getComputedStyle(view).paddingTop);
    const i = Math.max(0, Math.min(starts.length - 1, Math.floor((y - top + view.scrollTop) / height)));
    const element = rows.querySelector(`[data-row="${i}"]`);
    if (element) {
      const rowBox = element.getBoundingClientRect();
      const range = document.caretRangeFromPoint(Math.max(frame.left, Math.min(x, frame.right - 1)), rowBox.top + rowBox.height / 2);
      if (range && element.contains(range.startContainer)) {
        const before = document.createRange();
        before.setStart(element, 0);
        before.setEnd(range.startContainer, range.startOffset);
        const units = before.toString().length;
        const line = rowString(i);
        return [starts[i] + utf8Length(line.slice(0, Math.min(units, line.length))), i];
      }
      if (x > rowBox.left) return [rowEnd(bytes(), starts, i), i];
    }
    return [starts[i], i];
  }

  // Reports the caret's place, or the selection (its first bytes only: the character view
  // looks at no more than that).
  function reportView() {
    if (anchor === focus) {
      const at = utf16Length(bytes(), starts[focusRow], focus);
      onPlace(rowString(focusRow), at, at);
      return;
    }
    const low = Math.min(anchor, focus), high = Math.max(anchor, focus);
    let end = Math.min(high, low + 4096);
    while (end < high && (bytes()[end] & 0xC0) === 0x80) end += 1;
    const piece = text.slice(low, end);
    onPlace(piece, 0, piece.length);
  }

  // Scrolls the view so that the focus's row is in it.
  function reveal() {
    const padding = parseFloat(getComputedStyle(view).paddingTop);
    const top = padding + focusRow * height;
    if (top - padding < view.scrollTop) view.scrollTop = top - padding;
    else if (top + height + padding > view.scrollTop + view.clientHeight) view.scrollTop = top + height + padding - view.clientHeight;
  }

  function select(from, to, row) {
    anchor = from;
    focus = to;
    focusRow = row;
    reveal();
    draw();
    reportView();
  }

  const selected = () => (anchor === focus ? '' : text.slice(Math.min(anchor, focus), Math.max(anchor, focus)));

  view.addEventListener('scroll', draw);
  view.addEventListener('focus', draw);
  view.addEventListener('blur', draw);
  new ResizeObserver(() => {
    if (!large) return;
    refit();
    draw();
  }).observe(view);

  view.addEventListener('keydown', (event) => {
    if (!large) return;
    const key = event.key.toLowerCase();
    if ((event.ctrlKey || event.metaKey) && !event.altKey && key === 'a') {
      event.preventDefault();
      anchor = 0;
      focus = bytes().length;
      focusRow = starts.length - 1;
      draw();
      reportView();
      return;
    }
    if (((event.ctrlKey || event.metaKey) && key === 'c') || (event.ctrlKey && event.key === 'Insert')) {
      event.preventDefault();
      if (anchor !== focus) copyText(selected());
      return;
    }
    const move = caretMove(event, {
      bytes: bytes(), starts, focus, row: focusRow, rowString, pageRows: Math.max(1, Math.floor(view.clientHeight / height) - 1),
    });
    if (move === null) return;
    event.preventDefault();
    select(move.keep ? anchor : move.to, move.to, move.row);
  });
  // The browser's own copy (its menu) while the view has the focus.
  document.addEventListener('copy', (event) => {
    if (!large || document.activeElement !== view || anchor === focus) return;
    event.clipboardData.setData('text/plain', selected());
    event.preventDefault();
  });

  view.addEventListener('mousedown', (event) => {
    if (!large || event.button !== 0) return;
    event.preventDefault();
    view.focus({ preventScroll: true });
    const [at, row] = placeAt(event.clientX, event.clientY);
    anchor = event.shiftKey ? anchor : at;
    focus = at;
    focusRow = row;
    dragging = true;
    draw();
  });
  window.addEventListener('mousemove', (event) => {
    if (!large) return;
    if (dragging) {
      const frame = view.getBoundingClientRect();
      if (event.clientY < frame.top) view.scrollTop -= height;
      else if (event.clientY > frame.bottom) view.scrollTop += height;
      [focus, focusRow] = placeAt(event.clientX, Math.max(frame.top, Math.min(event.clientY, frame.bottom - 1)));
      draw();
    } else if (anchor === focus && view.contains(event.target)) {
      pointed(event);
    }
  });
  window.addEventListener('mouseup', () => {
    if (!dragging) return;
    dragging = false;
    reportView();
  });

  // The character under the mouse in the view's rows, reported as a place of its own.
  function pointed(event) {
    const range = document.caretRangeFromPoint ? document.caretRangeFromPoint(event.clientX, event.clientY) : null;
    if (!range || range.startContainer.nodeType !== Node.TEXT_NODE || !rows.contains(range.startContainer)) return;
    const node = range.startContainer;
    const element = node.parentElement.closest('[data-row]');
    // Only a point over a character: the caret's place may lie beside the line's end.
    const character = document.createRange();
    character.setStart(node, Math.min(range.startOffset, Math.max(0, node.length - 1)));
    character.setEnd(node, Math.min(character.startOffset + 1, node.length));
    const rect = character.getBoundingClientRect();
    if (event.clientY < rect.top || event.clientY > rect.bottom) return;
    const before = document.createRange();
    before.setStart(element, 0);
    before.setEnd(node, character.startOffset);
    const at = before.toString().length;
    onPlace(rowString(Number(element.dataset.row)), at, at);
  }

  // The text area -------------------------------------------------------------------------

  // The text area is not `readonly`, for a readonly one takes no caret keys in Chromium: every
  // edit is refused before it is made, and one that cannot be refused (an input method's) is
  // undone, the text put back with the caret where it was.
  let shown = '';
  area.addEventListener('beforeinput', (event) => event.preventDefault());
  area.addEventListener('input', () => {
    if (area.value === shown) return;
    const at = Math.min(area.selectionStart, shown.length);
    area.value = shown;
    area.setSelectionRange(at, at);
  });

  const reportArea = () => {
    if (document.activeElement === area) onPlace(area.value, area.selectionStart, area.selectionEnd);
  };
  for (const type of ['select', 'keyup', 'click', 'focus']) area.addEventListener(type, reportArea);
  document.addEventListener('selectionchange', reportArea);
  area.addEventListener('mousemove', (event) => {
    if (document.activeElement === area && area.selectionStart !== area.selectionEnd) return;
    const place = document.caretPositionFromPoint && document.caretPositionFromPoint(event.clientX, event.clientY);
    if (!place || place.offsetNode !== area) return;
    const rect = place.getClientRect();
    if (!rect || event.clientY < rect.top || event.clientY > rect.bottom) return;
    // The caret's place is the nearest boundary: the character is the one on the mouse's side.
    const value = area.value;
    const at = event.clientX < rect.left ? place.offset - 1 : place.offset;
    if (at < 0 || at >= value.length || value[at] === '\n') return;
    onPlace(value, at, at);
  });

  return {
    show(value) {
      text = value;
      starts = text.rows;
      const wasLarge = large;
      large = text.length > AREA_BYTES;
      const focused = document.activeElement === area || document.activeElement === view;
      area.hidden = large;
      view.hidden = !large;
      if (large) {
        height = parseFloat(getComputedStyle(rows).lineHeight) || 24;
        anchor = focus = focusRow = 0;
        area.value = shown = '';
        spacer.style.height = `calc(1rem + ${starts.length * height}px)`;
        refit();
        draw();
      } else {
        area.value = shown = text.toString();
        rows.replaceChildren();
        spacer.style.height = '0';
      }
      if (focused && wasLarge !== large) box().focus({ preventScroll: true });
    },
    text: () => (text === null ? '' : text.toString()),
    // The columns to cut a large result's rows to (the module cuts them as it converts).
    columns: () => columns,
    setHeight(px) {
      area.style.height = view.style.height = `${px}px`;
    },
    get scrollTop() { return box().scrollTop; },
    set scrollTop(value) { box().scrollTop = value; },
    get element() { return box(); },
  };
}
