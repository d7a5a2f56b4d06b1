// ---------------------------------------------------------------------
// Colours the canvas reads. The executor skips a fill, stroke or shadow
// colour that its colour reader refuses, leaving the colour before it in
// force: page painting must never hand it one, or an element would be
// painted in whatever the drawing before it left. These are the rules of
// that reader (trimmed, A-Z lower-cased: "transparent", "#" and 3, 4, 6 or
// 8 hexadecimal digits among other characters, rgb and hsl functions, 41
// names), so that a colour it refuses can be dropped as a browser drops a
// declaration it cannot read.

const CANVAS_COLOR_NAMES = new Set([
  'black', 'white', 'red', 'lime', 'blue', 'green', 'yellow', 'orange', 'purple', 'gray', 'grey', 'silver', 'maroon', 'navy',
  'teal', 'olive', 'cyan', 'aqua', 'magenta', 'fuchsia', 'gold', 'pink', 'brown', 'coral', 'khaki', 'tomato', 'violet',
  'salmon', 'skyblue', 'crimson', 'darkred', 'hotpink', 'darkblue', 'darkgray', 'darkgrey', 'darkgreen', 'lightgray',
  'lightgrey', 'limegreen', 'dodgerblue', 'deepskyblue',
]);
// The white space the reader trims: Unicode's, without U+FEFF.
const COLOR_BLANKS = /^[\t-\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t-\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;
const HEX_DIGIT = /[0-9a-f]/g;
// A number as the reader takes it: a sign, then digits with an optional
// fraction and exponent, or inf, infinity or nan.
const COLOR_NUMBER = /^[+-]?(?:inf|infinity|nan|(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)$/;

function colorNumber(piece) {
  if (!COLOR_NUMBER.test(piece)) return 0;
  const body = piece.replace(/^[+-]/, '');
  const value = body === 'nan' ? NaN : body.startsWith('inf') ? Infinity : Number(body);
  return piece[0] === '-' ? -value : value;
}

// Whether an rgb or hsl function text reads as a colour.
function functionReads(text, open) {
  const name = text.slice(0, open);
  let inner = text.slice(open + 1);
  const close = inner.indexOf(')');
  if (close >= 0) inner = inner.slice(0, close);
  const hsl = name.startsWith('hsl');
  const values = [];
  for (const piece of inner.split(/[ ,/]/)) {
    if (!piece) continue;
    if (piece.endsWith('%')) values.push((colorNumber(piece.slice(0, -1)) / 100) * (hsl ? 1 : 255));
    else values.push(colorNumber(piece.endsWith('deg') ? piece.slice(0, -3) : piece));
  }
  if (values.length >= 4 && Number.isNaN(values[3])) return false;
  if (name.length < 3 || values.length < 3) return false;
  if (name.startsWith('rgb')) return values.slice(0, 3).every((v) => v / 255 >= 0 && v / 255 <= 1);
  return hsl;
}

function colorTextReads(value) {
  const text = String(value).replace(COLOR_BLANKS, '').replace(/[A-Z]/g, (c) => c.toLowerCase());
  if (text === 'transparent') return true;
  if (text.startsWith('#')) {
    const digits = (text.slice(1).match(HEX_DIGIT) || []).length;
    return digits === 3 || digits === 4 || digits === 6 || digits === 8;
  }
  const open = text.indexOf('(');
  if (open >= 0) return functionReads(text, open);
  return CANVAS_COLOR_NAMES.has(text);
}

// A function of a text whose answers are kept by text, cleared whole
// past `limit` texts.
function keptByText(limit, answer) {
  const kept = new Map();
  return (value) => {
    const text = typeof value === 'string' ? value : textOf(value);
    let verdict = kept.get(text);
    if (verdict === undefined) {
      if (kept.size >= limit) kept.clear();
      verdict = answer(text);
      kept.set(text, verdict);
    }
    return verdict;
  };
}

// Whether the canvas reads the colour text.
const canvasReadsColor = keptByText(2000, colorTextReads);

// Whether a text shadow's colour, when the text reads as a shadow, is one
// the canvas reads.
const shadowColorReads = keptByText(2000, (text) => {
  const shadow = textShadowOf(text);
  return !shadow || canvasReadsColor(shadow.color);
});

const CURRENT_COLOR = /^\s*currentcolor\s*$/i;

function isCurrentColor(value) {
  return typeof value === 'string' && value.length >= 12 && CURRENT_COLOR.test(value);
}

// Whether a colour text can be painted: one the canvas reads, or
// `currentColor`, which paints in the element's colour.
function paintableColor(text) {
  return isCurrentColor(text) || canvasReadsColor(text);
}
