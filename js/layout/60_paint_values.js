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

// X px, Y px, BLUR px, an optional SPREAD px (no effect) and a colour.
const BOX_SHADOW = /(-?\d+)px\s+(-?\d+)px\s+(\d+)px\s+(?:-?\d+px\s+)?(rgba?\([^)]*\)|#[0-9a-fA-F]+)/;

function boxShadowOf(value) {
  if (!isSet(value)) return null;
  const m = BOX_SHADOW.exec(String(value));
  if (!m) return null;
  return { x: Number(m[1]), y: Number(m[2]), blur: Number(m[3]), color: m[4] };
}

// The first shadow of a text-shadow list: X px, Y px, an optional blur and
// the rest as the colour.
const TEXT_SHADOW = /^(-?\d*\.?\d+)px\s+(-?\d*\.?\d+)px(?:\s+(\d*\.?\d+)(?:px)?)?\s+(\S.*)$/;

function textShadowOf(value) {
  if (!isSet(value)) return null;
  const first = splitArgs(String(value))[0];
  const m = TEXT_SHADOW.exec(first);
  if (!m) return null;
  return { x: parseFloat(m[1]), y: parseFloat(m[2]), blur: m[3] === undefined ? 0 : parseFloat(m[3]), color: m[4].trim() };
}

const BACKGROUND_WORDS = new Set(['no-repeat', 'repeat', 'center', 'top', 'bottom', 'left', 'right', 'cover', 'contain']);

// The background colour or gradient text of an element, or null.
function backgroundOf(el, buttonDefault) {
  const s = el._st;
  const value = isSet(s.background) ? s.background : s.backgroundColor;
  if (!isSet(value)) return buttonDefault && el.tagName === 'BUTTON' ? '#e9e9ed' : null;
  const text = String(value).trim();
  if (/gradient\(/.test(text)) return text;
  const rest = text
    .replace(/url\((?:[^()]|\([^)]*\))*\)/g, ' ')
    .replace(/\/\s*-?\d*\.?\d+px/g, ' ');
  const parts = splitTop(rest).filter((part) => !BACKGROUND_WORDS.has(part));
  const color = parts[0];
  if (!color || color === 'none' || color === 'transparent') return null;
  return color;
}

// The address in the first url() of a text, quotes removed.
function urlOf(value) {
  if (!isSet(value)) return null;
  const m = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)/.exec(String(value));
  if (!m) return null;
  const url = m[1] !== undefined ? m[1] : m[2] !== undefined ? m[2] : m[3];
  return url ? url : null;
}

// The side of the square that a background image is drawn in.
function backgroundSize(el, box) {
  const s = el._st;
  const slash = /\/\s*(\d*\.?\d+)px/.exec(textOf(s.background));
  if (slash) return parseFloat(slash[1]);
  const size = /(\d*\.?\d+)px/.exec(textOf(s.backgroundSize));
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
