// The page's texts in each of its languages, one table a language with the same keys. A text may
// hold placeholders, `{name}`, filled by `text(key, { name: value })` (./i18n.js). Japanese is the
// page's first language; the code systems keep the window's names in it.

export const LANGUAGES = ['ja', 'en', 'zh'];

export const TEXTS = {
  ja: {
    'start.failed': 'このブラウザーでは動きません: {message}',
    'facts.euc': 'EUC-JP',
    'facts.utf8': 'UTF-8',
    'facts.utf16': 'UTF-16',
    'facts.strokes': '画数',
    'facts.radical': '部首',
    'facts.name': 'Unicode 名',
    'facts.meaning': '意味 (英語)',
    'facts.readings': '読み',
    'table.search.placeholder': '例: 漢 / 20-33 / U+6F22',
    'table.noFanuc': '{char} にはファナックコードがありません',
    'table.cell.noFanuc': '{code} ({rowCell}) ファナックコードなし',
    'footer.unicode': '文字名と漢字の読み・意味・部首・画数は Unicode 文字データベースと Unihan によります (Unicode License v3)。',
  },
  en: {
    'start.failed': 'This page does not run in this browser: {message}',
    'facts.euc': 'EUC-JP',
    'facts.utf8': 'UTF-8',
    'facts.utf16': 'UTF-16',
    'facts.strokes': 'Strokes',
    'facts.radical': 'Radical',
    'facts.name': 'Unicode name',
    'facts.meaning': 'Meaning',
    'facts.readings': 'Readings',
    'table.search.placeholder': 'e.g. 漢 / 20-33 / U+6F22',
    'table.noFanuc': '{char} has no FANUC code',
    'table.cell.noFanuc': '{code} ({rowCell}) no FANUC code',
    'footer.unicode': 'Character names and the readings, meanings, radicals and stroke counts of kanji come from the Unicode Character Database and Unihan (Unicode License v3).',
  },
  zh: {
    'start.failed': '此页面无法在该浏览器中运行：{message}',
    'facts.euc': 'EUC-JP',
    'facts.utf8': 'UTF-8',
    'facts.utf16': 'UTF-16',
    'facts.strokes': '笔画数',
    'facts.radical': '部首',
    'facts.name': 'Unicode 名称',
    'facts.meaning': '英文释义',
    'facts.readings': '日语读音',
    'table.search.placeholder': '例如：漢 / 20-33 / U+6F22',
    'table.noFanuc': '{char} 没有 FANUC 代码',
    'table.cell.noFanuc': '{code}（{rowCell}）没有 FANUC 代码',
    'footer.unicode': '字符名称及汉字的读音、释义、部首和笔画数来自 Unicode 字符数据库和 Unihan（Unicode License v3）。',
  },
};
