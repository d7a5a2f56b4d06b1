// ---------------------------------------------------------------------
// The page's layout and paint, one canvas repainted in place, and the box
// dump of QZ_DOMDUMP.

// The top-level elements of the page UI: the body's displayed element
// children other than canvases (those are screen layers of their own).
function topLevel(body) {
  return visibleKids(body).filter((kid) => kid.tagName !== '#TEXT' && kid.tagName !== 'CANVAS');
}

// Lays out the top-level elements; answers them. Translations come after
// every placement, then the content kept from earlier passes is settled
// (what settling lays out again holds no translated box, as only such
// content is kept; the second round of translations only makes sure).
function layoutTops(body) {
  const tops = topLevel(body);
  for (const el of tops) {
    if (isAbsolute(el)) placeAbs(el, VIEW);
    else place(el, 0, 0, VIEW.w, VIEW);
  }
  applyTranslations();
  settleDeferred();
  applyTranslations();
  return tops;
}

// Starts a layout pass. What a pass that failed left unsettled is
// dropped: its elements are laid out anew.
function beginPass() {
  layoutPass++;
  placedElements = [];
  pendingTranslations = [];
  for (const el of deferred) el._dfr = null;
  deferred = [];
}

// The whole page laid out anew.
function layoutPage(ctx, body, width, height) {
  measureWith(ctx);
  beginPass();
  fullFrom = layoutPass;
  VIEW = new LayoutBox(0, 0, Number(width) || 0, Number(height) || 0, true, null);
  computeAll(body);
  return layoutTops(body);
}

// Paints the laid-out page whole; answers its hit boxes (nested lists).
function paintWhole(ctx, tops) {
  paintNumber++;
  repaintRegion = null;
  pieceElements.clear();
  pictureElements.clear();
  const hits = [];
  for (const el of byZIndex(tops)) paint(ctx, el, hits, 'auto');
  return hits;
}

// Lays out the page and paints it; answers the hit list (elements and
// proxy entries of inline text, in painting order).
function layoutPaint(ctx, body, width, height) {
  const tops = layoutPage(ctx, body, width, height);
  const hits = flatHits(paintWhole(ctx, tops));
  dumpBoxes(body);
  return hits.map((hit) => (hit.proxy ? { _proxy: hit.el, _box: { x: hit.x, y: hit.y, w: hit.w, h: hit.h } } : hit.el));
}

function hiddenByAncestor(el) {
  for (let up = el; up; up = up.parentNode) {
    const c = up._c;
    if (c && (c.display === 'none' || hidesByVisibility(c.visibility))) return true;
  }
  return false;
}

// The device rectangle that repainting the element covers: its box as the
// last paint put it, grown by 4 CSS pixels on every side and rounded out
// to whole pixels. Null when the last paint did not paint it.
function repaintRect(el) {
  if (!el || el._pp !== paintNumber || !el._pr) return null;
  const grow = 4 * (Number(G.devicePixelRatio) || 1);
  const r = el._pr;
  return {
    x0: Math.floor(r.x0 - grow), y0: Math.floor(r.y0 - grow),
    x1: Math.ceil(r.x1 + grow), y1: Math.ceil(r.y1 + grow),
  };
}

// Paints the page again inside device rectangles (whole pixels, apart
// from each other), with the context's transform `m` for the page: each
// is cleared, and every element whose paint reaches it is painted,
// clipped to it. One rectangle at a time: under a clip of one whole-pixel
// rectangle the rasterizer gives each pixel what an unclipped paint gives
// it, while under a clip of several it composites text and edges through a
// mask, a level or a few apart. Paint records are not changed.
function repaintRects(ctx, body, rects, m) {
  const tops = byZIndex(topLevel(body));
  for (const r of rects) {
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    ctx.clip();
    ctx.clearRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    ctx.setTransform(m.a, m.b, m.c, m.d, m.e, m.f);
    repaintRegion = [r];
    try {
      for (const top of tops) paint(ctx, top, [], 'auto');
    } finally {
      repaintRegion = null;
    }
    ctx.restore();
  }
}

// Grows the rectangles of a repaint until each piece drawn whole that one
// meets lies inside it (see `pieceElements`).
function takeInPieces(rects, width, height) {
  let region = rects;
  for (let grown = true; grown;) {
    grown = false;
    let bounds = null;
    for (const r of region) bounds = unite(bounds, r);
    for (const el of pieceElements) {
      if (el._pp !== paintNumber || !el._pf) {
        pieceElements.delete(el);
        continue;
      }
      // Every piece lies within the element's paint.
      if (!overlaps(el._pe, bounds)) continue;
      for (const piece of el._pf) {
        if (!overlapsRegion(piece, region)) continue;
        const r = wholePixels(piece, width, height);
        if (!r) continue;
        for (let i = 0; i < region.length; i++) {
          if (overlaps(region[i], r) && !contains(region[i], r)) {
            region[i] = unite(region[i], r);
            grown = true;
          }
        }
      }
    }
    if (grown) region = mergeRegion(region);
  }
  return region;
}

// Repaints the element in its last laid-out place together with whatever
// lies under and over it there: the page is painted again, clipped to that
// rectangle (grown to take in whole the pieces drawn whole that it meets),
// skipping every element whose paint does not reach it. Hit boxes are not
// changed. Answers false when the element or an ancestor is not displayed
// or it was never laid out.
function paintOne(ctx, el) {
  if (!el || !el._box || !el._c || hiddenByAncestor(el)) return false;
  const rect = repaintRect(el);
  if (!rect) return true;
  const body = G.document && G.document.body;
  if (!body) return true;
  const canvas = ctx.canvas;
  const width = canvas && canvas._w ? canvas._w : Infinity;
  const height = canvas && canvas._h ? canvas._h : Infinity;
  const whole = wholePixels(rect, width, height);
  if (!whole) return true;
  repaintRects(ctx, body, takeInPieces([whole], width, height), ctx.getTransform());
  return true;
}

// With QZ_DOMDUMP, the box tree of the first six paints.
function dumpBoxes(body) {
  if (!QZN.domDump) return;
  G.__dumpN = (G.__dumpN || 0) + 1;
  if (G.__dumpN > 6) return;
  const walk = (el, depth) => {
    if (el.tagName === '#TEXT' || !el._box) return;
    const b = el._box;
    QZN.log('  '.repeat(depth) + el.tagName + ' ' + el._c.display + ' [' +
      [b.x, b.y, b.w, b.h].map(Math.round).join(',') + '] ' +
      textOf(el.style.cssText).slice(0, 90) + ' | ' + textOf(el._text).slice(0, 20));
    for (const kid of el.childNodes) walk(kid, depth + 1);
  };
  for (const kid of body.childNodes) walk(kid, 0);
}
