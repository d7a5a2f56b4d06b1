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

// The letter spacing of a computed style in CSS pixels; 0 when none.
function letterSpacingOf(c) {
  const spacing = parseFloat(c.letterSpacing);
  return Number.isFinite(spacing) ? spacing : 0;
}

// The width of a text in CSS pixels, letter spacing included (after every
// character, as browsers add it).
function tw(c, text) {
  const width = naturalWidth(c, text);
  const spacing = letterSpacingOf(c);
  return spacing !== 0 ? width + spacing * characterCount(text) : width;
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
  const offsets = [];
  let prefix = '';
  let left = 0;
  let right = 0;
  for (let k = 0; k < characters.length; k++) {
    prefix += characters[k];
    const end = naturalWidth(c, prefix) + k * spacing;
    const offset = end - naturalWidth(c, characters[k]);
    offsets.push(offset);
    left = Math.min(left, offset);
    right = Math.max(right, end);
  }
  return { characters, offsets, left, right };
}
