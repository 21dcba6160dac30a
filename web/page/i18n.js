// The page's language: which of LANGUAGES it speaks, its texts, and the elements whose texts
// follow it. An element names its text by key: `data-t` (its text content), `data-t-placeholder`,
// `data-t-title` and `data-t-label` (its aria-label); a text set by script through `say` follows
// it too. What a panel makes of several texts it makes anew on `onLanguage`.

import { LANGUAGES, LANGUAGE_TAGS, TEXTS } from './texts.js';

// The language now in force; a module reads `language.current`, never a copy of it.
export const language = { current: 'ja' };

// The first of `preferred` (as navigator.languages lists them, 'en-GB', 'zh-Hans-CN') that is one
// of LANGUAGES, by its primary subtag; Simplified Chinese only for zh (zh, zh-CN, zh-SG,
// zh-Hans...; not zh-TW, zh-HK or zh-Hant). Japanese where none matches.
export function pickLanguage(preferred) {
  for (const tag of preferred || []) {
    const parts = String(tag).toLowerCase().split('-');
    if (parts[0] === 'zh') {
      if (parts.includes('hant') || parts.includes('tw') || parts.includes('hk') || parts.includes('mo')) continue;
      return 'zh';
    }
    if (LANGUAGES.includes(parts[0])) return parts[0];
  }
  return 'ja';
}

// The text of `key` in the language in force, its `{name}` placeholders filled from `args` (a
// function there gives its value at each call: a text in the language then in force). A key
// that the table lacks is returned as it is, so that a missing text shows and is found.
export function text(key, args = {}) {
  const template = TEXTS[language.current][key];
  if (template === undefined) return key;
  const value = (v) => String(typeof v === 'function' ? v() : v);
  return template.replace(/\{(\w+)\}/g, (whole, name) => (name in args ? value(args[name]) : whole));
}

// A number with the digit grouping of the language in force: 23,456.
export function grouped(n) {
  return n.toLocaleString(LANGUAGE_TAGS[language.current]);
}

// The key and arguments of each text set by `say`, for the next language.
const said = new WeakMap();

// Sets the text content of `element` to the text of `key` with `args`, and keeps it in the
// language in force when that changes. An element set otherwise afterwards should be `say`d
// again or cleared with `say(element, null)`.
export function say(element, key, args = {}) {
  if (key === null) {
    said.delete(element);
    element.textContent = '';
    return;
  }
  said.set(element, { key, args });
  element.textContent = text(key, args);
}

// Sets the texts of `root` and every element under it that names a key.
export function applyTexts(root = document) {
  for (const element of root.querySelectorAll('[data-t]')) element.textContent = text(element.dataset.t);
  for (const element of root.querySelectorAll('[data-t-placeholder]')) element.placeholder = text(element.dataset.tPlaceholder);
  for (const element of root.querySelectorAll('[data-t-title]')) element.title = text(element.dataset.tTitle);
  for (const element of root.querySelectorAll('[data-t-label]')) element.setAttribute('aria-label', text(element.dataset.tLabel));
  for (const element of root.querySelectorAll('*')) {
    const set = said.get(element);
    if (set) element.textContent = text(set.key, set.args);
  }
}

const listeners = [];

// Calls `f(language)` after every change of the language, once the elements' texts are set.
export function onLanguage(f) {
  listeners.push(f);
}

// Makes `name` (one of LANGUAGES) the language in force: the document's `lang` and title, every
// element's text, then the listeners.
export function setLanguage(name) {
  language.current = LANGUAGES.includes(name) ? name : 'ja';
  const html = document.documentElement;
  html.lang = LANGUAGE_TAGS[language.current];
  applyTexts(document);
  const version = document.querySelector('h1 .version');
  document.title = text('page.title', { version: version ? version.textContent : '' });
  for (const f of listeners) f(language.current);
}

// The part of an engine's record in the language in force: its Japanese `message` stays as the
// window words it, and beside it, in another language, its translation when the record carries
// one (`translations: { en, zh }`). Returns the nodes to show.
export function messageNodes(record) {
  const original = document.createElement('span');
  original.lang = 'ja';
  original.textContent = record.message;
  const translated = language.current !== 'ja' && record.translations ? record.translations[language.current] : undefined;
  if (!translated) return [original];
  const translation = document.createElement('span');
  translation.className = 'translation';
  translation.lang = LANGUAGE_TAGS[language.current];
  translation.textContent = translated;
  return [original, ' (', translation, ')'];
}
