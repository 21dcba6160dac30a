// The page's texts in each of its languages, one table a language with the same keys. A text may
// hold placeholders, `{name}`, filled by `text(key, { name: value })` (./i18n.js). Japanese is the
// page's first language; the code systems keep the window's names in it.

export const LANGUAGES = ['ja', 'en', 'zh'];

export const TEXTS = {
  ja: {
    'start.failed': 'このブラウザーでは動きません: {message}',
  },
  en: {
    'start.failed': 'This page does not run in this browser: {message}',
  },
  zh: {
    'start.failed': '此页面无法在该浏览器中运行：{message}',
  },
};
