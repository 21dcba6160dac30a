// The language choice at the top of the page: each language under its own name, the browser's
// language first (navigator.languages), the choice remembered by the browser.

import { $ } from './dom.js';
import { store } from './store.js';
import { LANGUAGES, LANGUAGE_NAMES, LANGUAGE_TAGS } from './texts.js';
import { pickLanguage, setLanguage } from './i18n.js';

const STORE_LANGUAGE = 'quillamor.language';

// The language to start in: the one remembered, else the browser's.
export function startLanguage() {
  const kept = store.get(STORE_LANGUAGE);
  return LANGUAGES.includes(kept) ? kept : pickLanguage(navigator.languages);
}

// Fills the choice, sets the language to start in and follows the choice.
export function languageChoice() {
  const choice = $('language');
  for (const name of LANGUAGES) {
    const option = document.createElement('option');
    option.value = name;
    option.lang = LANGUAGE_TAGS[name];
    option.textContent = LANGUAGE_NAMES[name];
    choice.append(option);
  }
  const first = startLanguage();
  choice.value = first;
  setLanguage(first);
  choice.addEventListener('change', () => {
    store.set(STORE_LANGUAGE, choice.value);
    setLanguage(choice.value);
  });
}
