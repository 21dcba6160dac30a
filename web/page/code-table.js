// The JIS X 0208 code table: a row of 94 cells, each the character of a code of the chosen
// system; a cell puts its character or code into the input; the search jumps to a cell.

import { $ } from './dom.js';
import { kindName } from './characters.js';
import { messageNodes, onLanguage, say, text } from './i18n.js';

// The rows of the grid, and the cells of each row.
const ROWS = 94, CELLS = 94;
// The cells of a line of the grid on a wide page; cell 1 in its second place.
const COLUMNS = 16;

const clamp = (n, most) => Math.min(most, Math.max(1, n));

// Where a key moves from `cell` of `row` in a grid of `columns` cells a line: `{ row, cell }`,
// `row` null if kept (arrows, Home, End), else the next or previous one (PageDown, PageUp); never
// past the ends. Null for other keys.
export function tableMove(key, row, cell, columns = COLUMNS) {
  const moves = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns };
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
    say(option, 'table.rowN', { row: n });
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
        button.setAttribute('aria-label', text('table.empty', { code: r.asked, rowCell }));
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
    say(status, 'table.put', { piece });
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
    // The cells a line as the page lays them out now: fewer on a narrow screen.
    const columns = getComputedStyle(cells).gridTemplateColumns.split(' ').length;
    const move = tableMove(event.key, Number(rowChoice.value), current, columns);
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
      say(status, 'table.askOne');
      return;
    }
    app.showFacts([record]);
    if (!record.found) {
      say(status, null);
      status.append(...messageNodes({ message: record.reason, translations: record.translations }));
    } else if (app.state.system === 'fanuc' && record.fanuc === '-') {
      say(status, 'table.noFanuc', { char: record.char });
    } else if (record.row === 0) {
      say(status, 'table.notInTable', { char: record.char, kind: () => kindName(record.code.kind) });
    } else {
      chooseRow(record.row, record.cell);
      const button = cellButtons()[record.cell - 1];
      button.classList.add('found');
      say(status, 'table.found', { row: record.row, cell: record.cell });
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
  onLanguage(draw);
  draw();
}
