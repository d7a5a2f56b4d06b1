// ---------------------------------------------------------------------
// Fonts and text: the canvas font text of a computed style, line heights,
// text transforms, and text widths measured through the 2D context of the
// page paint, cached by font and text.

function fontStr(c) {
  return (c.fontStyle === 'italic' ? 'italic ' : '') + c.fontWeight + ' ' + c.fontSize + 'px ' + c.fontFamily;
}

// Line height in CSS pixels: normal is 1.25 times the font size; a
// number, em or percentage is a multiple or share of the font size.
function lineH(c) {
  const fs = c.fontSize;
  const value = c.lineHeight;
  if (typeof value === 'number') return Number.isFinite(value) ? value * fs : 1.25 * fs;
  const text = textOf(value).trim();
  if (text === '' || text === 'normal') return 1.25 * fs;
  const n = leadingNumber(text);
  if (n === null) return 1.25 * fs;
  if (text.endsWith('px')) return n;
  if (text.endsWith('%')) return (n * fs) / 100;
  return n * fs;
}

function tx(c, text) {
  if (c.textTransform === 'uppercase') return text.toUpperCase();
  if (c.textTransform === 'lowercase') return text.toLowerCase();
  return text;
}

// Answers kept by font and then by text, cleared whole when they would
// count more than `limit` (each answer counts the size it is set with).
function keptByFontAndText(limit) {
  const byFont = new Map();
  let count = 0;
  return {
    get size() {
      return count;
    },
    get(font, text) {
      const texts = byFont.get(font);
      return texts ? texts.get(text) : undefined;
    },
    set(font, text, answer, size) {
      if (count + size > limit) {
        byFont.clear();
        count = 0;
      }
      let texts = byFont.get(font);
      if (!texts) {
        texts = new Map();
        byFont.set(font, texts);
      }
      texts.set(text, answer);
      count += size;
    },
  };
}

// Widths as measured, without letter spacing (which is added per call, so
// styles that differ only in spacing share entries), by font and then by
// text. Cleared whole past 20,000 entries, as the canvas text caches are.
const widthCache = keptByFontAndText(20000);
let measureContext = null;

// The 2D context that measures text for the current page layout.
function measureWith(ctx) {
  measureContext = ctx || null;
}

function measured(font, text) {
  let width;
  if (measureContext) {
    measureContext.font = font;
    const metrics = measureContext.measureText(text);
    width = metrics ? metrics.width : undefined;
  } else {
    width = QZN.measure(font, text);
  }
  return typeof width === 'number' && Number.isFinite(width) ? width : 0;
}

// Letter spacing goes after each character as a reader tells them apart
// (a grapheme cluster): a letter with its combining marks, an emoji with
// its modifiers or the emoji joined to it, a flag's two letters are one
// character each. In a text of these code units alone every code unit is
// a character of its own (CR is left out: CR LF is one).
const ONE_UNIT_CHARACTERS = /^[\0-\f\u000e-\u02ff\u0370-\u0482\u048a-\u052f]*$/;
let graphemeSegmenter = null;

// The characters of a text, in order.
function charactersOf(text) {
  if (ONE_UNIT_CHARACTERS.test(text)) return text.split('');
  if (!graphemeSegmenter) graphemeSegmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  return Array.from(graphemeSegmenter.segment(text), (piece) => piece.segment);
}

function characterCount(text) {
  return ONE_UNIT_CHARACTERS.test(text) ? text.length : charactersOf(text).length;
}

// The width of a text as measured, without letter spacing.
function naturalWidth(c, text) {
  // A computed style does not change once made: its font text is kept.
  const font = c._font || (c._font = fontStr(c));
  let width = widthCache.get(font, text);
  if (width === undefined) {
    width = measured(font, text);
    widthCache.set(font, text, width, 1);
  }
  return width;
}

// The width of a text in CSS pixels, letter spacing included (after every
// character, as browsers add it).
function tw(c, text) {
  const width = naturalWidth(c, text);
  const spacing = letterSpacingOf(c);
  return spacing !== 0 ? width + spacing * characterCount(text) : width;
}

// Where the text up to each of its characters ends, as measured: the
// width of the text up to character k is that up to character k - 1 plus
// what character k adds to the characters just before it (its width, its
// kerning with them, the ligature or joined form it makes with them), so
// that each character costs the measures of two short texts, not of the
// whole text before it. Those characters are a window that begins two
// characters other than white space back: white space at the start of a
// text is measured otherwise than after a letter. Until the window leaves
// the text's start, the text itself is measured. A window holds at most
// WINDOW_LIMIT characters (a long run of white space in preserved text).
const WINDOW_LETTERS = 2;
const WINDOW_LIMIT = 32;
const WHITE_CHARACTER = /^\s+$/;

function characterEnds(c, text, characters) {
  const ends = new Array(characters.length);
  // Where each character starts in the text, in code units.
  const starts = new Array(characters.length + 1);
  starts[0] = 0;
  for (let k = 0; k < characters.length; k++) starts[k + 1] = starts[k] + characters[k].length;
  let from = 0;
  let letters = 0;
  let end = 0;
  for (let k = 0; k < characters.length; k++) {
    if (k > 0 && !WHITE_CHARACTER.test(characters[k - 1]) && ++letters > WINDOW_LETTERS) {
      // The window starts at its second character other than white space.
      while (WHITE_CHARACTER.test(characters[from])) from++;
      do from++; while (WHITE_CHARACTER.test(characters[from]));
      letters--;
    }
    if (k - from > WINDOW_LIMIT) {
      from = k - WINDOW_LIMIT;
      letters = 0;
      for (let i = from; i < k; i++) if (!WHITE_CHARACTER.test(characters[i])) letters++;
    }
    if (from === 0) {
      end = naturalWidth(c, text.slice(0, starts[k + 1]));
    } else {
      end += naturalWidth(c, text.slice(starts[from], starts[k + 1])) - naturalWidth(c, text.slice(starts[from], starts[k]));
    }
    // Widths come from the measure as single-precision numbers.
    ends[k] = Math.fround(end);
  }
  return ends;
}

// Letter-spaced texts as measured, by font and then by text: their
// characters, where the text up to each ends and each one's own width.
// Cleared whole past 100,000 characters; a longer text is not kept.
const SPACED_CACHE_LIMIT = 100000;
const spacedCache = keptByFontAndText(SPACED_CACHE_LIMIT);

function spacedMeasures(c, text) {
  const font = c._font || (c._font = fontStr(c));
  let known = spacedCache.get(font, text);
  if (known !== undefined) return known;
  const characters = charactersOf(text);
  const ends = characterEnds(c, text, characters);
  const widths = new Array(characters.length);
  for (let k = 0; k < characters.length; k++) widths[k] = naturalWidth(c, characters[k]);
  known = { characters, ends, widths };
  if (characters.length <= SPACED_CACHE_LIMIT) spacedCache.set(font, text, known, characters.length);
  return known;
}

// A letter-spaced text as it is drawn: each character where the text up
// to it ends, less its own width (so that a kerning with the character
// before moves it as in the whole text), plus the spacing after each
// character before it. Answers the characters, their offsets from the
// text's start, and the span from the leftmost start to the rightmost end
// of a character (a negative spacing can draw characters left of the
// start).
function spacedCharacters(c, text, spacing) {
  const { characters, ends, widths } = spacedMeasures(c, text);
  const offsets = new Array(characters.length);
  let left = 0;
  let right = 0;
  for (let k = 0; k < characters.length; k++) {
    const end = ends[k] + k * spacing;
    const offset = end - widths[k];
    offsets[k] = offset;
    if (offset < left) left = offset;
    if (end > right) right = end;
  }
  return { characters, offsets, left, right };
}
