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

// Widths as measured, without letter spacing (which is added per call, so
// styles that differ only in spacing share entries), by font and then by
// text. Cleared whole past 20,000 entries, as the canvas text caches are.
const WIDTH_CACHE_LIMIT = 20000;
const widthCache = new Map();
let widthCount = 0;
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
  let widths = widthCache.get(font);
  let width = widths ? widths.get(text) : undefined;
  if (width === undefined) {
    width = measured(font, text);
    if (widthCount >= WIDTH_CACHE_LIMIT) {
      widthCache.clear();
      widthCount = 0;
      widths = undefined;
    }
    if (!widths) {
      widths = new Map();
      widthCache.set(font, widths);
    }
    widths.set(text, width);
    widthCount++;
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
// what character k adds to the characters just before it (a window that
// begins two characters other than white space back), so that each
// character costs the measures of two short texts, not of the whole text
// before it. What a character adds (its width, its kerning with the
// characters before it, the form a ligature or a joining script gives
// them) depends on those characters alone: white space in the window
// keeps a window from starting with white space, which is measured
// otherwise alone than after a letter. Up to the window's first character
// the text itself is measured. A window holds at most WINDOW_LIMIT
// characters (a long run of white space in preserved text).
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

// A letter-spaced text as it is drawn: each character where the text up
// to it ends, less its own width (so that a kerning with the character
// before moves it as in the whole text), plus the spacing after each
// character before it. Answers the characters, their offsets from the
// text's start, and the span from the leftmost start to the rightmost end
// of a character (a negative spacing can draw characters left of the
// start).
function spacedCharacters(c, text, spacing) {
  const characters = charactersOf(text);
  const ends = characterEnds(c, text, characters);
  const offsets = [];
  let left = 0;
  let right = 0;
  for (let k = 0; k < characters.length; k++) {
    const end = ends[k] + k * spacing;
    const offset = end - naturalWidth(c, characters[k]);
    offsets.push(offset);
    left = Math.min(left, offset);
    right = Math.max(right, end);
  }
  return { characters, offsets, left, right };
}
