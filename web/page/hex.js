// The hexadecimal forms: how the code box is read (auto, code lists, a dump) and how codes are
// written (code lists, hex, C, escapes, URL), and whether the bytes of 16-bit words are swapped;
// in `app.state.hex` as the engine's convert takes them. 'settings' is emitted on a change, and
// after a decoding the form it read is shown.

import { $ } from './dom.js';
import { say, applyTexts } from './i18n.js';

const READ_FORMS = ['auto', 'list', 'dump'];
const WRITE_FORMS = ['list', 'hex', 'c', 'escape', 'url'];

export function hexPanel(app) {
  const select = $('hex-form'), swap = $('hex-swap'), read = $('hex-read');
  const state = { form: 'auto', write: 'list', swap: false };
  app.state.hex = state;

  // The choices of the direction in force, the one in force selected.
  function fill() {
    const decode = app.state.direction === 'decode';
    const forms = decode ? READ_FORMS : WRITE_FORMS;
    select.replaceChildren(...forms.map((form) => {
      const option = document.createElement('option');
      option.value = form;
      option.dataset.t = `hex.${decode ? 'read' : 'write'}.${form}`;
      option.selected = form === (decode ? state.form : state.write);
      return option;
    }));
    applyTexts(select.parentElement.parentElement);
    if (!decode) say(read, null);
  }

  select.addEventListener('change', () => {
    if (app.state.direction === 'decode') state.form = select.value;
    else state.write = select.value;
    app.emit('settings', app.state);
  });
  swap.addEventListener('change', () => {
    state.swap = swap.checked;
    app.emit('settings', app.state);
  });
  let direction = app.state.direction;
  app.on('settings', () => {
    if (app.state.direction !== direction) {
      direction = app.state.direction;
      fill();
    }
  });
  app.on('converted', (result) => {
    say(read, app.state.direction === 'decode' ? (result.dump ? 'hex.read.as-dump' : 'hex.read.as-list') : null);
  });
  fill();
}
