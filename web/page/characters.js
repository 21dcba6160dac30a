// The character view: the facts of the characters or codes pointed at or selected in the input,
// the result or the code table. `app.showFacts(records)` shows records of the module's facts.

import { $ } from './dom.js';
import { messageNodes, onLanguage, say, text } from './i18n.js';

// The name of a kind of code (codepage/CharacterFacts.h's CodeKind, by its number) in the
// language in force.
export const kindName = (kind) => text(`kind.${kind}`);
// Characters or codes shown at once in the character view.
export const FACTS_SHOWN = 100;
// The columns of the character view (web/page.html's table).
const FACTS_COLUMNS = 16;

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
  const input = $('input');

  function notes(r) {
    const parts = [];
    if (r.windowsForm !== r.codePoint) {
      parts.push(text('facts.jisForm', { code: unicodeText(r.windowsForm), char: String.fromCodePoint(r.windowsForm) }));
    }
    if (r.twins.length) {
      const twins = r.twins.map((t) => `${t.code} (${t.rowCell !== '-' ? t.rowCell + ' ' : ''}${kindName(t.kind)})`);
      parts.push(text('facts.twins', { twins: twins.join(text('facts.list')), code: r.code.code }));
    }
    return formNotes(r).concat(parts).join(text('facts.join'));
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

  // The records shown, for the next language.
  let shown = { records: [], more: false };

  app.showFacts = (records, more) => {
    shown = { records, more };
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
        // The engine's reason, as the window words it, and its translation when it has one; for a
        // character that code page 932 lacks, the reason alone (`message`), its Japanese forms in
        // the notes below in the page's words.
        const reason = cell('', 'reason');
        reason.colSpan = FACTS_COLUMNS;
        reason.append(...messageNodes({ message: r.message ?? r.reason, translations: r.translations }));
        for (const note of formNotes(r)) {
          const line = document.createElement('div');
          line.className = 'form-note';
          line.textContent = note;
          reason.append(line);
        }
      } else {
        // The fields as quill show lists them, in its order; the kind and the notes in the page's
        // words.
        cell(r.char, 'char');
        for (const field of [r.unicode, r.sjis, r.jis, r.fanuc, r.rowCell]) cell(field);
        cell(kindName(r.code.kind));
        for (const field of [r.euc, r.utf8, r.utf16, r.strokes, r.radical, r.name]) cell(field);
        cell(r.meaning, 'meaning');
        cell(r.readings, 'readings');
        cell(notes(r), 'notes');
      }
      rows.append(tr);
    }
    const cut = records.length > FACTS_SHOWN || more;
    if (cut) say(status, 'facts.cut', { count: FACTS_SHOWN });
    else say(status, null);
  };
  onLanguage(() => app.showFacts(shown.records, shown.more));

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

  // The result: its caret, what is selected in it and what the mouse points at, as the result
  // box reports them.
  app.on('result-place', ({ text, at, end }) => show(text, at, end, !inputIsList()));
}
