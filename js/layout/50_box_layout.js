// ---------------------------------------------------------------------
// Box layout: every displayed element of the page UI gets a border box
// (`_box`: x, y, w, h in CSS pixels of the viewport). The box model, block
// and inline flow, shrink-to-fit widths, absolutely and fixed positioned
// boxes, replaced elements and translations; flex and grid containers are
// laid out by the functions of the next files with the same `place`.

// Containing and content boxes. Reading `h` or `definite` marks the box as
// read, so that a placement can tell afterwards whether its result depended
// on the height it was given (see `place`). A box without a height of its
// own takes it from `src`, the box it sits in.
class LayoutBox {
  constructor(x, y, w, h, definite, src) {
    this.x = x;
    this.y = y;
    this.w = w;
    this._h = h;
    this._definite = definite;
    this._src = src || null;
    this.readH = false;
    this.readDefinite = false;
  }
  // Reading the height marks read every box it is taken through. The
  // chain of sources is as long as the nesting is deep: it is walked
  // without recursion.
  get h() {
    let box = this;
    box.readH = true;
    while (box._src) {
      box = box._src;
      box.readH = true;
    }
    return box._h;
  }
  // The height without marking the box read.
  peekH() {
    let box = this;
    while (box._src) box = box._src;
    return box._h;
  }
  // Whether the height is set (by the element's own height or a forced one).
  get definite() {
    this.readDefinite = true;
    return this._definite;
  }
}

// The viewport box of the current layout; fixed boxes are placed in it.
let VIEW = new LayoutBox(0, 0, 0, 0, true, null);

// Each page layout is one pass; results cached for a pass carry its number.
let layoutPass = 0;
// Whether placements may reuse an earlier layout (off only in tests that
// compare the two ways).
let reuseLayouts = true;
// Children laid out (not reused) since the start; read by tests.
let placementCount = 0;

// Results of earlier passes stay good for a node whose subtree has not
// changed since they were made: `_cp` is the pass of the node's last
// change (or of a change below it), and a whole-page layout makes every
// earlier result stale (`fullFrom`).
let fullFrom = 0;

function validFrom(node) {
  const changed = node._cp || 0;
  return changed > fullFrom ? changed : fullFrom;
}

// Marks a node and its ancestors as changed in this pass.
function markChanged(node) {
  for (let up = node; up; up = up.parentNode) {
    if (up._cp === layoutPass) return;
    up._cp = layoutPass;
  }
}

// The elements placed in this pass, each once (painting compares them with
// what it painted last).
let placedElements = [];
// Elements whose placement in this pass asked for a translation, and how
// many such placements there were.
let pendingTranslations = [];
let translatedCount = 0;

const ABSOLUTE = new Set(['absolute', 'fixed']);
const INLINE_LEVEL = new Set(['inline-block', 'inline-flex', 'inline-grid']);
const SHRINK_DISPLAY = new Set(['inline-block', 'inline-flex', 'inline']);
// Elements that lay out no children: a browser shows none of theirs (a
// BR's, a video's, an iframe's), or shows them as a control's own content
// (a select's options, a textarea's text), which the page does not draw.
const NO_CHILDREN = new Set(['SVG', 'IMG', 'CANVAS', 'INPUT', 'BR', 'VIDEO', 'TEXTAREA', 'IFRAME', 'SELECT']);

function isAbsolute(el) {
  return el.tagName !== '#TEXT' && ABSOLUTE.has(el._st.position);
}

function isFlex(display) { return display === 'flex' || display === 'inline-flex'; }
function isGrid(display) { return display === 'grid' || display === 'inline-grid'; }
// Whether a flex container's style lays its items out in a column.
function isColumn(st) { return /column/.test(st.flexDirection || ''); }

// The reference for a height-like value: the containing box's height, read
// only when the value needs it, so that a placement reads the height it
// was given only where a percentage refers to it.
function heightRef(value, box) {
  return typeof value === 'string' && value.indexOf('%') >= 0 ? box.h : null;
}

// The child nodes that take part in layout: text nodes, and elements
// other than STYLE and SCRIPT that are displayed.
function visibleKids(el) {
  const kids = [];
  for (const node of el.childNodes) {
    if (node.tagName === '#TEXT') kids.push(node);
    else if (node.tagName !== 'STYLE' && node.tagName !== 'SCRIPT' && node._c && node._c.display !== 'none') kids.push(node);
  }
  return kids;
}

// A value worked out once a layout pass for each reference width:
// `compute(node, avail)` kept on the node under `key`.
function cached(node, key, avail, compute) {
  const entry = node[key];
  if (entry && entry.avail === avail && entry.pass >= validFrom(node)) return entry.value;
  const value = compute(node, avail);
  node[key] = { pass: layoutPass, avail, value };
  return value;
}

// The four borders of an element (width and colour), read once a pass.
function bordersOf(el) {
  return cached(el, '_bd', null, readBorders);
}

function readBorders(el) {
  const s = el._st;
  return [borderOf(s, 0), borderOf(s, 1), borderOf(s, 2), borderOf(s, 3)];
}

// Margins, paddings and borders of an element: numbers (auto margins are
// kept apart as flags and count 0), read once a pass for each reference
// width.
function boxSides(el, refWidth) {
  return cached(el, '_sides', refWidth, readSides);
}

function readSides(el, refWidth) {
  const s = el._st;
  const fs = el._c.fontSize;
  const margin = sides4(s, 'margin', refWidth, fs);
  const pad = sides4(s, 'padding', refWidth, fs).map((v) => (v === 'auto' ? 0 : Math.max(0, v)));
  const border = bordersOf(el).map((b) => Math.max(0, b.w || 0));
  return {
    m: margin.map((v) => (v === 'auto' ? 0 : v)),
    autoLeft: margin[3] === 'auto',
    autoRight: margin[1] === 'auto',
    p: pad,
    b: border,
  };
}

// Left plus right margin (auto counts 0; 0 for text).
function mx(node, avail) {
  if (node.tagName === '#TEXT') return 0;
  const m = boxSides(node, avail).m;
  return m[1] + m[3];
}

// Lays the element out with its margin box's top-left at (x, y); answers
// its height including vertical margins. Forced sizes are border-box
// sizes.
//
// A placement whose content box has the same width as the element's last
// one in this pass, and the same height where the last layout read it,
// gives the same children: they are moved instead of laid out again. This
// keeps flex and grid containers, which place an item once to measure it
// and again to stretch it, from laying nested containers out exponentially
// often.
function place(el, x, y, avail, cb, forcedW, forcedH) {
  const s = el._st;
  const c = el._c;
  const fs = c.fontSize;
  const sides = boxSides(el, cb.w);
  const [mt, mr, mb, ml] = sides.m;
  const [pt, pr, pbot, pl] = sides.p;
  const [bt, br, bb, bl] = sides.b;
  const hpb = pl + pr + bl + br;
  const vpb = pt + pbot + bt + bb;
  const abs = ABSOLUTE.has(s.position);
  const borderBox = s.boxSizing === 'border-box';
  const forcedWidth = typeof forcedW === 'number';
  const forcedHeight = typeof forcedH === 'number';
  el._inl = false;
  if (el._placed !== layoutPass && !el._anon) {
    el._placed = layoutPass;
    placedElements.push(el);
  }

  const W = forcedWidth ? forcedW : px(s.width, cb.w, fs);
  const H = forcedHeight ? forcedH : px(s.height, heightRef(s.height, cb), fs);

  // Positioned boxes, inline-level boxes and grid items that their grid
  // does not stretch (`_shrink`: the pass in which the grid said so) shrink
  // to fit.
  let w;
  if (W !== null) w = borderBox || forcedWidth ? W : W + hpb;
  else if (abs || SHRINK_DISPLAY.has(c.display) || el._shrink === layoutPass) w = Math.min(prefW(el, avail), Math.max(0, avail - ml - mr));
  else w = Math.max(0, avail - ml - mr);
  w = limitWidth(el, w, cb.w, hpb);

  let left = x + ml;
  if (sides.autoLeft && sides.autoRight && !abs) left = x + Math.max(0, (avail - w) / 2);
  const top = y + mt;

  let borderH = null;
  if (H !== null) borderH = Math.max(borderBox || forcedHeight ? H : H + vpb, vpb);
  const content = borderH !== null
    ? new LayoutBox(left + bl + pl, top + bt + pt, Math.max(0, w - hpb), borderH - vpb, true, null)
    : new LayoutBox(left + bl + pl, top + bt + pt, Math.max(0, w - hpb), 0, false, cb);

  el._box = { x: left, y: top, w, h: 0 };
  // Called here rather than through a helper: every frame of this
  // recursion counts against the depth a page can nest to.
  let ch = reusedLayout(el, content);
  if (ch === null) ch = layoutKids(el, content);

  let h = borderH !== null ? borderH : ch + vpb;
  const vAdjust = borderBox ? 0 : vpb;
  const maxHeight = px(s.maxHeight, heightRef(s.maxHeight, cb), fs);
  if (maxHeight !== null) h = Math.min(h, maxHeight + vAdjust);
  const minHeight = px(s.minHeight, heightRef(s.minHeight, cb), fs);
  if (minHeight !== null) h = Math.max(h, minHeight + vAdjust);
  // Never shorter than its padding and borders.
  h = Math.max(vpb, h);
  el._box.h = h;

  // A button centres its content vertically in a set height.
  if (el.tagName === 'BUTTON' && borderH !== null && !isFlex(c.display) && c.display !== 'grid') {
    const down = (content.peekH() - ch) / 2;
    if (down > 0.5) shiftContent(el, 0, down);
  }

  el._tf = pendingTranslation(s.transform, w, h, fs);
  if (el._tf) {
    pendingTranslations.push(el);
    translatedCount++;
  }

  const padding = new LayoutBox(left + bl, top + bt, Math.max(0, w - bl - br), Math.max(0, h - bt - bb), true, null);
  for (const child of el._abs) placeAbs(child, child._st.position === 'fixed' ? VIEW : padding);

  return h + mt + mb;
}

// The content height of the element's last layout, moved to or kept for
// the content box, when it is known to give the same result; else null
// (the children are laid out anew).
//
// Within a pass the children of the last layout are moved to the new box.
// A layout of an earlier pass is reused only for a subtree that has not
// changed since, at the same place it was made in, so that every position
// comes out of the same arithmetic as in a new layout: the content stays
// where it is while the moves it gets in this pass are only recorded, and
// at the end of the pass it is laid out again unless those moves are the
// ones that put it where it is (`settleDeferred`). A layout that holds a
// translated box is not kept across passes: translations come last in a
// pass, and a laid-out-again subtree would take its own after its
// ancestors'.
function reusedLayout(el, content) {
  const memo = el._memo;
  if (reuseLayouts && memo && memo.w === content.w &&
      (!memo.readH || memo.h === content.peekH()) &&
      (!memo.readDefinite || memo.definite === content._definite)) {
    if (memo.pass === layoutPass) return reuseInPass(el, memo, content);
    if (memo.plain && memo.pass >= validFrom(el) && content.x === memo.x0 && content.y === memo.y0) {
      return deferContent(el, memo, content);
    }
  }
  return null;
}

// The reused layout read what the new box holds: mark it read too.
function markReads(memo, content) {
  if (memo.readH) void content.h;
  if (memo.readDefinite) void content.definite;
}

function reuseInPass(el, memo, content) {
  markReads(memo, content);
  if (!memo.plain) translatedCount++;
  shiftContent(el, content.x - memo.x, content.y - memo.y);
  return memo.ch;
}

// Elements whose content is kept from an earlier pass, in the order they
// were met; `_dfr` holds the box and the moves that put the content where
// it is.
let deferred = [];

function deferContent(el, memo, content) {
  markReads(memo, content);
  memo.pass = layoutPass;
  memo.x = memo.x0;
  memo.y = memo.y0;
  el._dfr = { box: content, moves: el._mv };
  el._mv = [];
  deferred.push(el);
  return memo.ch;
}

// Lays out the children inside the content box anew and keeps the layout
// for reuse (`_memo`); answers the content height. Absolutely positioned
// children leave the flow and wait in `_abs` for their parent's box. One
// function, as every frame of the recursion through `place` counts
// against the depth a page can nest to.
function layoutKids(el, content) {
  placementCount++;
  el._dfr = null;
  el._mv = [];
  const translations = translatedCount;
  el._abs = [];
  el._lines = null;
  el._anons = [];
  const flow = [];
  // Nor positioned ones, for an element that lays out no children.
  const kids = NO_CHILDREN.has(el.tagName) ? [] : visibleKids(el);
  for (const kid of kids) {
    if (isAbsolute(kid)) el._abs.push(kid);
    else flow.push(kid);
  }
  const display = el._c.display;
  let ch;
  if (NO_CHILDREN.has(el.tagName)) ch = replacedHeight(el, content);
  else if (isFlex(display)) ch = flexLayout(el, flow, content);
  else if (isGrid(display)) ch = gridLayout(el, flow, content);
  else ch = flowLayout(el, flow, content);
  el._memo = {
    pass: layoutPass, x: content.x, y: content.y, x0: content.x, y0: content.y, w: content.w,
    readH: content.readH, h: content.peekH(),
    readDefinite: content.readDefinite, definite: content._definite,
    ch, plain: translatedCount === translations,
  };
  return ch;
}

// The content height of an element that lays out no children.
function replacedHeight(el, content) {
  if (isSet(el._st.height)) return content.h;
  const attribute = el.getAttribute('height');
  if (attribute !== null) {
    const h = px(attribute, heightRef(attribute, content), el._c.fontSize);
    if (h !== null) return Math.max(0, h);
  }
  if (el.tagName === 'SVG') return 24;
  if (el.tagName === 'INPUT') return lineH(el._c) + 4;
  if (el.tagName === 'IMG') return Number(el.naturalHeight) || 0;
  return 0;
}
