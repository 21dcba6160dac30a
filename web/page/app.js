// The app the panels share: each panel takes it, wires its own controls and adds its entry points.
// `app.state` holds the direction and the code system; a panel that depends on them listens
// with `app.on('settings', ...)`.

export function createApp(engine, moduleBytes) {
  const listeners = {};
  return {
    engine,
    moduleBytes,
    state: { direction: 'decode', system: 'sjis' },
    on(name, f) { (listeners[name] = listeners[name] || []).push(f); },
    emit(name, value) { for (const f of listeners[name] || []) f(value); },
  };
}
