// The page's texts in each of its languages, one table a language with the same keys. A text may
// hold placeholders, `{name}`, filled by `text(key, { name: value })` (./i18n.js). Japanese is the
// page's first language; the code systems keep the window's names in it.

export const LANGUAGES = ['ja', 'en', 'zh'];

export const TEXTS = {
  ja: {
    'start.failed': 'このブラウザーでは動きません: {message}',
    'hex.legend': '16進の形',
    'hex.form': '形',
    'hex.swap': '16ビット語の2バイトを入れ替える (PLCのレジスター)',
    'hex.read.auto': '自動 (ダンプか、コードリストか)',
    'hex.read.list': 'コードリスト (ウィンドウと同じ読み方)',
    'hex.read.dump': 'ダンプ (xxd・hexdump・od・Cの配列・\\x と % のエスケープ)',
    'hex.write.list': 'コードリスト',
    'hex.write.hex': '16進の列 (xxd -p)',
    'hex.write.c': 'Cの配列 (0x82, 0xA0)',
    'hex.write.escape': 'エスケープ (\\x82\\xA0)',
    'hex.write.url': 'URL (%82%A0)',
    'hex.read.as-dump': 'ダンプとして読みました',
    'hex.read.as-list': 'コードリストとして読みました',
  },
  en: {
    'start.failed': 'This page does not run in this browser: {message}',
    'hex.legend': 'Hexadecimal form',
    'hex.form': 'Form',
    'hex.swap': 'Swap the two bytes of every 16-bit word (PLC registers)',
    'hex.read.auto': 'Automatic (a dump or code lists)',
    'hex.read.list': 'Code lists (read as the window reads them)',
    'hex.read.dump': 'Dump (xxd, hexdump, od, C arrays, \\x and % escapes)',
    'hex.write.list': 'Code lists',
    'hex.write.hex': 'One run of hex (xxd -p)',
    'hex.write.c': 'C array (0x82, 0xA0)',
    'hex.write.escape': 'Escapes (\\x82\\xA0)',
    'hex.write.url': 'URL (%82%A0)',
    'hex.read.as-dump': 'Read as a dump',
    'hex.read.as-list': 'Read as code lists',
  },
  zh: {
    'start.failed': '此页面无法在该浏览器中运行：{message}',
    'hex.legend': '十六进制格式',
    'hex.form': '格式',
    'hex.swap': '交换每个16位字的两个字节 (PLC寄存器)',
    'hex.read.auto': '自动 (转储或代码列表)',
    'hex.read.list': '代码列表 (与窗口的读法相同)',
    'hex.read.dump': '转储 (xxd、hexdump、od、C数组、\\x 和 % 转义)',
    'hex.write.list': '代码列表',
    'hex.write.hex': '连续的十六进制 (xxd -p)',
    'hex.write.c': 'C数组 (0x82, 0xA0)',
    'hex.write.escape': '转义 (\\x82\\xA0)',
    'hex.write.url': 'URL (%82%A0)',
    'hex.read.as-dump': '已按转储读取',
    'hex.read.as-list': '已按代码列表读取',
  },
};
