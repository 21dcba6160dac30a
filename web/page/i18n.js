// The page's language: which of LANGUAGES it speaks, its texts, and the elements whose texts
// follow it. An element names its text by key: `data-t` (its text content), `data-t-placeholder`,
// `data-t-title` and `data-t-label` (its aria-label).

import { LANGUAGES, TEXTS } from './texts.js';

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

// The text of `key` in the language in force, its `{name}` placeholders filled from `args`.
// A key that the table lacks is returned as it is, so that a missing text shows and is found.
export function text(key, args = {}) {
  const template = TEXTS[language.current][key];
  if (template === undefined) return key;
  return template.replace(/\{(\w+)\}/g, (whole, name) => (name in args ? String(args[name]) : whole));
}

// Sets the texts of `root` and every element under it that names a key.
export function applyTexts(root = document) {
  for (const element of root.querySelectorAll('[data-t]')) element.textContent = text(element.dataset.t);
  for (const element of root.querySelectorAll('[data-t-placeholder]')) element.placeholder = text(element.dataset.tPlaceholder);
  for (const element of root.querySelectorAll('[data-t-title]')) element.title = text(element.dataset.tTitle);
  for (const element of root.querySelectorAll('[data-t-label]')) element.setAttribute('aria-label', text(element.dataset.tLabel));
}
