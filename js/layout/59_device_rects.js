// ---------------------------------------------------------------------
// Rectangles of device pixels ({ x0, y0, x1, y1 }): where painted boxes
// land through the context's transform, and the sets of rectangles that a
// partial repaint covers.

// A box through a transform (a, b, c, d, e, f).
function rectThrough(m, x, y, w, h) {
  const ax = m.a * x + m.c * y + m.e;
  const ay = m.b * x + m.d * y + m.f;
  const bx = ax + m.a * w;
  const by = ay + m.b * w;
  const cx = ax + m.c * h;
  const cy = ay + m.d * h;
  const dx = bx + m.c * h;
  const dy = by + m.d * h;
  return {
    x0: Math.min(ax, bx, cx, dx), y0: Math.min(ay, by, cy, dy),
    x1: Math.max(ax, bx, cx, dx), y1: Math.max(ay, by, cy, dy),
  };
}

function unite(a, b) {
  if (!a) return b;
  if (!b) return a;
  return { x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) };
}

function intersect(a, b) {
  if (!a || !b) return null;
  const r = { x0: Math.max(a.x0, b.x0), y0: Math.max(a.y0, b.y0), x1: Math.min(a.x1, b.x1), y1: Math.min(a.y1, b.y1) };
  return r.x0 < r.x1 && r.y0 < r.y1 ? r : null;
}

function overlaps(a, b) {
  return !!a && !!b && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}


function contains(outer, inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

function area(r) {
  return (r.x1 - r.x0) * (r.y1 - r.y0);
}

// A rectangle rounded out to whole pixels and held to the canvas; null
// when nothing of it is left.
function wholePixels(r, width, height) {
  const x0 = Math.max(0, Math.floor(r.x0));
  const y0 = Math.max(0, Math.floor(r.y0));
  const x1 = Math.min(width, Math.ceil(r.x1));
  const y1 = Math.min(height, Math.ceil(r.y1));
  return x0 < x1 && y0 < y1 ? { x0, y0, x1, y1 } : null;
}

// Rectangles closer than this merge into one.
const REGION_NEAR = 8;
// At most this many rectangles in a repaint.
const REGION_RECTS = 8;

function near(a, b) {
  return a.x0 <= b.x1 + REGION_NEAR && b.x0 <= a.x1 + REGION_NEAR &&
    a.y0 <= b.y1 + REGION_NEAR && b.y0 <= a.y1 + REGION_NEAR;
}

// Past this many rectangles after merging the near ones, those whose
// centres lie in one cell of a grid of REGION_RECTS cells over them all
// are merged first, so that choosing the pairs below stays cheap.
const REGION_MANY = 4 * REGION_RECTS;

// Merges rectangles that overlap or lie near each other until none do,
// then the pairs that add the least area until at most REGION_RECTS are
// left. The rectangles that come out do not overlap.
function mergeRegion(rects) {
  let list = mergeNear(rects);
  if (list.length > REGION_MANY) list = mergeNear(mergeByCells(list));
  while (list.length > REGION_RECTS) {
    let best = null;
    for (let i = 0; i < list.length; i++) {
      for (let j = i + 1; j < list.length; j++) {
        const cost = area(unite(list[i], list[j])) - area(list[i]) - area(list[j]);
        if (!best || cost < best.cost) best = { i, j, cost };
      }
    }
    list[best.i] = unite(list[best.i], list[best.j]);
    list.splice(best.j, 1);
    list = mergeNear(list);
  }
  return list;
}

// Rectangles that overlap or lie near each other merged until none do.
function mergeNear(rects) {
  let list = rects.slice();
  for (let merged = true; merged;) {
    merged = false;
    const out = [];
    for (const r of list) {
      const into = out.findIndex((q) => near(q, r));
      if (into >= 0) {
        out[into] = unite(out[into], r);
        merged = true;
      } else {
        out.push(r);
      }
    }
    list = out;
  }
  return list;
}

// The rectangles merged by the cell of a grid over their bounds, four
// columns by two rows, that holds each one's centre.
function mergeByCells(rects) {
  let bounds = null;
  for (const r of rects) bounds = unite(bounds, r);
  const cellW = (bounds.x1 - bounds.x0) / 4;
  const cellH = (bounds.y1 - bounds.y0) / 2;
  const cells = new Map();
  for (const r of rects) {
    const column = Math.min(3, Math.floor(((r.x0 + r.x1) / 2 - bounds.x0) / cellW) || 0);
    const row = Math.min(1, Math.floor(((r.y0 + r.y1) / 2 - bounds.y0) / cellH) || 0);
    const key = row * 4 + column;
    cells.set(key, unite(cells.get(key), r));
  }
  return Array.from(cells.values());
}

function overlapsRegion(r, region) {
  if (!r) return false;
  for (const q of region) if (overlaps(r, q)) return true;
  return false;
}
