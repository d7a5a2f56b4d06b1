// ---------------------------------------------------------------------
// Grid containers: column templates (lengths, fractions, auto, minmax
// with a fraction maximum, repeat with a count or with auto-fit and
// auto-fill), items placed in rows in order.

// Templates never ask for more columns than this, nor repeat() for more
// copies, so that a tiny minimum cannot ask for millions of columns.
const MAX_COLUMNS = 1000;

// `repeat(N, tracks)` written out N times (N held within 1..1000).
function expandRepeats(template) {
  let out = '';
  let at = 0;
  for (;;) {
    const start = template.indexOf('repeat(', at);
    if (start < 0) return out + template.slice(at);
    const open = start + 6;
    const close = closingParen(template, open);
    const args = splitArgs(template.slice(open + 1, close));
    const count = Math.min(MAX_COLUMNS, Math.max(1, Math.floor(Number(args[0])) || 1));
    const tracks = args.slice(1).join(',').trim();
    out += template.slice(at, start) + (' ' + tracks).repeat(count) + ' ';
    at = close + 1;
  }
}

// The column definitions of a grid container as texts.
function gridCols(el, avail) {
  const s = el._st;
  const fs = el._c.fontSize;
  const template = textOf(s.gridTemplateColumns).trim();
  if (!template) return ['1fr'];
  const auto = /repeat\(\s*auto-(?:fit|fill)\s*,/.exec(template);
  const minmaxAt = auto ? template.indexOf('minmax(', auto.index) : -1;
  if (minmaxAt >= 0) {
    const open = minmaxAt + 6;
    const [minText] = splitArgs(template.slice(open + 1, closingParen(template, open)));
    let min = px(minText, avail, fs);
    if (!(min > 0)) min = 100;
    const gap = columnGapOf(el, avail);
    const count = Math.min(MAX_COLUMNS, Math.max(1, Math.floor((avail + gap) / (min + gap))));
    return new Array(count).fill('minmax(' + minText + ', 1fr)');
  }
  const defs = splitTop(template.indexOf('repeat(') >= 0 ? expandRepeats(template) : template);
  return defs.length ? defs.slice(0, MAX_COLUMNS) : ['1fr'];
}

const FRACTION = /^(\d+(?:\.\d+)?|\.\d+)fr$/;

// A column definition: { fr, min } for fractions, { fixed } for lengths,
// { auto: true } for anything else.
function columnDef(def, width, fs) {
  const fraction = FRACTION.exec(def);
  if (fraction) return { fr: parseFloat(fraction[1]), min: 0 };
  const inside = callInside(def, 'minmax');
  if (inside !== null) {
    const [min, max] = splitArgs(inside);
    const maxFraction = FRACTION.exec(max || '');
    if (maxFraction) return { fr: parseFloat(maxFraction[1]), min: Math.max(0, px(min, width, fs) || 0) };
    return { auto: true };
  }
  const fixed = px(def, width, fs);
  return fixed === null ? { auto: true } : { fixed: Math.max(0, fixed) };
}

function columnWidths(el, items, defs, width, gap) {
  const fs = el._c.fontSize;
  const cols = defs.map((def) => columnDef(def, width, fs));
  let autoWidth = 0;
  if (cols.some((col) => col.auto)) {
    for (const item of items) autoWidth = Math.max(autoWidth, prefW(item, width));
  }
  let rest = width - Math.max(0, cols.length - 1) * gap;
  for (const col of cols) {
    if (col.fixed !== undefined) rest -= col.fixed;
    else if (col.auto) rest -= autoWidth;
  }
  rest = Math.max(0, rest);
  // A fraction column held at its minimum leaves the rest to the others.
  const held = new Set();
  for (;;) {
    let share = rest;
    let parts = 0;
    cols.forEach((col, i) => {
      if (col.fr === undefined) return;
      if (held.has(i)) share -= col.min;
      else parts += col.fr;
    });
    let changed = false;
    cols.forEach((col, i) => {
      if (col.fr !== undefined && !held.has(i) && parts > 0 && col.min > (Math.max(0, share) * col.fr) / parts) {
        held.add(i);
        changed = true;
      }
    });
    if (!changed) {
      return cols.map((col, i) => {
        if (col.fixed !== undefined) return col.fixed;
        if (col.auto) return autoWidth;
        if (held.has(i) || parts === 0) return col.min;
        return (Math.max(0, share) * col.fr) / parts;
      });
    }
  }
}

const GRID_START = new Set(['start', 'flex-start', 'flex-end', 'self-start', 'self-end', 'left', 'right']);

function gridLayout(el, kids, content) {
  const s = el._st;
  const items = containerItems(el, kids);
  const defs = gridCols(el, content.w);
  const n = defs.length;
  const [rowGap, columnGap] = gapsOf(el, content.w);
  const widths = columnWidths(el, items, defs, content.w, columnGap);
  const justifyItems = isSet(s.justifyItems) ? s.justifyItems : 'stretch';
  const alignItems = isSet(s.alignItems) ? s.alignItems : 'stretch';

  if (items.length === 1 && n === 1 && (alignItems === 'center' || s.alignContent === 'center') && content.definite) {
    const item = items[0];
    place(item, 0, 0, content.w, content);
    if (!isSet(item._st.width) && justifyItems === 'center') {
      item._shrink = layoutPass;
      place(item, 0, 0, content.w, content);
    }
    const box = item._box;
    const left = content.x + (justifyItems === 'center' ? (content.w - box.w) / 2 : 0);
    const top = content.y + (content.h - box.h) / 2;
    shift(item, left - box.x, top - box.y, false);
    return content.h;
  }

  let y = content.y;
  for (let first = 0; first < items.length; first += n) {
    const row = items.slice(first, first + n);
    let rowHeight = 0;
    // A loop rather than forEach: fewer frames for each level of nested
    // containers.
    for (let k = 0; k < row.length; k++) {
      const item = row[k];
      let forcedW;
      if (justifyItems === 'center' || justifyItems === 'end' || GRID_START.has(justifyItems)) item._shrink = layoutPass;
      else if (justifyItems === 'stretch' && !isSet(item._st.width)) forcedW = Math.max(0, widths[k] - mx(item, content.w));
      rowHeight = Math.max(rowHeight, place(item, 0, 0, widths[k], content, forcedW));
    }
    let x = content.x;
    row.forEach((item, k) => {
      const box = item._box;
      let left = x;
      if (justifyItems === 'center') left += (widths[k] - box.w) / 2;
      else if (justifyItems === 'end') left += widths[k] - box.w;
      let top = y;
      if (alignItems === 'center') top += (rowHeight - box.h) / 2;
      else if (alignItems === 'end') top += rowHeight - box.h;
      shift(item, left - box.x, top - box.y, false);
      x += widths[k] + columnGap;
    });
    y += rowHeight;
    if (first + n < items.length) y += rowGap;
  }
  return Math.max(0, y - content.y);
}
