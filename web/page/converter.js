// The two boxes: the input converted as it is typed, the result, the failing lines listed and
// marked. Adds `app.convertNow()` and `app.resultText()`.

import { $ } from './dom.js';
import { store } from './store.js';
import { copyText } from './clipboard.js';
import { resultView } from './result-view.js';
import { grouped, messageNodes, onLanguage, say, text } from './i18n.js';

// Inputs longer than this are converted once typing pauses, not on every key.
const IMMEDIATE_LIMIT = 20000;
const PAUSE_MS = 250;
const STORE_CLIP = 'quillamor.copyAfterConversion';
const STORE_STOP_FIRST = 'quillamor.stopAtFirstFailure';
// Failing lines listed under the boxes; the others are counted and marked.
export const ERRORS_LISTED = 100;

// The pieces of the backdrop that marks `records` (in input order, UTF-16 `markStart` to
// `markEnd`) in `value`: strings between marks, and `{ mark }` for each marked text. An empty
// token is marked by the blank after it, or by a blank of its own at a line's end.
export function markPieces(value, records) {
  const pieces = [];
  let at = 0;
  for (const { markStart, markEnd } of records) {
    if (markStart < at) continue;
    let end = markEnd, mark = value.slice(markStart, markEnd);
    if (mark === '' && markStart < value.length && !/[\r\n]/.test(value[markStart])) {
      end = markStart + 1;
      mark = value[markStart];
    }
    pieces.push(value.slice(at, markStart), { mark: mark || ' ' });
    at = end;
  }
  pieces.push(value.slice(at) + '\n');
  return pieces;
}

export function converterPanel(app) {
  const input = $('input'), error = $('error'), backdrop = $('backdrop');
  const output = resultView({ area: $('output'), view: $('output-view'), rows: $('output-rows') },
                            (text, at, end) => app.emit('result-place', { text, at, end }));
  const clip = $('clip'), copied = $('copied'), stopFirst = $('stop-first');
  let pending = 0;
  // The last conversion's failing lines: `errors` (records) and `errorCount`.
  let failures = { errors: [], errorCount: 0 };

  clip.checked = store.get(STORE_CLIP) === '1';
  clip.addEventListener('change', () => store.set(STORE_CLIP, clip.checked ? '1' : '0'));
  stopFirst.checked = store.get(STORE_STOP_FIRST) === '1';
  stopFirst.addEventListener('change', () => {
    store.set(STORE_STOP_FIRST, stopFirst.checked ? '1' : '0');
    convert();
  });

  function showMarks() {
    backdrop.replaceChildren();
    if (failures.errorCount === 0) return;
    backdrop.append(...markPieces(input.value, failures.errors).map((piece) => {
      if (typeof piece === 'string') return piece;
      const mark = document.createElement('mark');
      mark.textContent = piece.mark;
      return mark;
    }));
    backdrop.scrollTop = input.scrollTop;
  }

  // The failing lines under the boxes, in the language in force: how many when more than one,
  // then the first ERRORS_LISTED, each its place (a link that selects its token) and message.
  function showErrors() {
    error.replaceChildren();
    const { errors, errorCount } = failures;
    error.classList.toggle('shown', errorCount > 0);
    if (errorCount === 0) return;
    if (errorCount > 1) {
      const count = document.createElement('p');
      count.className = 'error-count';
      const shown = Math.min(errors.length, ERRORS_LISTED);
      count.textContent = errorCount > shown ? text('errors.cut', { count: grouped(errorCount), shown: grouped(shown) })
                                             : text('errors.count', { count: grouped(errorCount) });
      error.append(count);
    }
    const list = document.createElement('ol');
    list.className = 'error-list';
    list.setAttribute('aria-label', text('errors.label'));
    for (const record of errors.slice(0, ERRORS_LISTED)) {
      const item = document.createElement('li');
      const place = document.createElement('button');
      place.type = 'button';
      place.className = 'link';
      place.textContent = text('error.place', { line: record.line, column: record.column });
      place.title = text('error.select');
      place.addEventListener('click', () => {
        input.focus();
        input.setSelectionRange(record.markStart, Math.max(record.markEnd, record.markStart + 1));
      });
      item.append(place, ': ', ...messageNodes(record));
      list.append(item);
    }
    error.append(list);
  }

  // The characters without a code of a text being encoded, each a mark with its Japanese form:
  // a click (or Enter) on it writes the form in its place, the button beside them every form.
  const forms = $('forms'), formMarks = $('forms-marks'), formsAll = $('forms-all');
  let shownForms = [];

  // Writes the forms of `marks` (of the input as it is) in their places, and converts again.
  function replaceForms(marks) {
    let value = input.value;
    for (const mark of [...marks].sort((a, b) => b.start - a.start)) {
      if (mark.form) value = value.slice(0, mark.start) + mark.form + value.slice(mark.end);
    }
    input.value = value;
    convert();
  }

  function showForms(result) {
    shownForms = result && result.failed && app.state.direction === 'encode'
      ? app.engine.forms(app.state.system, input.value) : [];
    formMarks.replaceChildren();
    forms.hidden = shownForms.length === 0;
    formsAll.textContent = text('forms.replaceAll');
    formsAll.disabled = !shownForms.some((mark) => mark.form);
    for (const mark of shownForms) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'form-mark';
      button.textContent = mark.form ? `${mark.char} → ${mark.form}` : mark.char;
      button.title = mark.form ? text('forms.replace', { from: mark.char, to: mark.form, code: mark.code })
                               : text('forms.none', { from: mark.char });
      button.setAttribute('aria-label', button.title);
      button.disabled = !mark.form;
      button.addEventListener('click', () => {
        replaceForms([mark]);
        // The focus stays among the marks, on the next one, for a run of Enter.
        const next = formMarks.querySelector('button:not(:disabled)');
        (next || input).focus();
      });
      formMarks.append(button);
    }
    $('forms-title').textContent = text('forms.title');
  }
  formsAll.addEventListener('click', () => {
    replaceForms(shownForms);
    input.focus();
  });

  function convert() {
    pending = 0;
    const { direction, system } = app.state;
    const result = app.engine.convert(direction, system, input.value, output.columns(), !stopFirst.checked, app.state.hex);
    output.show(result.converted);
    output.scrollTop = input.scrollTop;
    const errors = result.errors || [];
    // A record without translations of its own takes the result's, which are the first record's.
    if (errors.length && !errors[0].translations && result.translations) errors[0] = { ...errors[0], translations: result.translations };
    failures = { errors, errorCount: result.errorCount || 0 };
    showErrors();
    if (!result.failed && clip.checked && input.value !== '') copyText(result.text);
    input.setAttribute('aria-invalid', result.failed ? 'true' : 'false');
    showMarks();
    showForms(result);
    app.emit('converted', result);
  }

  function schedule() {
    if (pending) clearTimeout(pending);
    if (input.value.length <= IMMEDIATE_LIMIT) convert();
    else pending = setTimeout(convert, PAUSE_MS);
  }

  function labels() {
    const decode = app.state.direction === 'decode';
    const list = text('box.list', { system: text(`system.${app.state.system}`) });
    $('input-label').textContent = decode ? list : text('box.text');
    $('output-label').textContent = decode ? text('box.text') : list;
    input.placeholder = text(decode ? `example.${app.state.system}` : 'example.text');
  }

  input.addEventListener('input', schedule);
  input.addEventListener('scroll', () => { backdrop.scrollTop = input.scrollTop; });
  // The result box as high as the input, and scrolled with it, so that each line of the result
  // stands beside the line it came from.
  new ResizeObserver(() => output.setHeight(input.offsetHeight)).observe(input);
  let following = null;
  const follow = (from, to) => {
    if (following === from) {
      following = null;
      return;
    }
    const before = to.scrollTop;
    to.scrollTop = from.scrollTop;
    if (to.scrollTop !== before) following = to;
  };
  const result = { get scrollTop() { return output.scrollTop; }, set scrollTop(value) { output.scrollTop = value; } };
  input.addEventListener('scroll', () => follow(input, result));
  for (const id of ['output', 'output-view']) $(id).addEventListener('scroll', () => follow(result, input));
  app.on('settings', () => { labels(); convert(); });

  $('swap').addEventListener('click', () => {
    const carried = output.text();
    input.value = carried;
    app.setDirection(app.state.direction === 'decode' ? 'encode' : 'decode');
    input.focus();
  });
  $('copy').addEventListener('click', async () => {
    const ok = await copyText(output.text());
    say(copied, ok ? 'copy.done' : 'copy.failed');
    setTimeout(() => say(copied, null), 2000);
  });
  $('clear').addEventListener('click', () => {
    input.value = '';
    convert();
    input.focus();
  });

  onLanguage(() => { labels(); showErrors(); });

  app.convertNow = convert;
  app.resultText = () => output.text();
  labels();
  if (input.value) convert();
}
