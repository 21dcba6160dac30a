// The two boxes: the input converted as it is typed, the result, the error and its mark. Adds
// `app.convertNow()` and `app.resultText()`.

import { $ } from './dom.js';
import { store } from './store.js';
import { copyText } from './clipboard.js';
import { ROW_CHARS, resultView } from './result-view.js';

// The code systems' names as the window shows them.
const SYSTEM_NAMES = { sjis: 'ｼﾌﾄJISｺｰﾄﾞ', jis: 'JISｺｰﾄﾞ', fanuc: 'ﾌｧﾅｯｸｺｰﾄﾞ' };
// Inputs longer than this are converted once typing pauses, not on every key.
const IMMEDIATE_LIMIT = 20000;
const PAUSE_MS = 250;
const STORE_CLIP = 'quillamor.copyAfterConversion';

export function converterPanel(app) {
  const input = $('input'), error = $('error'), backdrop = $('backdrop');
  const output = resultView($('output'), $('output-rows'));
  const clip = $('clip'), copied = $('copied');
  let pending = 0;

  clip.checked = store.get(STORE_CLIP) === '1';
  clip.addEventListener('change', () => store.set(STORE_CLIP, clip.checked ? '1' : '0'));

  function showMark(result) {
    backdrop.replaceChildren();
    if (!result || !result.failed) return;
    const { markStart, markEnd } = result;
    const text = input.value;
    const mark = document.createElement('mark');
    // An empty token has no characters of its own: the blank after it is marked.
    mark.textContent = text.slice(markStart, markEnd) || ' ';
    backdrop.append(text.slice(0, markStart), mark, text.slice(markEnd) + '\n');
    backdrop.scrollTop = input.scrollTop;
  }

  function convert() {
    pending = 0;
    const { direction, system } = app.state;
    const result = app.engine.convert(direction, system, input.value, ROW_CHARS, app.state.hex);
    output.show(result.converted);
    if (result.failed) {
      error.textContent = '';
      const place = document.createElement('button');
      place.type = 'button';
      place.className = 'link';
      place.textContent = `${result.line}行 ${result.column}列`;
      place.title = '入力のその位置を選択します';
      place.addEventListener('click', () => {
        input.focus();
        input.setSelectionRange(result.markStart, Math.max(result.markEnd, result.markStart + 1));
      });
      error.append(place, ': ' + result.message);
      error.classList.add('shown');
    } else {
      error.textContent = '';
      error.classList.remove('shown');
      if (clip.checked && input.value !== '') copyText(result.text);
    }
    input.setAttribute('aria-invalid', result.failed ? 'true' : 'false');
    showMark(result);
    app.emit('converted', result);
  }

  function schedule() {
    if (pending) clearTimeout(pending);
    if (input.value.length <= IMMEDIATE_LIMIT) convert();
    else pending = setTimeout(convert, PAUSE_MS);
  }

  function labels() {
    const decode = app.state.direction === 'decode';
    const list = `コードリスト (${SYSTEM_NAMES[app.state.system]})`;
    $('input-label').textContent = decode ? list : 'テキスト';
    $('output-label').textContent = decode ? 'テキスト' : list;
    input.placeholder = decode ? { sjis: '例: 82A0 82A2 41', jis: '例: 2422 2424 41', fanuc: '例: 6422 6424' }[app.state.system]
                               : '例: あいA';
  }

  input.addEventListener('input', schedule);
  input.addEventListener('scroll', () => { backdrop.scrollTop = input.scrollTop; });
  app.on('settings', () => { labels(); convert(); });

  $('swap').addEventListener('click', () => {
    const carried = output.text();
    input.value = carried;
    app.setDirection(app.state.direction === 'decode' ? 'encode' : 'decode');
    input.focus();
  });
  $('copy').addEventListener('click', async () => {
    const ok = await copyText(output.text());
    copied.textContent = ok ? 'コピーしました' : 'コピーできませんでした';
    setTimeout(() => { copied.textContent = ''; }, 2000);
  });
  $('clear').addEventListener('click', () => {
    input.value = '';
    convert();
    input.focus();
  });

  app.convertNow = convert;
  app.resultText = () => output.text();
  labels();
  if (input.value) convert();
}
