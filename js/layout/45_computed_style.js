// ---------------------------------------------------------------------
// Computed styles: before each layout every node below the body gets
// `_c`, its inherited text properties resolved and a display type, and
// `_has3d` when it holds the 3D canvas.

const INHERIT = [
  'color', 'fontSize', 'fontWeight', 'fontFamily', 'fontStyle', 'lineHeight', 'textAlign', 'letterSpacing',
  'textTransform', 'whiteSpace', 'visibility', 'cursor', 'textShadow', 'pointerEvents', 'wordBreak',
  'fontVariantNumeric',
];
// Taken from the node's own declarations; fontSize has its own rule.
const OWN = INHERIT.filter((name) => name !== 'fontSize');
const ROOT_STYLE = {
  color: '#000', fontSize: 16, fontWeight: '400', fontFamily: 'system-ui, sans-serif', lineHeight: null,
  textAlign: 'left', letterSpacing: 0, textTransform: 'none', whiteSpace: 'normal', pointerEvents: 'auto',
};

const INLINE = new Set(['SPAN', 'B', 'STRONG', 'I', 'EM', 'A', 'LABEL', 'SMALL', 'CODE', 'KBD', 'SUB', 'SUP', 'U', 'S', 'MARK', 'ABBR']);
const ATOMIC = new Set(['IMG', 'SVG', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'CANVAS', 'PROGRESS']);
// Size (0: kept) and weight.
const TAGFONT = {
  H1: [32, '700'], H2: [24, '700'], H3: [19, '700'], H4: [16, '700'],
  B: [0, '700'], STRONG: [0, '700'], TH: [0, '700'],
};

// italic | normal, weight, normal | small-caps, size in px, "/" line
// height, family.
const FONT_SHORTHAND = /^(?:(italic|normal)\s+)?(?:(normal|bold|bolder|lighter|\d{3})\s+)?(?:(?:normal|small-caps)\s+)?(\d+(?:\.\d+)?|\.\d+)px(?:\s*\/\s*(\S+))?\s+(\S.*)$/;

function applyFont(c, font) {
  const m = FONT_SHORTHAND.exec(String(font).trim());
  if (!m) return;
  if (m[1]) c.fontStyle = m[1];
  if (m[2]) c.fontWeight = m[2];
  c.fontSize = parseFloat(m[3]);
  if (m[4]) c.lineHeight = m[4];
  c.fontFamily = m[5];
}

// em and % refer to the parent's size, rem to 16; a value that reads as
// no length (a keyword such as large) or a negative one keeps the size.
function fontSizeOf(value, parentSize, current) {
  const size = px(value, parentSize, parentSize);
  return size === null || size < 0 ? current : size;
}

// Whether a visibility value hides what it applies to: `collapse` hides
// as `hidden` does outside tables.
function hidesByVisibility(visibility) {
  return visibility === 'hidden' || visibility === 'collapse';
}

function displayOf(node, st) {
  if (st && isSet(st.display)) return String(st.display).trim();
  if (node._hidden) return 'none';
  if (node.tagName === '#TEXT' || INLINE.has(node.tagName)) return 'inline';
  if (ATOMIC.has(node.tagName)) return 'inline-block';
  return 'block';
}

// The element's declarations for one layout pass, inline ones over the
// matched rules', as a plain record (`_st`): layout and painting read many
// of them, and a record reads faster than the style object.
const NO_DECLARATIONS = Object.freeze({});

function declarationsOf(node) {
  if (node.tagName === '#TEXT') return NO_DECLARATIONS;
  const record = node._rs ? Object.assign({}, node._rs) : {};
  const inline = node.style === node._sp ? node._sr : node.style;
  for (const key of Object.keys(inline)) {
    const value = inline[key];
    if (typeof value !== 'string' && typeof value !== 'number' && !readsAsText(value)) continue;
    // A value a browser drops leaves the rules' value of the property.
    if (record[key] !== undefined && declarationDropped(key, value)) continue;
    record[key] = value;
  }
  return record;
}

// Whether a declaration is one that a browser drops as it reads it, so
// that the value below it (of an earlier rule, or inherited) stays: a
// colour that cannot be painted (not read by the canvas, nor
// currentColor), in a property whose painting drops it (page painting
// never hands the canvas a colour it refuses). The keywords of every
// property are never dropped, nor is a var(), which a browser reads and
// finds no value for as it computes the style.
// Each property's answers are kept by text.
const DROPPED_WHEN = new Map();
const droppedWhen = (name, dropped) => DROPPED_WHEN.set(name, keptByText(500, dropped));
droppedWhen('color', (text) => !paintableColor(text));
droppedWhen('background', (text) => backgroundColorIn(text.trim()) === undefined);
droppedWhen('backgroundColor', (text) => backgroundColorIn(text.trim()) === undefined);
droppedWhen('borderColor', (text) => !paintableColor(text));
droppedWhen('boxShadow', (text) => {
  const m = BOX_SHADOW.exec(text);
  return m !== null && !canvasReadsColor(m[4]);
});
droppedWhen('textShadow', (text) => !shadowColorReads(text));
droppedWhen('fill', (text) => !svgPaintReads(text));
droppedWhen('stroke', (text) => !svgPaintReads(text));
for (const name of ['border', 'borderTop', 'borderRight', 'borderBottom', 'borderLeft']) {
  droppedWhen(name, (text) => {
    const t = text.trim();
    return t !== '' && t !== 'none' && t !== '0' && !paintableColor(borderColorIn(t));
  });
}

function declarationDropped(name, value) {
  const dropped = DROPPED_WHEN.get(name);
  if (dropped === undefined || !isSet(value) || cssWideKeyword(value)) return false;
  const text = textOf(value);
  return text.indexOf('var(') < 0 && dropped(text);
}

// Inline values are stored as a game assigned them; one that cannot become
// a text (a symbol, an object whose conversion throws) counts as unset, so
// that it cannot stop the layout of the page.
function readsAsText(value) {
  if (typeof value === 'symbol') return false;
  if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return true;
  try {
    String(value);
    return true;
  } catch (e) {
    return false;
  }
}

// The value an inherited property takes from the element's own
// declaration, or undefined when it keeps the inherited one. A colour, or
// a text shadow's colour, that the canvas cannot read is dropped, as a
// browser drops a declaration it cannot read (`currentColor` as a colour
// is the inherited value too). A letter spacing is a length (em of the
// element's own font size), kept in px for what inherits it; one with a
// percentage (of the font size) is kept as written, so that each element
// that inherits it takes it of its own font size. One that is no length
// is dropped.
function ownValue(name, value, c) {
  if (name === 'color') return canvasReadsColor(value) ? value : undefined;
  if (name === 'textShadow') return shadowColorReads(value) ? value : undefined;
  if (name === 'letterSpacing') return letterSpacingValue(value, c.fontSize);
  return value;
}

function letterSpacingValue(value, fontSize) {
  const text = textOf(value).trim();
  if (text === 'normal') return text;
  const percent = text.indexOf('%') >= 0;
  const n = px(text, percent ? fontSize : null, fontSize);
  if (n === null) return undefined;
  return percent ? text : n + 'px';
}

// The letter spacing of a computed style in CSS pixels (0 for normal, and
// for none), worked out once per style.
function letterSpacingOf(c) {
  if (c._ls === undefined) {
    const value = c.letterSpacing;
    const n = typeof value === 'number' ? value : px(value, c.fontSize, c.fontSize);
    c._ls = n === null || !Number.isFinite(n) ? 0 : n;
  }
  return c._ls;
}

// The keywords every property takes (case does not matter): `initial`
// gives the property's initial value; `inherit` and `unset` (for these
// inherited properties) the parent's; `revert` and `revert-layer` the
// value before the page's own declarations (the tag's default, else the
// parent's).
const CSS_WIDE_KEYWORD = /^\s*(?:initial|inherit|unset|revert|revert-layer)\s*$/i;
const INITIAL_STYLE = {
  color: '#000', fontSize: 16, fontWeight: '400', fontFamily: '"Times New Roman"', fontStyle: 'normal',
  lineHeight: 'normal', textAlign: 'start', letterSpacing: 'normal', textTransform: 'none', whiteSpace: 'normal',
  visibility: 'visible', cursor: 'auto', textShadow: 'none', pointerEvents: 'auto', wordBreak: 'normal',
  fontVariantNumeric: 'normal',
};

function cssWideKeyword(value) {
  if (typeof value !== 'string' || value.length < 5) return null;
  // Most values are let through on their first character.
  const first = value.charCodeAt(0) | 32;
  if (first !== 105 && first !== 117 && first !== 114 && value.charCodeAt(0) > 32) return null;
  return CSS_WIDE_KEYWORD.test(value) ? value.trim().toLowerCase() : null;
}

// Sets the property of a keyword (from cssWideKeyword) on a computed style
// from the parent's (none for the body).
function applyKeyword(c, name, keyword, parent) {
  if (keyword === 'initial') c[name] = INITIAL_STYLE[name];
  else if ((keyword === 'inherit' || keyword === 'unset') && parent) c[name] = parent[name];
}

// A computed style from its parent's inherited properties (none for the
// body), with the display and what is worked out once per style (its font
// text, letter spacing in px, text shadow) unset: every computed style has
// the same properties in the same order, which the engine reads fastest.
function ComputedStyle(parent) {
  for (const name of INHERIT) this[name] = parent ? parent[name] : undefined;
  this.display = undefined;
  this._font = undefined;
  this._ls = undefined;
  this._ts = undefined;
}

// One node's computed style from its parent's (none for the body).
function comp(node, parent) {
  const c = new ComputedStyle(parent);
  if (!parent) Object.assign(c, ROOT_STYLE);
  const tag = node.tagName;
  const tagFont = TAGFONT[tag];
  if (tagFont) {
    if (tagFont[0]) c.fontSize = tagFont[0];
    c.fontWeight = tagFont[1];
  }
  if (tag === 'BUTTON') {
    c.textAlign = 'center';
    c.fontSize = 13.33;
  }
  // Text nodes have no declarations of their own.
  const st = declarationsOf(node);
  node._st = st;
  if (st !== NO_DECLARATIONS) {
    if (isSet(st.font)) applyFont(c, st.font);
    if (isSet(st.fontSize)) {
      const keyword = cssWideKeyword(st.fontSize);
      if (keyword) applyKeyword(c, 'fontSize', keyword, parent);
      else c.fontSize = fontSizeOf(st.fontSize, parent ? parent.fontSize : 16, c.fontSize);
    }
    for (const name of OWN) {
      const value = st[name];
      if (!isSet(value)) continue;
      const keyword = cssWideKeyword(value);
      if (keyword) {
        applyKeyword(c, name, keyword, parent);
        continue;
      }
      const own = ownValue(name, value, c);
      if (own !== undefined) c[name] = own;
    }
  }
  if (c.fontWeight === 'bold') c.fontWeight = '700';
  else if (c.fontWeight === 'normal') c.fontWeight = '400';
  else if (typeof c.fontWeight === 'number') c.fontWeight = String(c.fontWeight);
  c.display = displayOf(node, st);
  return c;
}

const FLEX_OR_GRID = /flex|grid/;

// Elements nest at most MAX_DEPTH levels below the body for layout and
// painting, as parsed markup nests them. A deeper element (a tree built by
// script) is computed as not displayed, with `beyondDepth` set, and what
// lies below it is not visited, so that the recursive walks of layout and
// painting stay within the script stack and the rest of the page is laid
// out and painted.
const TOO_DEEP = 'страница: элементы глубже ' + MAX_DEPTH + ' уровней не раскладываются и не рисуются';

// Whether the last computing of styles left the element out as too deep.
function tooDeep(node) {
  return !!(node._c && node._c.beyondDepth);
}

// Leaves a node `depth` levels below the body out when it is an element
// beyond the bound, with the warning line; answers whether it did.
function cutBeyondDepth(node, c, depth) {
  if (depth <= MAX_DEPTH || node.tagName === '#TEXT') return false;
  c.display = 'none';
  c.beyondDepth = true;
  __playerConsole.warn(TOO_DEEP);
  return true;
}

// One node's computed style from its parent's (none for the body, or below
// an element left out), `depth` levels below the body, as layout uses it:
// the body is a block whatever it declares, also for its children; an
// inline element child of a flex or grid container is laid out as a block;
// an element beyond the depth bound is left out.
function layoutStyle(node, parent, depth, isBody) {
  const c = comp(node, parent);
  if (isBody) c.display = 'block';
  else if (parent && node.tagName !== '#TEXT' && c.display === 'inline' && FLEX_OR_GRID.test(parent.display)) c.display = 'block';
  cutBeyondDepth(node, c, depth);
  return c;
}

// Computes `_c` and `_has3d` for the body and everything below it, in
// document order without recursion, so deep trees cannot exhaust the
// stack.
function computeAll(root) {
  const stack = [root, null, 0];
  const holders3d = [];
  while (stack.length) {
    const depth = stack.pop();
    const parent = stack.pop();
    const node = stack.pop();
    const c = layoutStyle(node, parent, depth, node === root);
    node._c = c;
    node._has3d = false;
    if (c.beyondDepth) continue;
    if (node._is3d) holders3d.push(node);
    for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k], c, depth + 1);
  }
  for (const canvas of holders3d) {
    for (let up = canvas; up && !up._has3d; up = up === root ? null : up.parentNode) up._has3d = true;
  }
}
