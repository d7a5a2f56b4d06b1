// ---------------------------------------------------------------------
// Box sides: margin and padding shorthands with their longhands, and
// borders (width and colour per side; every border paints solid).

const SIDE_NAMES = ['Top', 'Right', 'Bottom', 'Left'];
const BORDER_STYLE = /\b(?:solid|dashed|dotted|double|groove|ridge|inset|outset)\b/;
// A px length; a match never starts inside a run of digits (a later start
// in the run could only match where the run's start does), which keeps a
// long number without px from being tried once per digit.
const PX_LENGTH = /(?<!\d)(?:\d+(?:\.\d*)?|\.\d+)px/;

function isSet(value) {
  return value !== undefined && value !== null && value !== '';
}

function sideLength(part, ref, fs) {
  return String(part).trim() === 'auto' ? 'auto' : px(part, ref, fs) || 0;
}

// Four sides (top, right, bottom, left) of a shorthand such as
// "1px 2px 3px": numbers, or "auto".
function box4(text, ref, fs) {
  const parts = splitTop(text).slice(0, 4).map((part) => sideLength(part, ref, fs));
  switch (parts.length) {
    case 0: return [0, 0, 0, 0];
    case 1: return [parts[0], parts[0], parts[0], parts[0]];
    case 2: return [parts[0], parts[1], parts[0], parts[1]];
    case 3: return [parts[0], parts[1], parts[2], parts[1]];
    default: return parts;
  }
}

// One side of `margin` or `padding`: the longhand (marginTop ...) when
// set, else the shorthand's part.
function side(st, base, index, ref, fs) {
  const own = st[base + SIDE_NAMES[index]];
  if (isSet(own)) return sideLength(own, ref, fs);
  return box4(st[base], ref, fs)[index];
}

const NO_SIDES = [0, 0, 0, 0];

// All four sides of `margin` or `padding`, as `side` gives each.
function sides4(st, base, ref, fs) {
  const names = base === 'margin' ? MARGIN_SIDES : PADDING_SIDES;
  const shorthand = st[base];
  let whole = null;
  const out = [0, 0, 0, 0];
  for (let i = 0; i < 4; i++) {
    const own = st[names[i]];
    if (isSet(own)) {
      out[i] = sideLength(own, ref, fs);
    } else {
      if (!whole) whole = isSet(shorthand) ? box4(shorthand, ref, fs) : NO_SIDES;
      out[i] = whole[i];
    }
  }
  return out;
}

const MARGIN_SIDES = SIDE_NAMES.map((name) => 'margin' + name);
const PADDING_SIDES = SIDE_NAMES.map((name) => 'padding' + name);

// The border of one side: { w: width in CSS pixels, c: colour text or
// null }. The side's longhand (borderTop ...) wins over `border`;
// `borderWidth` and `borderColor` apply to every side. A declaration
// whose colour the canvas cannot read is dropped, as a browser drops it:
// a longhand gives way to `border`, `border` to no border, and
// `borderColor` to the colour in the shorthand.
function borderOf(st, index) {
  const own = st['border' + SIDE_NAMES[index]];
  return (isSet(own) && borderFrom(st, own)) || borderFrom(st, st.border) || NO_BORDER;
}

const NO_BORDER = Object.freeze({ w: 0, c: null });
const BORDER_WIDTH_WORD = /\b(?:thin|medium|thick)\b/;

// A border from a shorthand's text, or null when its colour cannot be read.
function borderFrom(st, value) {
  const text = textOf(value).trim();
  if (!text || text === 'none' || text === '0') return NO_BORDER;
  let w = isSet(st.borderWidth) ? px(st.borderWidth, null, null) : null;
  if (w === null) {
    const length = PX_LENGTH.exec(text);
    w = length ? parseFloat(length[0]) : 1;
  }
  const given = isSet(st.borderColor) ? String(st.borderColor) : '';
  if (given && paintableColor(given)) return { w, c: given };
  const c = borderColorIn(text);
  return paintableColor(c) ? { w, c } : null;
}

// The colour of a border shorthand's text: what is left without its
// first px length, style and width keyword; `currentColor` when nothing.
function borderColorIn(text) {
  return text.replace(PX_LENGTH, '').replace(BORDER_STYLE, '').replace(BORDER_WIDTH_WORD, '').trim() || 'currentColor';
}
