// ---------------------------------------------------------------------
// Flow layout: blocks stacked downwards (no margin collapsing), inline
// content in line boxes with word wrapping and text alignment. Line items
// are text pieces or atomic boxes; inline elements get the union of their
// items as their box.

const COLLAPSIBLE = /[ \t\n\r\f]+/g;

// The font's ascent plus descent as a share of its size (the canvas's font
// bounding box): the height of an inline element's text.
const CONTENT_AREA = 0.92 + 0.24;

function keepsBlanks(ws) { return ws === 'pre' || ws === 'pre-wrap'; }
function forbidsBreaks(ws) { return ws === 'nowrap' || ws === 'pre'; }

// The lines of one block being built.
class LineBuilder {
  constructor(el, content) {
    this.el = el;
    this.content = content;
    this.lines = [];
    this.line = null;
    this.y = content.y;
  }

  open(height) {
    this.line = { items: [], w: 0, h: height || 0, y: this.y };
  }

  add(item) {
    const cw = this.content.w;
    if (!this.line) this.open(0);
    else if (this.line.items.length && item.wrap && this.line.w + item.w > cw + 0.5) {
      this.end();
      this.open(0);
    }
    const line = this.line;
    item.x = this.content.x + line.w;
    line.items.push(item);
    line.w += item.w;
    if (item.h > line.h) line.h = item.h;
  }

  // Whether the line's last item lets a line break come before the next
  // text: a blank ends it, or it is an atomic box.
  breakable() {
    const line = this.line;
    if (!line || !line.items.length) return true;
    const last = line.items[line.items.length - 1];
    return last.t === 'box' || last.s.endsWith(' ');
  }

  end() {
    if (this.line) alignLine(this, this.line);
    this.line = null;
  }
}

// Ends a line: trailing blanks leave it, then it is aligned by the block's
// textAlign and its items are centred vertically in it.
function alignLine(builder, line) {
  const items = line.items;
  while (items.length) {
    const last = items[items.length - 1];
    if (last.t !== 'text' || keepsBlanks(last.c.whiteSpace)) break;
    if (last.s === ' ') {
      items.pop();
      line.w -= last.w;
      continue;
    }
    // A word's trailing blank hangs past the line's end.
    if (last.s.endsWith(' ')) {
      const trimmed = last.s.slice(0, -1);
      const w = tw(last.c, trimmed);
      line.w -= last.w - w;
      last.s = trimmed;
      last.w = w;
    }
    break;
  }
  const align = builder.el._c.textAlign;
  const spare = builder.content.w - line.w;
  let offset = 0;
  if (align === 'center') offset = spare / 2;
  else if (align === 'right' || align === 'end') offset = spare;
  if (offset < 0) offset = 0;
  for (const item of items) {
    item.x += offset;
    item.y = line.y + (line.h - item.h) / 2;
    if (item.t === 'box') {
      const box = item.el._box;
      shift(item.el, item.x + item.ml - box.x, item.y + item.mt - box.y);
    }
  }
  builder.lines.push(line);
  builder.y += line.h;
}

// Adds a text with a computed style and the element whose text it is.
function addText(builder, text, c, owner) {
  if (!text) return;
  const ws = c.whiteSpace;
  let t = tx(c, text);
  if (!keepsBlanks(ws)) t = t.replace(COLLAPSIBLE, ' ');
  const noBreaks = forbidsBreaks(ws);
  const parts = keepsBlanks(ws) ? t.split('\n') : [t];
  const lineHeight = lineH(c);
  parts.forEach((part, index) => {
    if (index > 0) {
      if (!builder.line) builder.open(lineHeight);
      builder.end();
    }
    const words = noBreaks ? [part] : pieces(part);
    for (const piece of words) {
      if (!piece) continue;
      if (piece === ' ' && !builder.line && !keepsBlanks(ws)) continue;
      // A collapsible blank after a blank is the same blank.
      if (piece === ' ' && !keepsBlanks(ws) && / $/.test(lastText(builder))) continue;
      const wrap = builder.breakable();
      builder.add({ t: 'text', s: piece, c, owner, wrap, x: 0, y: 0, w: tw(c, piece), h: lineHeight });
    }
  });
}

function lastText(builder) {
  const items = builder.line ? builder.line.items : [];
  const last = items[items.length - 1];
  return last && last.t === 'text' ? last.s : '';
}

// An inline-level element laid out whole as one item of the line.
function addAtomic(builder, el) {
  const content = builder.content;
  const h = place(el, 0, 0, content.w, content);
  const m = boxSides(el, content.w).m;
  builder.add({ t: 'box', el, wrap: true, x: 0, y: 0, w: el._box.w + m[1] + m[3], h, mt: m[0], ml: m[3] });
}

// A BR in the lines is a break, not a box: one it had as a flex or grid
// item goes, so that no move of its block carries a stale box along.
function addBreak(builder, br, c) {
  br._box = null;
  if (!builder.line) builder.open(lineH(c));
  builder.end();
}

// An inline element's text and children join the lines of its block.
function addInline(builder, el, inlines) {
  el._inl = true;
  inlines.push(el);
  addText(builder, el._text, el._c, el);
  for (const kid of visibleKids(el)) {
    if (kid.tagName === '#TEXT') addText(builder, kid._text, kid._c, el);
    else if (kid.tagName === 'BR') addBreak(builder, kid, el._c);
    else if (isAbsolute(kid)) builder.el._abs.push(kid);
    else if (kid._c.display === 'inline') addInline(builder, kid, inlines);
    else addAtomic(builder, kid);
  }
}

function flowLayout(el, kids, content) {
  const builder = new LineBuilder(el, content);
  const inlines = [];
  addText(builder, el._text, el._c, el);
  for (const kid of kids) {
    if (kid.tagName === '#TEXT') {
      addText(builder, kid._text, el._c, el);
    } else if (kid.tagName === 'BR') {
      addBreak(builder, kid, el._c);
    } else {
      const display = kid._c.display;
      if (display === 'inline') {
        addInline(builder, kid, inlines);
      } else if (INLINE_LEVEL.has(display)) {
        addAtomic(builder, kid);
      } else {
        builder.end();
        builder.y += place(kid, content.x, builder.y, content.w, content);
      }
    }
  }
  builder.end();
  el._lines = builder.lines;
  if (inlines.length) inlineBoxes(builder, inlines);
  return builder.y - content.y;
}

// The box of each inline element: the union of its line items, those of
// its inline descendants and its atomic boxes included. An inline element
// without items is an empty box where its content would have begun.
function inlineBoxes(builder, inlines) {
  const boxes = new Map();
  const grow = (el, x, y, w, h) => {
    const box = boxes.get(el);
    if (!box) {
      boxes.set(el, { x0: x, y0: y, x1: x + w, y1: y + h });
      return;
    }
    box.x0 = Math.min(box.x0, x);
    box.y0 = Math.min(box.y0, y);
    box.x1 = Math.max(box.x1, x + w);
    box.y1 = Math.max(box.y1, y + h);
  };
  const block = builder.el;
  for (const line of builder.lines) {
    for (const item of line.items) {
      let up = item.t === 'text' ? item.owner : item.el.parentNode;
      // A text's part of the box is the font's height (ascent and
      // descent, as the canvas measures them) centred in its line height.
      let y = item.y;
      let h = item.h;
      if (item.t === 'text') {
        h = CONTENT_AREA * item.c.fontSize;
        y += (item.h - h) / 2;
      }
      for (; up && up !== block && up._inl; up = up.parentNode) grow(up, item.x, y, item.w, h);
    }
  }
  for (const el of inlines) {
    const box = boxes.get(el);
    if (box) el._box = { x: box.x0, y: box.y0, w: box.x1 - box.x0, h: box.y1 - box.y0 };
    else el._box = { x: builder.content.x, y: builder.y, w: 0, h: 0 };
    el._lines = null;
    el._abs = [];
    el._anons = [];
    el._tf = null;
  }
}
