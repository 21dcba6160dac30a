// Reads and writes a remembered setting; a browser that keeps nothing (private mode, storage
// turned off) keeps the default.

export const store = {
  get(key) { try { return localStorage.getItem(key); } catch { return null; } },
  set(key, value) { try { localStorage.setItem(key, value); } catch { /* not kept */ } },
};
