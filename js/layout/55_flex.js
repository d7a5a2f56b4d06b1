// ---------------------------------------------------------------------
// Flex containers: rows (with wrapping) and single-line columns, grow and
// shrink, gaps, justify-content and align-items / align-self.

// A gap length, never below 0; unreadable or missing gives 0.
function gapLength(value, ref, fs) {
  const n = px(value, ref, fs);
  return n === null || !(n > 0) ? 0 : n;
}

// [row gap, column gap] of a flex or grid container.
function gapsOf(el, ref) {
  const s = el._st;
  const fs = el._c.fontSize;
  const parts = splitTop(s.gap);
  const rowGap = isSet(s.rowGap) ? s.rowGap : parts[0];
  const columnGap = isSet(s.columnGap) ? s.columnGap : parts.length > 1 ? parts[1] : parts[0];
  return [gapLength(rowGap, ref, fs), gapLength(columnGap, ref, fs)];
}

// The gap between neighbours on a row's main axis, for preferred widths:
// the last part of columnGap, else of gap.
function mainGapOf(el, ref) {
  const s = el._st;
  const parts = splitTop(isSet(s.columnGap) ? s.columnGap : s.gap);
  return gapLength(parts[parts.length - 1], ref, el._c.fontSize);
}

const columnGapOf = mainGapOf;

// A `span` for a text child of a flex or grid container, laid out and
// painted like an item; not in the tree.
function anonymousBox(container, text, style) {
  const anon = G.document.createElement('span');
  anon._text = text;
  anon._c = Object.assign({}, style || container._c, { display: 'inline-block' });
  anon._st = NO_DECLARATIONS;
  anon._anon = true;
  anon._anonOf = container;
  container._anons.push(anon);
  return anon;
}

// The items of a flex or grid container: its element children, and an
// anonymous box for its own text and for each text child with more than
// white space.
function containerItems(el, kids) {
  const items = [];
  if (el._text && !BLANK_ONLY.test(el._text)) items.push(anonymousBox(el, el._text, el._c));
  for (const kid of kids) {
    if (kid.tagName !== '#TEXT') items.push(kid);
    else if (!BLANK_ONLY.test(kid._text)) items.push(anonymousBox(el, kid._text, kid._c));
  }
  return items;
}

function numberOr(value, fallback) {
  const n = Number(value);
  return value !== '' && value !== null && value !== undefined && Number.isFinite(n) ? n : fallback;
}

// The flex factors of one item: grow, shrink (0 or 1) and basis (or null).
function flexFactors(item, mainSize) {
  const s = item._st;
  const fs = item._c.fontSize;
  const [f0, f1, f2] = splitTop(s.flex);
  let basis = px(s.flexBasis, mainSize, fs);
  let grow;
  if (isSet(s.flexGrow)) grow = numberOr(s.flexGrow, 0);
  else if (f0 === 'none') grow = 0;
  else if (f0 === 'auto') grow = 1;
  else grow = numberOr(f0, 0);
  if (basis === null && f2 !== undefined) basis = px(f2, mainSize, fs);
  // `flex: 1` and `flex: 1 0` leave out the basis, which then is 0.
  if (basis === null && f2 === undefined && numberOr(f0, null) !== null && (f1 === undefined || numberOr(f1, null) !== null)) {
    basis = 0;
  }
  const shrinks = !(String(s.flexShrink) === '0' || s.flexShrink === 0 || f0 === 'none' || f1 === '0');
  return { grow: Math.max(0, grow), shrink: shrinks ? 1 : 0, basis };
}

const CLIPS = new Set(['hidden', 'auto', 'scroll', 'clip']);

function flexLayout(el, kids, content) {
  const s = el._st;
  const column = isColumn(s);
  const wraps = /wrap/.test(s.flexWrap || '') && !/nowrap/.test(s.flexWrap || '');
  const alignItems = isSet(s.alignItems) ? s.alignItems : 'stretch';
  const justify = isSet(s.justifyContent) ? s.justifyContent : 'flex-start';
  const [rowGap, columnGap] = gapsOf(el, content.w);
  const items = containerItems(el, kids);
  if (column) return flexColumn(el, items, content, alignItems, justify, rowGap);
  const records = items.map((item) => flexRecord(item, content));
  const lines = [];
  let line = [];
  let used = 0;
  for (const r of records) {
    const need = r.base + r.m;
    if (wraps && line.length && used + columnGap + need > content.w) {
      lines.push(line);
      line = [];
      used = 0;
    }
    used += (line.length ? columnGap : 0) + need;
    line.push(r);
  }
  if (line.length) lines.push(line);
  let cross = 0;
  // A loop rather than forEach: fewer frames for each level of nested
  // containers.
  for (let index = 0; index < lines.length; index++) {
    cross += flexRow(el, lines[index], content, { wraps, single: lines.length === 1, alignItems, justify, columnGap, top: cross });
    if (index < lines.length - 1) cross += rowGap;
  }
  return cross;
}

// An item's border box starts from its basis and neither starts nor
// shrinks below its padding and borders.
function flexRecord(item, content) {
  const f = flexFactors(item, content.w);
  const extras = horizontalExtras(item, content.w);
  const base = Math.max(extras, f.basis !== null ? f.basis : prefW(item, content.w));
  let floor = extras;
  if (f.shrink) {
    const s = item._st;
    if (isSet(s.minWidth)) floor = px(s.minWidth, content.w, item._c.fontSize) || 0;
    else if (CLIPS.has(s.overflow)) floor = 0;
    else floor = flexFloor(item, content.w);
    floor = Math.max(floor, extras);
  }
  return { el: item, grow: f.grow, shrink: f.shrink, base, floor, m: mx(item, content.w), size: 0, h: 0 };
}

// Main sizes of one row's items from its free space.
function rowSizes(row, width, gaps) {
  let free = width - gaps;
  let grow = 0;
  for (const r of row) {
    free -= r.base + r.m;
    grow += r.grow;
  }
  if (free > 0 && grow > 0) {
    for (const r of row) r.size = r.base + (free * r.grow) / grow;
    return;
  }
  if (!(free < 0)) {
    for (const r of row) r.size = r.base;
    return;
  }
  let shrinking = 0;
  for (const r of row) if (r.shrink) shrinking += r.base;
  for (const r of row) {
    r.size = Math.max(r.floor, r.base + (r.shrink && shrinking !== 0 ? (free * r.base) / shrinking : 0));
  }
  for (let pass = 0; pass < 3; pass++) {
    let over = gaps - width;
    for (const r of row) over += r.size + r.m;
    if (over <= 0.5) break;
    const left = row.filter((r) => r.shrink && r.size > r.floor + 0.5);
    let total = 0;
    for (const r of left) total += r.size;
    if (total === 0) break;
    for (const r of left) r.size = Math.max(r.floor, r.size - (over * r.size) / total);
  }
}

function marginsOf(item, ref) {
  const m = boxSides(item, ref).m;
  return { t: m[0], r: m[1], b: m[2], l: m[3] };
}

// An item's alignment across the container: its alignSelf, else the
// container's alignItems.
function alignOf(item, alignItems) {
  const self = item._st.alignSelf;
  return isSet(self) && self !== 'auto' ? self : alignItems;
}

function setsHeight(item) {
  return isSet(item._st.height) || item.getAttribute('height') !== null;
}

// Lays out one line of a row container; answers its cross size.
function flexRow(el, row, content, o) {
  const gaps = Math.max(0, row.length - 1) * o.columnGap;
  rowSizes(row, content.w, gaps);
  let lineHeight = 0;
  for (const r of row) {
    r.h = place(r.el, 0, 0, r.size + r.m, content, r.size);
    lineHeight = Math.max(lineHeight, r.h);
  }
  const cross = !o.wraps && o.single && content.definite ? content.h : lineHeight;
  let rest = content.w - gaps;
  for (const r of row) rest -= r.size + r.m;
  let x = content.x;
  let spacing = o.columnGap;
  const n = row.length;
  switch (o.justify) {
    case 'center': x += rest / 2; break;
    case 'flex-end': case 'end': case 'right': x += rest; break;
    case 'space-between': if (n > 1) spacing = o.columnGap + rest / (n - 1); break;
    case 'space-around':
      spacing = o.columnGap + rest / n;
      x += spacing / 2 - o.columnGap / 2;
      break;
    case 'space-evenly':
      spacing = o.columnGap + rest / (n + 1);
      x += spacing - o.columnGap;
      break;
    default: break;
  }
  for (const r of row) {
    const item = r.el;
    const align = alignOf(item, o.alignItems);
    let top = content.y + o.top;
    if (align === 'center') top += (cross - r.h) / 2;
    else if (align === 'flex-end' || align === 'end') top += cross - r.h;
    const m = marginsOf(item, content.w);
    if ((align === 'stretch' || align === 'normal') && !setsHeight(item) && r.h < cross) {
      r.h = place(item, 0, 0, r.size + r.m, content, r.size, Math.max(0, cross - m.t - m.b));
    }
    const box = item._box;
    shift(item, x + m.l - box.x, top + m.t - box.y, false);
    x += r.size + r.m + spacing;
  }
  return cross;
}

// A column container: one line, items stacked downwards.
function flexColumn(el, items, content, alignItems, justify, rowGap) {
  const records = items.map((item) => ({ el: item, grow: flexFactors(item, content.peekH()).grow, h: 0, forcedH: undefined }));
  let sum = 0;
  for (const r of records) {
    r.h = place(r.el, 0, 0, content.w, content);
    sum += r.h;
  }
  sum += Math.max(0, records.length - 1) * rowGap;
  const sized = content.definite;
  let free = sized ? content.h - sum : 0;
  let grow = 0;
  for (const r of records) grow += r.grow;
  if (free > 0 && grow > 0) {
    sum = Math.max(0, records.length - 1) * rowGap;
    for (const r of records) {
      if (r.grow > 0) {
        const m = marginsOf(r.el, content.w);
        r.forcedH = Math.max(0, r.h - m.t - m.b + (free * r.grow) / grow);
        r.h = place(r.el, 0, 0, content.w, content, undefined, r.forcedH);
      }
      sum += r.h;
    }
    free = content.h - sum;
  }
  let y = content.y;
  let spacing = rowGap;
  if (free > 0) {
    if (justify === 'center') y += free / 2;
    else if (justify === 'flex-end' || justify === 'end') y += free;
    else if (justify === 'space-between' && records.length > 1) spacing = rowGap + free / (records.length - 1);
  }
  for (const r of records) {
    const item = r.el;
    const align = alignOf(item, alignItems);
    const m = marginsOf(item, content.w);
    if ((align === 'stretch' || align === 'normal') && !isSet(item._st.width)) {
      r.h = place(item, 0, 0, content.w, content, Math.max(0, content.w - m.l - m.r), r.forcedH);
    }
    const box = item._box;
    let x = content.x;
    if (align === 'center') x += (content.w - box.w) / 2;
    else if (align === 'flex-end' || align === 'end') x += content.w - box.w;
    shift(item, x + m.l - box.x, y + m.t - box.y, false);
    y += r.h + spacing;
  }
  if (sized) return content.h;
  return records.length ? Math.max(0, y - content.y - spacing) : 0;
}
