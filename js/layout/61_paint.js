// ---------------------------------------------------------------------
// Page painting: each element in its laid-out box, through the ordinary
// calls of the UI canvas's 2D context, so that the page becomes one
// command batch. While painting it collects the elements that take
// pointer input (hit list) and, for each element, the rectangle of device
// pixels that it and its descendants may touch (`_pe`), so that one
// canvas inside the page can be repainted alone with what lies under and
// over it.

// Each full paint has a number; `_pe` and `_pr` (an element's box in device
// pixels) belong to the paint of that number.
let paintNumber = 0;
// The device rectangle of a partial repaint: elements outside it are
// skipped. Null during a full paint.
let repaintRegion = null;

// Rectangles in device pixels: { x0, y0, x1, y1 }.
function deviceRect(ctx, x, y, w, h) {
  const m = ctx.getTransform();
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

function roundedPath(ctx, x, y, w, h, r) {
  ctx.beginPath();
  if (r > 0) ctx.roundRect(x, y, w, h, r);
  else ctx.rect(x, y, w, h);
}

function clipsOverflow(s) {
  return CLIPS.has(s.overflow) || ['hidden', 'auto', 'scroll'].includes(s.overflowX) ||
    ['hidden', 'auto', 'scroll'].includes(s.overflowY);
}

// Scale and rotation about the box's centre (translations were applied by
// layout): { scale, angle } with either null, or null for neither.
function paintTransformOf(text) {
  if (!isSet(text)) return null;
  const value = String(text);
  if (value.indexOf('scale') < 0 && value.indexOf('rotate') < 0) return null;
  let scale = null;
  const scaleArgs = transformCall(value, 'scale');
  if (scaleArgs !== null) {
    const args = splitArgs(scaleArgs);
    const n = Number(args[0]);
    if (args.length === 1 && Number.isFinite(n) && n >= 0) scale = n;
  }
  let angle = null;
  const rotateArgs = transformCall(value, 'rotate');
  if (rotateArgs !== null && /deg\s*$/.test(rotateArgs)) {
    const n = parseFloat(rotateArgs);
    if (Number.isFinite(n)) angle = (n * Math.PI) / 180;
  }
  return scale === null && angle === null ? null : { scale, angle };
}

function applyPaintTransform(ctx, tf, box) {
  const cx = box.x + box.w / 2;
  const cy = box.y + box.h / 2;
  ctx.translate(cx, cy);
  if (tf.scale !== null) ctx.scale(tf.scale, tf.scale);
  if (tf.angle !== null) ctx.rotate(tf.angle);
  ctx.translate(-cx, -cy);
}

function setShadow(ctx, shadow) {
  ctx.shadowColor = shadow.color;
  ctx.shadowBlur = shadow.blur;
  ctx.shadowOffsetX = shadow.x;
  ctx.shadowOffsetY = shadow.y;
}

function clearShadow(ctx) {
  ctx.shadowColor = 'rgba(0,0,0,0)';
  ctx.shadowBlur = 0;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 0;
}

// The source of a replaced element's picture: the canvas itself, or the
// image (loaded by the game, or by its src attribute).
function replacedSource(el) {
  if (el.tagName === 'CANVAS') return el._is3d ? null : el;
  if (el._id > 0 && (el._w || el.naturalWidth)) return el;
  const src = el.getAttribute('src');
  return src ? G.__imgFor(src) : null;
}

function paintBorders(ctx, el, box, r) {
  const sides = bordersOf(el);
  const colorOf = (b) => (b.c === 'currentColor' ? el._c.color : b.c);
  const [t, right, bottom, left] = sides;
  if (t.w > 0 && sides.every((b) => b.w === t.w && b.c === t.c)) {
    ctx.lineWidth = t.w;
    ctx.strokeStyle = colorOf(t);
    roundedPath(ctx, box.x + t.w / 2, box.y + t.w / 2, Math.max(0, box.w - t.w), Math.max(0, box.h - t.w), Math.max(0, r - t.w / 2));
    ctx.stroke();
    return;
  }
  const strip = (b, x, y, w, h) => {
    if (!(b.w > 0)) return;
    ctx.fillStyle = colorOf(b);
    ctx.fillRect(x, y, w, h);
  };
  strip(t, box.x, box.y, box.w, t.w);
  strip(right, box.x + box.w - right.w, box.y, right.w, box.h);
  strip(bottom, box.x, box.y + box.h - bottom.w, box.w, bottom.w);
  strip(left, box.x, box.y, left.w, box.h);
}

// Draws a picture at (x, y, w, h), clipped to a rounded rectangle; one
// that cannot be drawn is left out.
function drawClipped(ctx, source, clip, x, y, w, h) {
  ctx.save();
  roundedPath(ctx, clip.x, clip.y, clip.w, clip.h, clip.r);
  ctx.clip();
  try {
    ctx.drawImage(source, x, y, w, h);
  } catch (e) {
    // Left out.
  }
  ctx.restore();
}

function paintBackgroundImage(ctx, el, box, r) {
  const s = el._st;
  const url = urlOf(s.background) || urlOf(s.backgroundImage);
  if (!url) return;
  const image = G.__imgFor(url);
  if (!image) return;
  const size = backgroundSize(el, box);
  drawClipped(ctx, image, { x: box.x, y: box.y, w: box.w, h: box.h, r },
    box.x + (box.w - size) / 2, box.y + (box.h - size) / 2, size, size);
}

function paintReplaced(ctx, el, box, r) {
  if (!(box.w > 0 && box.h > 0)) return;
  const source = replacedSource(el);
  if (!source) return;
  const i = bordersOf(el)[0].w || 0;
  const inner = { x: box.x + i, y: box.y + i, w: Math.max(0, box.w - 2 * i), h: Math.max(0, box.h - 2 * i), r: Math.max(0, r - i) };
  drawClipped(ctx, source, inner, inner.x, inner.y, inner.w, inner.h);
}

// The longest start of a text (whole code points) that fits with "…"
// before the right edge; at least one code point.
function ellipsized(c, text, x, right) {
  const points = Array.from(text);
  let lo = 1;
  let hi = points.length - 1;
  if (hi < lo) return text + '\u2026';
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (x + tw(c, points.slice(0, mid).join('') + '\u2026') > right) hi = mid - 1;
    else lo = mid;
  }
  return points.slice(0, lo).join('') + '\u2026';
}

function paintText(ctx, el, hits, pe, box) {
  let extent = null;
  const ellipsis = el._st.textOverflow === 'ellipsis';
  const right = box.x + box.w;
  let shadowSet = false;
  for (const line of el._lines) {
    for (const item of line.items) {
      if (item.t !== 'text') continue;
      const c = item.c;
      ctx.font = c._font || (c._font = fontStr(c));
      ctx.fillStyle = c.color;
      ctx.textBaseline = 'middle';
      ctx.textAlign = 'left';
      const shadow = textShadowOf(c.textShadow);
      if (shadow) {
        setShadow(ctx, shadow);
        shadowSet = true;
      } else if (shadowSet) {
        ctx.shadowColor = 'rgba(0,0,0,0)';
        ctx.shadowBlur = 0;
      }
      let text = item.s;
      if (ellipsis && item.x + item.w > right + 0.5) text = ellipsized(c, text, item.x, right);
      ctx.fillText(text, item.x, item.y + item.h / 2 + c.fontSize * 0.04);
      const grow = 2 + (shadow ? Math.abs(shadow.x) + Math.abs(shadow.y) + 2 * shadow.blur : 0);
      extent = unite(extent, deviceRect(ctx, item.x - grow, item.y - grow, item.w + 2 * grow, item.h + 2 * grow));
      const owner = item.owner;
      if (owner !== el && owner && owner._inl && owner._st.pointerEvents !== 'none' && pe !== 'none') {
        hits.push({ _proxy: owner, _box: { x: item.x, y: item.y, w: item.w, h: item.h } });
      }
    }
  }
  if (shadowSet) {
    ctx.shadowColor = 'rgba(0,0,0,0)';
    ctx.shadowBlur = 0;
  }
  return extent;
}

function shownForPaint(el) {
  return el.tagName !== '#TEXT' && el._box && el._c && el._c.display !== 'none' && el._c.visibility !== 'hidden';
}

// Paints an element and everything below it; answers the device
// rectangle they may touch (or null).
function paint(ctx, el, hits, pe) {
  if (!shownForPaint(el)) return null;
  const s = el._st;
  if (repaintRegion && (el._pp !== paintNumber || !overlaps(el._pe, repaintRegion))) return null;
  const opacity = opacityOf(s.opacity);
  if (opacity <= 0.001) {
    if (!repaintRegion) el._pe = null;
    return null;
  }
  const box = el._box;
  // Fill and stroke styles are set before each use; only opacity and
  // transforms need the context's state saved around the element.
  const tf = paintTransformOf(s.transform);
  const saved = opacity < 1 || tf !== null;
  if (saved) {
    ctx.save();
    if (opacity < 1) ctx.globalAlpha = ctx.globalAlpha * opacity;
    if (tf) applyPaintTransform(ctx, tf, box);
  }
  const r = radiusOf(s.borderRadius, box.w, box.h);
  const boxRect = deviceRect(ctx, box.x, box.y, box.w, box.h);
  let extent = boxRect;

  const background = el._has3d ? null : backgroundOf(el, true);
  if (background) {
    const shadow = boxShadowOf(s.boxShadow);
    if (shadow) {
      setShadow(ctx, shadow);
      const grow = Math.abs(shadow.x) + Math.abs(shadow.y) + 2 * shadow.blur;
      extent = unite(extent, deviceRect(ctx, box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow));
    }
    ctx.fillStyle = backgroundFill(ctx, background, box);
    roundedPath(ctx, box.x, box.y, box.w, box.h, r);
    ctx.fill();
    if (shadow) clearShadow(ctx);
  }
  paintBackgroundImage(ctx, el, box, r);
  if (el.tagName === 'IMG' || el.tagName === 'CANVAS') paintReplaced(ctx, el, box, r);
  paintBorders(ctx, el, box, r);
  if (el.tagName === 'SVG') paintSvg(ctx, el, box);

  const own = pointerEventsOf(el, pe);
  if (own !== 'none' && el.tagName !== 'HTML' && el.tagName !== 'BODY' && !el._anon) hits.push(el);
  const clip = clipsOverflow(s);
  if (clip) {
    ctx.save();
    roundedPath(ctx, box.x, box.y, box.w, box.h, r);
    ctx.clip();
  }
  let inner = null;
  if (el._lines) inner = paintText(ctx, el, hits, own, box);
  inner = unite(inner, paintKids(ctx, el, hits, own));
  if (clip) {
    inner = intersect(inner, boxRect);
    ctx.restore();
  }
  extent = unite(extent, inner);
  if (!repaintRegion) {
    el._pp = paintNumber;
    el._pe = extent;
    el._pr = boxRect;
  }
  if (saved) ctx.restore();
  return extent;
}

// The element children (inline ones paint only their non-inline
// descendants, whose text came with the lines) and the anonymous boxes,
// in stacking order among siblings.
function paintKids(ctx, el, hits, pe) {
  const kids = [];
  for (const kid of el.childNodes) if (shownForPaint(kid)) kids.push(kid);
  if (el._anons) for (const anon of el._anons) kids.push(anon);
  let extent = null;
  for (const kid of byZIndex(kids)) extent = unite(extent, paintChild(ctx, kid, hits, pe));
  return extent;
}

function paintInline(ctx, el, hits, pe) {
  let extent = null;
  for (const kid of el.childNodes) {
    if (shownForPaint(kid)) extent = unite(extent, paintChild(ctx, kid, hits, pe));
  }
  return extent;
}

// Paints one child: an inline element through its descendants, any other
// box whole. `pe` is the pointer-events value the child inherits.
function paintChild(ctx, kid, hits, pe) {
  return kid._inl ? paintInline(ctx, kid, hits, pointerEventsOf(kid, pe)) : paint(ctx, kid, hits, pe);
}

// An element's own pointer-events, else the one it inherits.
function pointerEventsOf(el, pe) {
  return isSet(el._st.pointerEvents) ? el._st.pointerEvents : pe;
}
