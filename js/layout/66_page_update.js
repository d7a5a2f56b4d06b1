// ---------------------------------------------------------------------
// The UI layer's update after page changes: the changed nodes are
// restyled, the page is laid out reusing what did not change, and only
// the rectangles where the paint changed are painted again, over the
// picture that the UI canvas holds. What comes out is what a whole layout
// and paint would give: the same boxes, the same pixels, the same hit
// list. Whenever that cannot be told (a change of unknown reach, another
// window size or pixel ratio, a layout or paint of the page by anyone else
// since, __pageFull set) the page is laid out and painted whole.

// The UI canvas's context and what its picture was painted at: the layout
// pass, the window, the pixel ratio, the safe-area insets and the 3D
// canvas's holders. Null until a paint, and while one runs.
let uiPaint = null;

// Paints of the page with fewer changed pixels than this share of the
// canvas repaint those; others paint the whole page.
const REPAINT_SHARE = 0.5;

function insetText() {
  const inset = G.__safeInset;
  if (!inset || typeof inset !== 'object') return '';
  return [inset.top, inset.right, inset.bottom, inset.left].map(Number).join(',');
}

// The 3D canvas and its ancestors up to the body (none when it is not in
// the page).
function holdersOf(canvas3d, body) {
  const list = [];
  for (let up = canvas3d; up; up = up.parentNode) {
    list.push(up);
    if (up === body) return list;
  }
  return [];
}

function sameNodes(a, b) {
  return a.length === b.length && a.every((node, i) => node === b[i]);
}

// The UI layer's paint: `changes` is the page's change record since the
// last one, `canvases` the canvases inside the page that drew since,
// `canvas3d` the canvas of the 3D scene (or null). Answers the hit boxes
// of the paint: nested lists of { el, x, y, w, h } in painting order.
function pageUpdate(ctx, body, width, height, ratio, changes, canvases, canvas3d) {
  const last = uiPaint;
  uiPaint = null;
  const state = {
    ctx, pass: 0, width: Number(width) || 0, height: Number(height) || 0, ratio,
    inset: insetText(), holders: holdersOf(canvas3d, body),
  };
  const partial = !changes.whole && !G.__pageFull && last && last.ctx === ctx && last.pass === layoutPass &&
    last.width === state.width && last.height === state.height && last.ratio === ratio &&
    last.inset === state.inset && sameNodes(last.holders, state.holders);
  let hits = null;
  if (partial) {
    knownDepths = new Map();
    try {
      hits = changedUpdate(ctx, body, ratio, changes, canvases);
    } finally {
      knownDepths = null;
    }
  }
  if (!hits) hits = wholeUpdate(ctx, body, state.width, state.height, ratio);
  dumpBoxes(body);
  state.pass = layoutPass;
  uiPaint = state;
  return hits;
}

function wholeUpdate(ctx, body, width, height, ratio) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas._w, ctx.canvas._h);
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  const tops = layoutPage(ctx, body, width, height);
  return paintWhole(ctx, tops);
}

// The update from the recorded changes; null when the page is to be laid
// out whole.
function changedUpdate(ctx, body, ratio, changes, canvases) {
  measureWith(ctx);
  beginPass();
  // Where removed nodes were painted; a node moved within the page is
  // painted anew where it goes.
  const touched = [];
  for (const node of changes.removed) forgetPaint(node, touched);
  const styled = restyleChanges(body, changes);
  if (!styled) return null;
  const changedInPage = [];
  for (const node of changes.changed) {
    if (depthInPage(node, body) < 0) continue;
    markChanged(node);
    changedInPage.push(node);
  }
  const pictures = changedPictures(body);
  // Where the removed and restyled nodes and the changed pictures were
  // painted is known before the layout: when that damage is big already,
  // the laid-out page is painted whole without working out the rest.
  const canvasWidth = ctx.canvas._w;
  const canvasHeight = ctx.canvas._h;
  const known = touched.slice();
  for (const node of styled.restyled.concat(pictures)) if (node._pp === paintNumber && node._pe) known.push(node._pe);
  const bigAlready = damageIsBig(pixelRects(known, canvasWidth, canvasHeight), canvasWidth, canvasHeight);
  const tops = layoutTops(body);
  if (bigAlready) return repaintWhole(ctx, ratio, tops);
  const damaged = damagedElements(body, changes, styled, pictures, canvases);
  paintToken++;
  for (const el of damaged) {
    if (el._pp === paintNumber && el._pe) touched.push(el._pe);
    else paintedBelow(el, touched);
    el._pp = 0;
    el._pd = paintToken;
    walkAgain(el.parentNode, body);
  }
  // A node whose text, attributes or children changed is walked too, so
  // that its paint record (its extent and hit lists) no longer holds a
  // child that left it, even where nothing else moved.
  for (const node of changedInPage) walkAgain(node, body);

  // Decided again before the paint records are brought up to date, from
  // where the damaged elements were painted and where their boxes now are.
  const view = { a: ratio, b: 0, c: 0, d: ratio, e: 0, f: 0 };
  const placedNow = [];
  for (const el of damaged) if (el._box) placedNow.push(rectThrough(view, el._box.x, el._box.y, el._box.w, el._box.h));
  if (damageIsBig(pixelRects(touched.concat(placedNow), canvasWidth, canvasHeight), canvasWidth, canvasHeight)) {
    return repaintWhole(ctx, ratio, tops);
  }

  const list = dryPaint(ratio, tops);
  for (const el of damaged) if (el._pp === paintNumber && el._pe) touched.push(el._pe);
  const region = takeInPieces(mergeRegion(pixelRects(touched, canvasWidth, canvasHeight)), canvasWidth, canvasHeight);
  if (regionIsBig(region, canvasWidth, canvasHeight)) return repaintWhole(ctx, ratio, tops);
  if (region.length) repaintRects(ctx, body, region, view);
  return list;
}

// The rectangles rounded out to whole pixels of the canvas; those that
// miss it are left out.
function pixelRects(list, width, height) {
  const rects = [];
  for (const r of list) {
    const whole = wholePixels(r, width, height);
    if (whole) rects.push(whole);
  }
  return rects;
}

function regionIsBig(region, width, height) {
  let changedArea = 0;
  for (const r of region) changedArea += area(r);
  return changedArea >= REPAINT_SHARE * width * height;
}

// Whether damage in these rectangles is best painted whole: it reaches
// REPAINT_SHARE of the canvas once merged into a region, or it lies in
// more than REGION_MANY places apart, which no few rectangles cover
// tightly (each rectangle of a repaint walks the page again).
function damageIsBig(rects, width, height) {
  const apart = mergeNear(rects);
  return apart.length > REGION_MANY || regionIsBig(mergeRegion(apart), width, height);
}

// The laid-out page painted whole on the cleared canvas.
function repaintWhole(ctx, ratio, tops) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas._w, ctx.canvas._h);
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  return paintWhole(ctx, tops);
}

// Marks the node and its ancestors below the body to be walked by the dry
// walk (`_pa`).
function walkAgain(node, body) {
  for (let up = node; up && up !== body && up._pa !== paintToken; up = up.parentNode) up._pa = paintToken;
}

// A damaged element that the last paint did not paint as a box (it was
// inline, not displayed or new): where that paint put the boxes inside it
// goes into `touched` (the outermost ones), since its clip, opacity,
// transform or stacking may now change them. Each node is looked at once a
// pass, so that a subtree put in whole, none of it painted yet, is walked
// once.
function paintedBelow(root, touched) {
  const stack = [root];
  while (stack.length) {
    const node = stack.pop();
    for (const kid of node.childNodes) {
      if (kid.tagName === '#TEXT' || kid._below === paintToken) continue;
      kid._below = paintToken;
      if (kid._pp !== paintNumber) stack.push(kid);
      else if (kid._pe) touched.push(kid._pe);
    }
  }
}

// The context of the dry walk: it records nothing.
let dryContext = null;

// A subtree that left the page is no longer on the canvas: where its
// painted boxes were goes into `touched` (the outermost ones: an
// element's paint holds its descendants', but an inline element has none
// of its own). A node moved into the subtree since it was painted was
// painted elsewhere: its paint counts unless the outer paint holds it. A
// subtree forgotten already in this pass is not walked again, so that a
// chain whose root was moved on every level is forgotten in linear time.
function forgetPaint(root, touched) {
  const stack = [root, null];
  while (stack.length) {
    const outer = stack.pop();
    const node = stack.pop();
    if (node._forgotten === layoutPass) continue;
    node._forgotten = layoutPass;
    const painted = node._pp === paintNumber && !!node._pe;
    const held = painted && outer && contains(outer, node._pe);
    if (painted && !held) touched.push(node._pe);
    node._pp = 0;
    for (const kid of node.childNodes) stack.push(kid, held ? outer : painted ? node._pe : outer);
  }
}

// Paints the changed parts of the page on a context that records nothing,
// to bring their paint records up to date; answers the hit boxes.
function dryPaint(ratio, tops) {
  if (!dryContext) dryContext = new G.CanvasRenderingContext2D({ _record() {} });
  const dry = dryContext;
  dry.setTransform(ratio, 0, 0, ratio, 0, 0);
  const hits = [];
  dryWalk = true;
  wholeDepth = 0;
  try {
    for (const el of byZIndex(tops)) paintChild(dry, el, hits, 'auto');
  } finally {
    dryWalk = false;
  }
  return hits;
}

// Elements that draw a picture whose source, size or content changed
// since they were painted. Images are laid out again too: their natural
// size is part of their layout.
function changedPictures(body) {
  const changed = [];
  for (const el of pictureElements) {
    if (depthInPage(el, body) < 0) {
      pictureElements.delete(el);
      continue;
    }
    if (el._pp === paintNumber && pictureState(el) !== el._pic) {
      markChanged(el);
      changed.push(el);
    }
  }
  return changed;
}

// The SVG element whose paint draws the node (the outermost one around
// it), or null.
function svgHolder(node, body) {
  let holder = null;
  for (let up = node; up && up !== body; up = up.parentNode) if (up.tagName === 'SVG') holder = up;
  return holder;
}

// The elements whose paint may have changed: laid out in this pass to
// another box, lines or style than they were painted with; restyled and
// no longer laid out; drawing an SVG with a changed node; drawing a
// changed picture; canvases that drew.
function damagedElements(body, changes, styled, pictures, canvases) {
  const damaged = new Set();
  for (const node of styled.restyled) {
    const holder = svgHolder(node, body);
    if (holder) damaged.add(holder);
    else if (node.tagName !== '#TEXT' && node._placed !== layoutPass) paintsLeft(node, damaged, styled.restacked.has(node));
  }
  for (const node of changes.changed) {
    const holder = svgHolder(node, body);
    if (holder && depthInPage(holder, body) >= 0) damaged.add(holder);
  }
  for (const el of pictures) damaged.add(el);
  for (const canvas of canvases) if (canvas._box && depthInPage(canvas, body) >= 0) damaged.add(canvas);
  for (const el of placedElements) if (paintedOtherwise(el)) damaged.add(el);
  return damaged;
}

// A restyled element that is not laid out as a box in this pass (it is
// no longer displayed, or it is inline): the boxes it and its descendants
// painted last are damaged, the outermost ones, down to the boxes laid out
// in this pass (those are compared with their paint). An inline element
// paints no box of its own, so the positioned boxes inside it are looked
// for below it. The boxes that an inline element holds are damaged also
// where they are laid out in this pass when its z-index changed
// (`restacked`: they move in its block's painting order) or when it was
// painted as a box (its clip, opacity or transform no longer holds them).
function paintsLeft(root, damaged, restacked) {
  const stack = [root, restacked];
  while (stack.length) {
    const through = stack.pop();
    const node = stack.pop();
    if (node.tagName === '#TEXT') continue;
    const painted = node._pp === paintNumber;
    if (node._placed === layoutPass) {
      if (through && painted) damaged.add(node);
      continue;
    }
    if (painted) {
      damaged.add(node);
      if (!node._inl) continue;
    }
    for (const kid of node.childNodes) stack.push(kid, through || painted);
  }
}

// Whether an element laid out in this pass differs from its last paint.
function paintedOtherwise(el) {
  if (el._pp !== paintNumber) return true;
  const b = el._box;
  const p = el._pb;
  if (b.x !== p.x || b.y !== p.y || b.w !== p.w || b.h !== p.h) return true;
  if (el._st !== el._pst || el._c !== el._pc) return true;
  if (el._lines !== el._plines && !sameLines(el._lines, el._plines)) return true;
  if (el._anons !== el._panons) {
    if (!sameAnonymousBoxes(el._anons, el._panons)) return true;
    el._panons = el._anons;
  }
  return false;
}

function sameLines(a, b) {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const la = a[i];
    const lb = b[i];
    if (la.y !== lb.y || la.h !== lb.h || la.w !== lb.w || la.items.length !== lb.items.length) return false;
    for (let k = 0; k < la.items.length; k++) {
      const p = la.items[k];
      const q = lb.items[k];
      if (p.t !== q.t || p.x !== q.x || p.y !== q.y || p.w !== q.w || p.h !== q.h) return false;
      if (p.t === 'text' ? p.s !== q.s || p.c !== q.c || p.owner !== q.owner : p.el !== q.el) return false;
    }
  }
  return true;
}

// Anonymous boxes are made anew by every layout of their container: when
// the new ones are the old ones over again, they take over their paint
// records.
function sameAnonymousBoxes(fresh, old) {
  if (!fresh || !old || fresh.length !== old.length) return false;
  for (let i = 0; i < fresh.length; i++) {
    const a = fresh[i];
    const b = old[i];
    if (b._pp !== paintNumber || a._text !== b._text || !sameComputed(a._c, b._c)) return false;
    // Their lines follow from their text, style and box.
    const p = b._pb;
    if (a._box.x !== p.x || a._box.y !== p.y || a._box.w !== p.w || a._box.h !== p.h) return false;
  }
  for (let i = 0; i < fresh.length; i++) takePaintRecord(fresh[i], old[i]);
  return true;
}

function takePaintRecord(to, from) {
  keepPaintRecord(to, from._pe, from._pr, from._ph, from._pf, from._pic);
  pieceElements.delete(from);
  pictureElements.delete(from);
}
