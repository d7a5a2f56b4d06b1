// ---------------------------------------------------------------------
// Paint values: the CSS texts that page painting reads, turned into what
// the 2D context takes (opacity, corner radius, shadows, background
// colours and images, linear gradients, stacking order).

// A number from 0 to 1; unset, empty or unreadable ("50%") gives 1.
function opacityOf(value) {
  if (value === undefined || value === null || value === '') return 1;
  const n = Number(value);
  if (!Number.isFinite(n)) return 1;
  return Math.min(1, Math.max(0, n));
}

// One radius for all corners, at most half the width and half the height.
function radiusOf(value, w, h) {
  if (!isSet(value)) return 0;
  const text = String(value).trim();
  let r;
  if (text.endsWith('%')) r = (parseFloat(text) / 100) * Math.min(w, h);
  else r = px(splitTop(text)[0], w, null);
  if (!(r > 0)) return 0;
  return Math.min(r, w / 2, h / 2);
}

// X px, Y px, BLUR px, an optional SPREAD px (no effect) and a colour. A
// match never starts inside a run of digits, as with PX_LENGTH.
const BOX_SHADOW = /(-?(?<!\d)\d+)px\s+(-?\d+)px\s+(\d+)px\s+(?:-?\d+px\s+)?(rgba?\([^)]*\)|#[0-9a-fA-F]+)/;

function boxShadowOf(value) {
  if (!isSet(value)) return null;
  const m = BOX_SHADOW.exec(String(value));
  if (!m || !canvasReadsColor(m[4])) return null;
  return { x: Number(m[1]), y: Number(m[2]), blur: Number(m[3]), color: m[4] };
}

// The first shadow of a text-shadow list: X px, Y px, an optional blur and
// the rest as the colour.
const TEXT_SHADOW = /^(-?(?:\d+(?:\.\d+)?|\.\d+))px\s+(-?(?:\d+(?:\.\d+)?|\.\d+))px(?:\s+(\d+(?:\.\d+)?|\.\d+)(?:px)?)?\s+(\S.*)$/;

function textShadowOf(value) {
  if (!isSet(value)) return null;
  const first = splitArgs(String(value))[0];
  const m = TEXT_SHADOW.exec(first);
  if (!m) return null;
  return { x: parseFloat(m[1]), y: parseFloat(m[2]), blur: m[3] === undefined ? 0 : parseFloat(m[3]), color: m[4].trim() };
}

const BACKGROUND_WORDS = new Set(['no-repeat', 'repeat', 'center', 'top', 'bottom', 'left', 'right', 'cover', 'contain']);

// The background colour or gradient text of an element, or null. A
// colour that the canvas cannot read drops its declaration, as a browser
// does: `backgroundColor` is read after an unreadable `background`, and
// a button with neither has its default face.
function backgroundOf(el, buttonDefault) {
  const s = el._st;
  for (const value of [s.background, s.backgroundColor]) {
    if (!isSet(value)) continue;
    const color = backgroundColorIn(String(value).trim());
    if (color === null) return null;
    if (isCurrentColor(color)) return el._c.color;
    if (color !== undefined) return color;
  }
  return buttonDefault && el.tagName === 'BUTTON' ? '#e9e9ed' : null;
}

// The colour of a background text: a text with a gradient whole, its
// colour part, null for none, undefined when that part cannot be read.
function backgroundColorIn(text) {
  if (/gradient\(/.test(text)) return text;
  const rest = withoutUrls(text)
    .replace(/\/\s*-?(?:\d+(?:\.\d+)?|\.\d+)px/g, ' ');
  const parts = splitTop(rest).filter((part) => !BACKGROUND_WORDS.has(part));
  const color = parts[0];
  if (!color || color === 'none' || color === 'transparent') return null;
  return paintableColor(color) ? color : undefined;
}

// The url functions of a text, found in one pass. A url function runs
// from "url(" to the ")" that closes it; a "(" inside runs to the next
// ")". A "url(" that is never closed that way is no url function, and the
// search goes on after its "url". Where a scan from each top-level
// position ends (`ends`: the closing index, -1 for none, -2 not yet known)
// is kept, so that a text full of unclosed "url(" is not scanned again
// from each one.
class UrlScanner {
  constructor(text) {
    this.text = text;
    this.ends = new Int32Array(text.length).fill(-2);
    this.closes = null;
  }

  // The index of the ")" that closes the url function whose "(" is at
  // `open`, or -1.
  closeOf(open) {
    const text = this.text;
    const path = [];
    let end = -1;
    for (let i = open + 1; i < text.length;) {
      const known = this.ends[i];
      if (known !== -2) {
        end = known;
        break;
      }
      path.push(i);
      if (text[i] === ')') {
        end = i;
        break;
      }
      if (text[i] !== '(') {
        i++;
        continue;
      }
      const inner = this.nextClose(i + 1);
      if (inner < 0) break;
      i = inner + 1;
    }
    for (const at of path) this.ends[at] = end;
    return end;
  }

  // The first ")" at or after `from`, or -1; the table of them is made in
  // one backward pass on first use.
  nextClose(from) {
    if (!this.closes) {
      const text = this.text;
      this.closes = new Int32Array(text.length + 1);
      let next = -1;
      for (let i = text.length; i >= 0; i--) {
        if (text[i] === ')') next = i;
        this.closes[i] = next;
      }
    }
    return this.closes[from];
  }
}

// The text with every url function replaced by a blank.
function withoutUrls(text) {
  let at = text.indexOf('url(');
  if (at < 0) return text;
  const scanner = new UrlScanner(text);
  let out = '';
  let from = 0;
  while (at >= 0) {
    const close = scanner.closeOf(at + 3);
    if (close < 0) {
      at = text.indexOf('url(', at + 1);
      continue;
    }
    out += text.slice(from, at) + ' ';
    from = close + 1;
    at = text.indexOf('url(', from);
  }
  return out + text.slice(from);
}

const BLANKS = /\s*/y;
const BLANKS_THEN_CLOSE = /\s*\)/y;

// The address in the first url() of a text, quotes removed: a quoted
// address when its closing quote is followed by ")", else everything up
// to the first ")", trimmed. Without a ")" after the first "url(" there is
// none after a later one either.
function urlOf(value) {
  if (!isSet(value)) return null;
  const text = String(value);
  const open = text.indexOf('url(');
  if (open < 0) return null;
  const close = text.indexOf(')', open + 4);
  if (close < 0) return null;
  BLANKS.lastIndex = open + 4;
  BLANKS.exec(text);
  const start = BLANKS.lastIndex;
  const quote = text[start];
  if (quote === '"' || quote === "'") {
    const end = text.indexOf(quote, start + 1);
    BLANKS_THEN_CLOSE.lastIndex = end + 1;
    if (end >= 0 && BLANKS_THEN_CLOSE.test(text)) return text.slice(start + 1, end) || null;
  }
  return text.slice(start, close).trimEnd() || null;
}

// The side of the square that a background image is drawn in.
function backgroundSize(el, box) {
  const s = el._st;
  const slash = /\/\s*(\d+(?:\.\d+)?|\.\d+)px/.exec(textOf(s.background));
  if (slash) return parseFloat(slash[1]);
  // Never starting inside a run of digits, as with PX_LENGTH.
  const size = /(?<!\d)(\d+(?:\.\d+)?|\.\d+)px/.exec(textOf(s.backgroundSize));
  if (size) return parseFloat(size[1]);
  if (/\b(cover|contain)\b/.test(textOf(s.background) + ' ' + textOf(s.backgroundSize))) return Math.max(box.w, box.h);
  return Math.min(box.w, box.h);
}

const GRADIENT_SIDES = {
  'to top': 0, 'to right': 90, 'to bottom': 180, 'to left': 270,
  'to bottom right': 135, 'to top right': 45, 'to bottom left': 225, 'to top left': 315,
};

// A canvas gradient for a linear-gradient() text over a box.
function linearGradient(ctx, text, box) {
  const open = text.indexOf('(', text.indexOf('linear-gradient'));
  const close = text.lastIndexOf(')');
  const parts = splitArgs(text.slice(open + 1, close > open ? close : text.length));
  let angle = 180;
  const first = parts[0] || '';
  if (/deg$/.test(first)) {
    angle = parseFloat(first);
    if (!Number.isFinite(angle)) angle = 180;
    parts.shift();
  } else if (first.startsWith('to ')) {
    const named = GRADIENT_SIDES[first.replace(/\s+/g, ' ')];
    angle = named === undefined ? 180 : named;
    parts.shift();
  }
  const a = ((angle - 90) * Math.PI) / 180;
  const cx = box.x + box.w / 2;
  const cy = box.y + box.h / 2;
  const L = Math.abs(box.w * Math.cos(a)) / 2 + Math.abs(box.h * Math.sin(a)) / 2;
  const dx = L * Math.cos(a);
  const dy = L * Math.sin(a);
  const gradient = ctx.createLinearGradient(cx - dx, cy - dy, cx + dx, cy + dy);
  parts.forEach((part, index) => {
    const words = splitTop(part);
    let offset = parts.length > 1 ? index / (parts.length - 1) : 0;
    let color = part;
    const last = words[words.length - 1];
    if (words.length > 1 && /%$/.test(last) && Number.isFinite(parseFloat(last))) {
      offset = parseFloat(last) / 100;
      color = words.slice(0, -1).join(' ');
    }
    gradient.addColorStop(Math.min(1, Math.max(0, offset)), color);
  });
  return gradient;
}

// A fill for a background text: a linear gradient, "#888" for any other
// gradient, else the colour.
function backgroundFill(ctx, text, box) {
  if (/linear-gradient\(/.test(text)) return linearGradient(ctx, text, box);
  if (/gradient\(/.test(text)) return '#888';
  return text;
}

function zIndexOf(el) {
  const n = Number(el._st.zIndex);
  return Number.isFinite(n) ? n : 0;
}

// A stable sort by numeric zIndex.
function byZIndex(nodes) {
  if (nodes.length < 2) return nodes;
  let plain = true;
  const keyed = nodes.map((node, index) => {
    const z = zIndexOf(node);
    if (z !== 0) plain = false;
    return { node, z, index };
  });
  if (plain) return nodes;
  keyed.sort((a, b) => a.z - b.z || a.index - b.index);
  return keyed.map((entry) => entry.node);
}
