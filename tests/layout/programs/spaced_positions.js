// Letter-spaced characters placed from the measures of short windows
// (the text just before each character) against their places from the
// measure of the whole text up to each character, as they were placed
// before: the same offsets and span, with the player's own text widths
// (Pango over the machine's fonts), on hand-picked texts and on texts made
// from fixed seeds; how much text a long spaced line has measured, per
// character, at two lengths; and that a spaced text drawn again, at
// another spacing, measures nothing and lies as before.
(function () {
  const P = globalThis.__layoutProbe;
  P.measureWith(null);
  const FONTS = ['16px sans-serif', 'bold 13px sans-serif', 'italic 20px serif', '14px monospace', '12px "DejaVu Sans"',
    '700 16px system-ui, sans-serif', '18px cursive'];
  const HAND = [
    'Hello World, AVAWAY To Ty Yo LT', 'office affine ffi ffl fluffy waffle', 'Привет, мир! ЁЖ', 'Γειά σου Κόσμε',
    'مرحبا بالعالم', 'שלום עולם', 'नमस्ते दुनिया क्षत्रिय', 'สวัสดีชาวโลก', '你好，世界 日本語テキスト',
    'e\u0301a\u0301o\u0308 cafe\u0301', '\u{1F44D}\u{1F3FD}\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u{1F1E9}\u{1F1EA}\u{1F600} a\u{1F44D}\u{1F3FD}b',
    '1,234.56 \u2014 \u201Cquoted\u201D \u2026', 'Wave 3: Tower Gate', 'i\u0307stanbul \u01C5 \uFB01', '\u0995\u09CD\u09B7 \u09AC\u09BE\u0982\u09B2\u09BE',
    '\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD', '\u0100\u0112\u012A\u014C\u016A \u1E9E \u00C6\u0152', '  two blanks first, then   three',
    '\u00a0no-break\u00a0spaces\u3000and an ideographic one', 'x'.repeat(50), 'fi'.repeat(20), 'Quest 1: Tower Gate Quest 2: Tower',
  ];
  const ALPHABETS = {
    latin: 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ AVTYWLfiflffl.,;:!?-\u2014"\'()0123456789  ',
    cyrillic: 'абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОП ,.!',
    greek: 'αβγδεζηθικλμνξοπρστυφχψωΆΈΉΊΌΎΏ ,.',
    devanagari: 'कखगघङचछजझञटठडढणतथदधनपफबभमयरलवशषसह्ािीुूेैोौंः ',
    thai: 'กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรฤลฦวศษสหฬอฮะัาำิีึืุู่้๊๋ ',
    cjk: '你好世界日本語テキストのひらがなカタカナ한국어，。！ ',
    emoji: ['\u{1F44D}\u{1F3FD}', '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}', '\u{1F1E9}\u{1F1EA}', '\u{1F600}', '\u2764\uFE0F', 'a', ' ', '\u2714', '\u2605'],
    marks: ['e\u0301', 'a\u0308', 'o\u0302\u0323', 'n\u0303', 'x', ' ', 'i\u0307'],
    mixed: 'aб γ क ก 你 \u{1F600} 1 ,.  ',
    arabic: 'مرحبا بالعالم، هذا نص ١٢٣ 45 ',
    hebrew: 'שלום עולם זה טקסט 12 ',
  };
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const clusters = (text) => Array.from(segmenter.segment(text), (piece) => piece.segment);

  let cases = 0;
  const mismatches = [];
  const compare = (font, text) => {
    cases++;
    for (const spacing of [3, -1.5]) {
      const fast = P.spacedCharacters({ _font: font }, text, spacing);
      const slow = P.spacedCharactersByPrefixes({ _font: font }, text, spacing);
      const at = slow.offsets.findIndex((offset, k) => offset !== fast.offsets[k]);
      if (at >= 0 || fast.left !== slow.left || fast.right !== slow.right) {
        mismatches.push({ font, text, spacing, at, fast: fast.offsets[at], slow: slow.offsets[at], left: [fast.left, slow.left],
          right: [fast.right, slow.right] });
      }
    }
  };
  for (const font of FONTS) for (const text of HAND) compare(font, text);
  for (const name of Object.keys(ALPHABETS)) {
    const alphabet = ALPHABETS[name];
    const pool = Array.isArray(alphabet) ? alphabet : clusters(alphabet);
    for (let n = 0; n < 40; n++) {
      const length = 2 + random(40);
      let text = '';
      for (let i = 0; i < length; i++) text += pool[random(pool.length)];
      compare(FONTS[random(FONTS.length)], text);
    }
  }
  check('cases', cases);
  check('mismatches', mismatches);

  // Code units of the texts measured for one long spaced line of random
  // letters, per character, in a font text measured nowhere else.
  const measure = QZN.measure;
  let units = 0;
  QZN.measure = (font, text) => {
    units += text.length;
    return measure(font, text);
  };
  const perCharacter = [1000, 4000].map((length) => {
    let text = '';
    for (let i = 0; i < length; i++) text += 'abcdefghijklmnopqrstuvwxyz '[random(27)];
    units = 0;
    P.spacedCharacters({ _font: '15px spaced-line-' + length }, text, 1);
    return Math.round((units / length) * 10) / 10;
  });
  // The same text again, at another spacing, measures nothing: its
  // measures are kept.
  let again = '';
  for (let i = 0; i < 2000; i++) again += 'abcdefghijklmnopqrstuvwxyz '[random(27)];
  const againFont = { _font: '15px spaced-again' };
  P.spacedCharacters(againFont, again, 1);
  units = 0;
  const second = P.spacedCharacters(againFont, again, 2);
  const measuredAgain = units;
  QZN.measure = measure;
  const slow = P.spacedCharactersByPrefixes(againFont, again, 2);
  check('code units measured per character', perCharacter);
  check('code units measured for a spaced text again', measuredAgain);
  check('offsets of a spaced text again at another spacing', second.offsets.every((offset, k) => offset === slow.offsets[k]) &&
    second.left === slow.left && second.right === slow.right);
  done();
})();
