// ---------------------------------------------------------------------
// Colours the canvas reads. The executor skips a fill, stroke or shadow
// colour that its colour reader refuses, leaving the colour before it in
// force: page painting must never hand it one, or an element would be
// painted in whatever the drawing before it left. These are the rules of
// that reader, which reads colours as CSS does (CSS white space trimmed,
// A-Z lower-cased: "transparent", "#" and 3, 4, 6 or 8 hexadecimal digits,
// rgb, rgba, hsl and hsla in the legacy or the modern form, 41 names), so
// that a colour it refuses can be dropped as a browser drops a declaration
// it cannot read.

const CANVAS_COLOR_NAMES = new Set([
  'black', 'white', 'red', 'lime', 'blue', 'green', 'yellow', 'orange', 'purple', 'gray', 'grey', 'silver', 'maroon', 'navy',
  'teal', 'olive', 'cyan', 'aqua', 'magenta', 'fuchsia', 'gold', 'pink', 'brown', 'coral', 'khaki', 'tomato', 'violet',
  'salmon', 'skyblue', 'crimson', 'darkred', 'hotpink', 'darkblue', 'darkgray', 'darkgrey', 'darkgreen', 'lightgray',
  'lightgrey', 'limegreen', 'dodgerblue', 'deepskyblue',
]);
// CSS white space: space, tab, line feed, carriage return, form feed.
const COLOR_BLANKS = /^[ \t\n\r\f]+|[ \t\n\r\f]+$/g;
const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/;
// One argument of a colour function: a CSS number, then nothing, "%" or a
// unit of letters (its kind); or none.
const COLOR_ARGUMENT = /^[+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:e[+-]?\d+)?(%|[a-z]+)?$/;
const HUE_UNITS = new Set(['deg', 'grad', 'rad', 'turn']);

// The kind of an argument: 'number', '%', a unit, 'none', or undefined
// when it is none of these.
function argumentKind(piece) {
  if (piece === 'none') return 'none';
  const match = COLOR_ARGUMENT.exec(piece);
  return match ? match[1] || 'number' : undefined;
}

// Whether an rgb or hsl function's name and arguments read as a colour:
// the legacy form, three or four arguments between commas (none not
// allowed), or the modern one, three arguments between blanks and an
// optional alpha after a slash.
function functionReads(name, inner) {
  const rgb = name === 'rgb' || name === 'rgba';
  if (!rgb && name !== 'hsl' && name !== 'hsla') return false;
  const tokens = inner.match(/[,/]|[^ \t\n\r\f,/]+/g) || [];
  const legacy = tokens.includes(',');
  const kinds = [];
  if (legacy) {
    if (tokens.length !== 5 && tokens.length !== 7) return false;
    for (let t = 0; t < tokens.length; t++) {
      if ((t % 2 === 1) !== (tokens[t] === ',') || (t % 2 === 0 && tokens[t] === '/')) return false;
      if (t % 2 === 0) kinds.push(argumentKind(tokens[t]));
    }
  } else {
    if (tokens.length !== 3 && tokens.length !== 5) return false;
    for (let t = 0; t < tokens.length; t++) {
      if ((t === 3) !== (tokens[t] === '/') || (t !== 3 && tokens[t] === ',')) return false;
      if (t !== 3) kinds.push(argumentKind(tokens[t]));
    }
  }
  if (kinds.some((kind) => kind === undefined || (legacy && kind === 'none'))) return false;
  const plain = (kind) => kind === 'number' || kind === '%' || kind === 'none';
  if (kinds.length === 4 && !plain(kinds[3])) return false;
  if (rgb) return kinds.slice(0, 3).every((kind) => plain(kind) && (!legacy || kind === kinds[0]));
  const hue = kinds[0] === 'number' || kinds[0] === 'none' || HUE_UNITS.has(kinds[0]);
  return hue && kinds.slice(1, 3).every((kind) => (legacy ? kind === '%' : plain(kind)));
}

function colorTextReads(value) {
  const text = String(value).replace(COLOR_BLANKS, '').replace(/[A-Z]/g, (c) => c.toLowerCase());
  if (text === 'transparent') return true;
  if (text.startsWith('#')) return HEX_COLOR.test(text);
  const open = text.indexOf('(');
  if (open >= 0) {
    // Nothing after the closing parenthesis; an unclosed one is closed by
    // the end of the text, as CSS closes it.
    let inner = text.slice(open + 1);
    const close = inner.indexOf(')');
    if (close >= 0) {
      if (close !== inner.length - 1) return false;
      inner = inner.slice(0, close);
    }
    return !inner.includes('(') && functionReads(text.slice(0, open), inner);
  }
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
