// ---------------------------------------------------------------------
// Intrinsic widths: the preferred width of a box (its content laid out
// without line breaks) and its minimum width (its longest unbreakable
// piece). Both are border-box widths, kept for the rest of a layout pass.

const BLANK_ONLY = /^[ \t\n\r\f]*$/;

// The words of a text the way flow layout cuts them: each keeps its
// trailing blank, so that measures are shared with the lines.
function pieces(text) {
  return text.split(/(?<= )/);
}

// The widths of inline content on lines that never break: collapsible
// blanks at a line's start and end do not count, and a blank between two
// texts counts once.
class LineWidths {
  constructor() {
    this.best = 0;
    this.cur = 0;
    this.atStart = true;
    this.blank = null;  // the style of a blank waiting for more content
  }

  text(raw, c) {
    if (!raw) return;
    const ws = c.whiteSpace;
    const text = tx(c, raw);
    if (keepsBlanks(ws)) {
      text.split('\n').forEach((part, index) => {
        if (index > 0) this.newline();
        if (!part) return;
        this.flushBlank();
        this.cur += tw(c, part);
        this.atStart = false;
      });
      return;
    }
    let t = text.replace(COLLAPSIBLE, ' ');
    if (t[0] === ' ') {
      if (!this.atStart && !this.blank) this.blank = c;
      t = t.slice(1);
    }
    if (!t) return;
    const trailing = t.endsWith(' ');
    if (trailing) t = t.slice(0, -1);
    if (t) {
      this.flushBlank();
      const words = forbidsBreaks(ws) ? [t] : pieces(t);
      for (const word of words) this.cur += tw(c, word);
      this.atStart = false;
    }
    if (trailing) this.blank = c;
  }

  box(w) {
    this.flushBlank();
    this.cur += w;
    this.atStart = false;
  }

  flushBlank() {
    if (this.blank && !this.atStart) this.cur += tw(this.blank, ' ');
    this.blank = null;
  }

  newline() {
    if (this.cur > this.best) this.best = this.cur;
    this.cur = 0;
    this.atStart = true;
    this.blank = null;
  }

  result() {
    this.newline();
    return this.best;
  }
}

function inFlowKids(el) {
  return visibleKids(el).filter((kid) => !isAbsolute(kid));
}

// Children that become flex items: elements, and texts with more than
// white space.
function flexItemsOf(kids) {
  return kids.filter((kid) => kid.tagName !== '#TEXT' || !BLANK_ONLY.test(kid._text));
}

function horizontalExtras(el, avail) {
  const sides = boxSides(el, avail);
  return sides.p[1] + sides.p[3] + sides.b[1] + sides.b[3];
}

// Limits a border-box width by maxWidth and minWidth (percentages of
// `avail`; `hpb` is added where they are content-box widths). A border box
// is never narrower than its padding and borders, as in browsers: its
// content is at least empty.
function limitWidth(el, w, avail, hpb) {
  const s = el._st;
  const fs = el._c.fontSize;
  const adjust = s.boxSizing === 'border-box' ? 0 : hpb;
  const maxWidth = px(s.maxWidth, avail, fs);
  if (maxWidth !== null) w = Math.min(w, maxWidth + adjust);
  const minWidth = px(s.minWidth, avail, fs);
  if (minWidth !== null) w = Math.max(w, minWidth + adjust);
  return Math.max(hpb, w);
}

function textPrefW(text, c) {
  const widths = new LineWidths();
  widths.text(text, c);
  return widths.result();
}

// Preferred width of a node's border box.
function prefW(node, avail) {
  if (node.tagName === '#TEXT') return textPrefW(node._text, node._c);
  return cached(node, '_pw', avail, elementPrefW);
}

function attributeLength(el, name) {
  const value = el.getAttribute(name);
  return value === null ? null : px(value, null, el._c.fontSize);
}

function elementPrefW(el, avail) {
  const s = el._st;
  const fs = el._c.fontSize;
  const hpb = horizontalExtras(el, avail);
  const W = px(s.width, avail, fs);
  if (W !== null) return limitWidth(el, s.boxSizing === 'border-box' ? W : W + hpb, avail, hpb);
  let inner;
  if (el.tagName === 'SVG') {
    const attribute = attributeLength(el, 'width');
    inner = attribute === null ? 24 : attribute;
  } else if (el.tagName === 'IMG') {
    const attribute = attributeLength(el, 'width');
    inner = attribute === null ? Number(el.naturalWidth) || 0 : attribute;
  } else if (NO_CHILDREN.has(el.tagName)) {
    inner = 0;
  } else {
    inner = contentPrefW(el, avail);
  }
  return limitWidth(el, inner + hpb, avail, hpb);
}

function contentPrefW(el, avail) {
  const display = el._c.display;
  const kids = inFlowKids(el);
  if (isFlex(display) && !isColumn(el._st)) {
    const items = flexItemsOf(kids);
    let sum = el._text && !BLANK_ONLY.test(el._text) ? textPrefW(el._text, el._c) : 0;
    if (sum) items.push(null);
    for (const kid of items) if (kid) sum += prefW(kid, avail) + mx(kid, avail);
    return sum + Math.max(0, items.length - 1) * mainGapOf(el, avail);
  }
  if (isGrid(display)) {
    const defs = gridCols(el, avail);
    const gaps = Math.max(0, defs.length - 1) * columnGapOf(el, avail);
    const fixed = fixedTracksWidth(el, defs, avail);
    if (fixed !== null) return fixed + gaps;
    let widest = el._text ? textPrefW(el._text, el._c) : 0;
    for (const kid of flexItemsOf(kids)) widest = Math.max(widest, prefW(kid, avail));
    return widest * defs.length + gaps;
  }
  const widths = new LineWidths();
  widths.text(el._text, el._c);
  addPrefKids(widths, el, kids, avail);
  return widths.result();
}

// The sum of a grid's column widths when every column has a fixed length
// (percentages not counted as fixed), else null.
function fixedTracksWidth(el, defs, avail) {
  let sum = 0;
  for (const def of defs) {
    if (def.indexOf('%') >= 0) return null;
    const col = columnDef(def, avail, el._c.fontSize);
    if (col.fixed === undefined) return null;
    sum += col.fixed;
  }
  return sum;
}

function addPrefKids(widths, el, kids, avail) {
  for (const kid of kids) {
    if (kid.tagName === '#TEXT') {
      widths.text(kid._text, kid._c);
    } else if (kid.tagName === 'BR') {
      widths.newline();
    } else {
      const display = kid._c.display;
      if (display === 'inline') {
        widths.text(kid._text, kid._c);
        addPrefKids(widths, kid, inFlowKids(kid), avail);
      } else if (INLINE_LEVEL.has(display)) {
        widths.box(prefW(kid, avail) + mx(kid, avail));
      } else {
        widths.newline();
        widths.box(prefW(kid, avail) + mx(kid, avail));
        widths.newline();
      }
    }
  }
}

// The widest unbreakable piece of a text.
function textMinW(raw, c) {
  if (!raw) return 0;
  const ws = c.whiteSpace;
  const text = tx(c, raw);
  if (forbidsBreaks(ws)) return textPrefW(raw, c);
  let widest = 0;
  for (const word of text.split(/[ \t\n\r\f]+/)) if (word) widest = Math.max(widest, tw(c, word));
  return widest;
}

// Minimum width of a node's border box.
function minW(node, avail) {
  if (node.tagName === '#TEXT') return textMinW(node._text, node._c);
  return cached(node, '_mw', avail, elementMinW);
}

// The minimum width of a flex item that may shrink: its content's
// minimum width, but no more than its own width (as browsers take it).
function flexFloor(el, avail) {
  if (el.tagName === '#TEXT' || !isSet(el._st.width)) return minW(el, avail);
  return Math.min(prefW(el, avail), elementMinW(el, avail, true));
}

function elementMinW(el, avail, contentOnly) {
  const s = el._st;
  const c = el._c;
  const width = s.width;
  if ((!contentOnly && isSet(width) && px(width, avail, c.fontSize) !== null && String(width).indexOf('%') < 0) ||
      (ATOMIC.has(el.tagName) && el.tagName !== 'BUTTON') || c.whiteSpace === 'nowrap') {
    return prefW(el, avail);
  }
  const summed = isFlex(c.display) && !isColumn(s) && !/wrap/.test((s.flexWrap || '').replace('nowrap', ''));
  let total = textMinW(el._text, c);
  const kids = summed ? flexItemsOf(inFlowKids(el)) : inFlowKids(el);
  for (const kid of kids) {
    const w = minW(kid, avail) + mx(kid, avail);
    total = summed ? total + w : Math.max(total, w);
  }
  const minWidth = px(s.minWidth, avail, c.fontSize);
  if (minWidth !== null) total = Math.max(total, minWidth);
  const hpb = horizontalExtras(el, avail);
  total += hpb;
  const maxWidth = px(s.maxWidth, avail, c.fontSize);
  if (maxWidth !== null) total = Math.min(total, maxWidth + hpb);
  return Math.max(0, total);
}
