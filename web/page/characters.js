// The character view: the facts of the characters or codes pointed at or selected in the input,
// the result or the code table. `app.showFacts(records)` shows records of the module's facts.

import { $ } from './dom.js';
import { text } from './i18n.js';

// The kinds of code (codepage/CharacterFacts.h's CodeKind, in its order) as the page names them.
export const KIND_NAMES = ['ASCII', '半角カタカナ', 'JIS X 0208 非漢字', 'JIS X 0208 第1水準漢字', 'JIS X 0208 第2水準漢字',
  'NEC特殊文字', 'NEC選定IBM拡張文字', 'ユーザー定義領域 (外字)', 'IBM拡張文字'];
// Characters or codes shown at once in the character view.
export const FACTS_SHOWN = 100;

const unicodeText = (n) => 'U+' + n.toString(16).toUpperCase().padStart(4, '0');

// What the view looks up at `at` in `text` (UTF-16; `end` past it for a selection; `isList`: a
// code list): `{ piece, more }`, a selection's first FACTS_SHOWN * 8 units (`more` if longer), the
// code the place is in or ends, or the character after it (before it at a line's end); else null.
export function pieceAt(text, at, end, isList) {
  if (end > at) {
    return { piece: text.slice(at, Math.min(end, at + FACTS_SHOWN * 8)), more: end - at > FACTS_SHOWN * 8 };
  }
  let piece;
  if (isList) {
    const blank = /[\s]/;
    let from = at, to = at;
    while (from > 0 && !blank.test(text[from - 1])) from -= 1;
    while (to < text.length && !blank.test(text[to])) to += 1;
    piece = text.slice(from, to);
  } else {
    let from = at;
    if (from >= text.length || text[from] === '\n' || text[from] === '\r') from -= 1;
    if (from > 0 && /[\uDC00-\uDFFF]/.test(text[from]) && /[\uD800-\uDBFF]/.test(text[from - 1])) from -= 1;
    piece = from >= 0 ? String.fromCodePoint(text.codePointAt(from)) : '';
  }
  return piece.trim() === '' ? null : { piece, more: false };
}

export function characterPanel(app) {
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
    return formNotes(r).concat(parts).join('。');
  }

  // The Japanese forms of a character that a code system lacks, with their codes there.
  const SYSTEM_TITLES = { sjis: 'Shift-JIS', jis: 'JIS', fanuc: 'FANUC' };
  function formNotes(r) {
    return (r.forms || []).map((form) => text('facts.form', {
      char: form.char,
      unicode: form.unicode,
      codes: Object.entries(form.codes).map(([system, code]) => `${SYSTEM_TITLES[system]} ${code}`).join(', '),
    }));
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
        const reason = cell(r.message || r.reason, 'reason');
        reason.colSpan = 8;
        for (const note of formNotes(r)) {
          const line = document.createElement('div');
          line.className = 'form-note';
          line.textContent = note;
          reason.append(line);
        }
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

  function show(text, at, end, isList) {
    const asked = pieceAt(text, at, end, isList);
    if (asked === null) return;
    const records = app.engine.facts(isList ? 'codes' : 'text', app.state.system, asked.piece);
    if (records.length) app.showFacts(records, asked.more);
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
