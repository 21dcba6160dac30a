// The page's texts in each of its languages, one table a language with the same keys. A text may
// hold placeholders, `{name}`, filled by `text(key, { name: value })` (./i18n.js). Japanese is the
// page's first language; the code systems keep the window's names in it.

export const LANGUAGES = ['ja', 'en', 'zh'];

export const TEXTS = {
  ja: {
    'start.failed': 'このブラウザーでは動きません: {message}',
    'forms.title': 'コードのない文字:',
    'forms.replaceAll': 'すべて日本の字体に置き換え',
    'forms.replace': '{from} を {to} ({code}) に置き換えます',
    'forms.none': '{from} にはコードのある字体がありません',
    'facts.form': '日本の字体 {char} {unicode}: {codes}',
  },
  en: {
    'start.failed': 'This page does not run in this browser: {message}',
    'forms.title': 'Characters without a code:',
    'forms.replaceAll': 'Replace all with their Japanese forms',
    'forms.replace': 'Replace {from} with {to} ({code})',
    'forms.none': '{from} has no form with a code',
    'facts.form': 'Japanese form {char} {unicode}: {codes}',
  },
  zh: {
    'start.failed': '此页面无法在该浏览器中运行：{message}',
    'forms.title': '没有代码的字符：',
    'forms.replaceAll': '全部替换为日文字形',
    'forms.replace': '将 {from} 替换为 {to}（{code}）',
    'forms.none': '{from} 没有带代码的字形',
    'facts.form': '日文字形 {char} {unicode}：{codes}',
  },
};
