// The JIS X 0208 code table: a row of 94 cells, each the character of a code of the chosen
// system; a cell puts its character or code into the input; the search jumps to a cell.

import { $ } from './dom.js';
import { KIND_NAMES } from './characters.js';
import { text } from './i18n.js';

// The rows of the grid, and the cells of each row.
const ROWS = 94, CELLS = 94;
// The cells of a line of the grid on the page; cell 1 in its second place.
const COLUMNS = 16;

const clamp = (n, most) => Math.min(most, Math.max(1, n));

// Where a key moves from `cell` of `row`: `{ row, cell }`, `row` null if kept (arrows, Home, End),
// else the next or previous one (PageDown, PageUp); never past the ends. Null for other keys.
export function tableMove(key, row, cell) {
  const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -COLUMNS, ArrowDown: COLUMNS };
  if (key in moves) return { row: null, cell: clamp(cell + moves[key], CELLS) };
  if (key === 'Home') return { row: null, cell: 1 };
  if (key === 'End') return { row: null, cell: CELLS };
  if (key === 'PageUp' || key === 'PageDown') return { row: clamp(row + (key === 'PageUp' ? -1 : 1), ROWS), cell };
  return null;
}

// `text` with `piece` put from `at` to `end` (UTF-16) and the offset past what was put; `spaced`
// (a code into a list) adds a blank on a side where the neighbour is not a blank.
export function putInto(text, at, end, piece, spaced) {
  const before = text.slice(0, at), after = text.slice(end);
  const gap = (s) => spaced && s !== '' && !/\s$/.test(s) ? ' ' : '';
  const added = gap(before) + piece + (spaced && after !== '' && !/^\s/.test(after) ? ' ' : '');
  return { text: before + added + after, place: before.length + added.length };
}

// Whether a cell's record is offered: a character whose code in `system` is the cell's, as the
// character view and quill encode give it; in FANUC, the rows that the window reads beyond JIS X
// 0208 (row 13, rows 89-92) hold characters that have no FANUC code of their own.
export function offered(record, system) {
  return record.found && (system !== 'fanuc' || record.fanuc === record.asked);
}

export function tablePanel(app) {
  const rowChoice = $('row'), cells = $('cells'), search = $('table-search'), status = $('table-status');
  const input = $('input');
  let records = [], current = 1;

  for (let n = 1; n <= ROWS; n++) {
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
      if (offered(r, app.state.system)) {
        glyph.textContent = r.char;
        button.setAttribute('aria-label', `${glyph.textContent} ${r.asked} (${rowCell})`);
      } else if (r.found) {
        button.setAttribute('aria-disabled', 'true');
        button.setAttribute('aria-label', text('table.cell.noFanuc', { code: r.asked, rowCell }));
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
    current = clamp(cell, CELLS);
    const buttons = cellButtons();
    buttons.forEach((b, k) => { b.tabIndex = k + 1 === current ? 0 : -1; });
    buttons[current - 1].focus();
  }

  function chooseRow(row, cell) {
    rowChoice.value = String(clamp(row, ROWS));
    if (cell) current = cell;
    draw();
  }

  // Puts the cell's character (a text is typed) or code (a list is typed) at the input's place.
  function put(record) {
    if (!offered(record, app.state.system)) return;
    const decode = app.state.direction === 'decode';
    const piece = decode ? record.asked : String.fromCodePoint(record.codePoint);
    const { text, place } = putInto(input.value, input.selectionStart, input.selectionEnd, piece, decode);
    input.value = text;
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
    const move = tableMove(event.key, Number(rowChoice.value), current);
    if (move === null) return;
    if (move.row !== null) chooseRow(move.row);
    focusCell(move.cell);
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
    } else if (app.state.system === 'fanuc' && record.fanuc === '-') {
      status.textContent = text('table.noFanuc', { char: record.char });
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
