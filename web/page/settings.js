// The settings: direction and code system, in `app.state`; 'settings' is emitted on a change.

export function settingsPanel(app) {
  // The choices as the page shows them (a browser may bring back a reloaded page's choices).
  for (const name of ['direction', 'system']) {
    app.state[name] = document.querySelector(`input[name=${name}]:checked`).value;
  }
  for (const radio of document.querySelectorAll('input[name=direction], input[name=system]')) {
    radio.addEventListener('change', () => {
      app.state[radio.name] = radio.value;
      app.emit('settings', app.state);
    });
  }
  app.setDirection = (direction) => {
    document.querySelector(`input[name=direction][value=${direction}]`).checked = true;
    app.state.direction = direction;
    app.emit('settings', app.state);
  };
}
