// ---------------------------------------------------------------------
// Page painting: each element in its laid-out box, through the ordinary
// calls of the UI canvas's 2D context, so that the page becomes one
// command batch. While painting it keeps, for each element, the hit boxes
// of the elements of its subtree that take pointer input (`_ph`, nested
// lists in painting order), the rectangle of device pixels that it and its descendants may
// touch (`_pe`) and what it was painted from, so that a part of the page
// can be painted again alone with what lies under and over it.

// Each whole paint has a number; an element's paint record (`_pe`, `_pr`
// its box in device pixels, `_ph` and the rest) belongs to the paint of
// that number (`_pp`).
let paintNumber = 0;
// The device rectangles of a partial repaint: elements outside them are
// skipped and paint records are left as they are. Null otherwise.
let repaintRegion = null;
// Set during the dry walk, which paints the changed parts of the page on a
// context that records nothing, to bring their paint records up to date.
// There elements marked with the walk's token in `_pd` are painted whole,
// their ancestors (`_pa`) are walked, and any other element painted before
// keeps its record (unless it lies inside a changed one: `wholeDepth`).
let dryWalk = false;
let paintToken = 0;
let wholeDepth = 0;

const NO_HITS = Object.freeze([]);

// Elements whose paint has pieces that come out the same only when drawn
// whole (`_pf`, their device rectangles): pictures, gradients, shadows,
// scaled and rotated content (filtered as they are drawn), and the
// corners of rounded boxes (curves cut by a clip are rasterized a little
// otherwise). A partial repaint takes each piece in whole or not at all.
// Elements that draw pictures (`_pic`, the state of their pictures when
// painted).
const pieceElements = new Set();
const pictureElements = new Set();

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
  const colorOf = (b) => (isCurrentColor(b.c) ? el._c.color : b.c);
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

// The device rectangle that a text may touch: its measured width and a
// font's height around its middle (at least its line), with room for
// glyphs that reach past their advance. `m` is the context's transform.
function textRect(m, item, grow) {
  const fs = item.c.fontSize;
  const half = Math.max(item.h / 2, 0.8 * fs) + grow;
  const side = 0.25 * fs + grow;
  return rectThrough(m, item.x - side, item.y + item.h / 2 - half, item.w + 2 * side, 2 * half);
}

// A move in user units that takes what lies in the device rectangle
// `reach` wholly above the canvas; null when `m` cannot be undone.
function moveAboveCanvas(m, reach) {
  const det = m.a * m.d - m.b * m.c;
  if (!Number.isFinite(det) || Math.abs(det) < 1e-12) return null;
  // Whole device pixels up, past the sprite borders and anti-aliasing
  // around the glyphs.
  const up = -Math.ceil(reach.y1 + 16);
  return { x: (-m.c * up) / det, y: (m.a * up) / det };
}

// Letter-spaced text, a character at a time where its width puts each.
// With a shadow, as a browser draws one text's shadow under the whole
// text, the characters' shadows go first: the characters are drawn above
// the canvas with a shadow offset that brings each shadow back to its
// place (the canvas moves a text's shadow in user units under the
// transform, as the text moves), then the characters over them.
function drawSpaced(ctx, m, spaced, x, baseline, shadow, reach) {
  const { characters, offsets } = spaced;
  const away = shadow ? moveAboveCanvas(m, reach) : null;
  if (away) {
    ctx.shadowOffsetX = shadow.x - away.x;
    ctx.shadowOffsetY = shadow.y - away.y;
    for (let k = 0; k < characters.length; k++) {
      if (!BLANK_ONLY.test(characters[k])) ctx.fillText(characters[k], x + offsets[k] + away.x, baseline + away.y);
    }
    ctx.shadowColor = 'rgba(0,0,0,0)';
    ctx.shadowBlur = 0;
    ctx.shadowOffsetX = shadow.x;
    ctx.shadowOffsetY = shadow.y;
  }
  for (let k = 0; k < characters.length; k++) {
    if (!BLANK_ONLY.test(characters[k])) ctx.fillText(characters[k], x + offsets[k], baseline);
  }
}

// The first text shadow of a computed style, read once per style.
function textShadowOfStyle(c) {
  if (c._ts === undefined) c._ts = textShadowOf(c.textShadow);
  return c._ts;
}

// Paints the text of the element's lines (the dry walk only works out
// where); answers the rectangle it may touch, and unites the rectangles
// of shadowed texts into `marks.shadowed`.
function paintText(ctx, m, el, hits, box, marks) {
  let extent = null;
  const drawing = !dryWalk;
  const ellipsis = el._st.textOverflow === 'ellipsis';
  const right = box.x + box.w;
  let shadowSet = false;
  for (const line of el._lines) {
    for (const item of line.items) {
      // Text of an inline element with visibility hidden (or collapse)
      // takes its place in the line and shows nothing.
      if (item.t !== 'text' || hidesByVisibility(item.c.visibility)) continue;
      const c = item.c;
      const shadow = textShadowOfStyle(c);
      // A cut text keeps at least one code point before its "…", which
      // can reach past the piece's own width.
      let text = item.s;
      let drawn = item;
      if (ellipsis && item.x + item.w > right + 0.5) {
        text = ellipsized(c, text, item.x, right);
        const w = tw(c, text);
        if (w > item.w) drawn = { c, x: item.x, y: item.y, w, h: item.h };
      }
      // Letter-spaced text is drawn a character at a time, where its
      // width puts each; what it touches is where they are drawn.
      const spacing = letterSpacingOf(c);
      const spaced = spacing !== 0 ? spacedCharacters(c, text, spacing) : null;
      if (spaced) {
        const x0 = Math.min(drawn.x, item.x + spaced.left);
        const x1 = Math.max(drawn.x + drawn.w, item.x + spaced.right);
        drawn = { c, x: x0, y: item.y, w: x1 - x0, h: item.h };
      }
      if (drawing) {
        ctx.font = c._font || (c._font = fontStr(c));
        ctx.fillStyle = c.color;
        ctx.textBaseline = 'middle';
        ctx.textAlign = 'left';
        if (shadow) {
          setShadow(ctx, shadow);
          shadowSet = true;
        } else if (shadowSet) {
          ctx.shadowColor = 'rgba(0,0,0,0)';
          ctx.shadowBlur = 0;
        }
        const baseline = item.y + item.h / 2 + c.fontSize * 0.04;
        if (spaced) drawSpaced(ctx, m, spaced, item.x, baseline, shadow, textRect(m, drawn, 2 * c.fontSize));
        else ctx.fillText(text, item.x, baseline);
      }
      const grow = 2 + (shadow ? Math.abs(shadow.x) + Math.abs(shadow.y) + 2 * shadow.blur : 0);
      const touched = textRect(m, drawn, grow);
      extent = unite(extent, touched);
      if (shadow) marks.shadowed = unite(marks.shadowed, touched);
      // The owner's pointer-events as it inherits them through the inline
      // elements around it, as a box's come down the paint.
      const owner = item.owner;
      if (owner !== el && owner && owner._inl && owner._c.pointerEvents !== 'none') {
        hits.push({ el: owner, x: item.x, y: item.y, w: item.w, h: item.h, proxy: true });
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
  return el.tagName !== '#TEXT' && el._box && el._c && el._c.display !== 'none' && !hidesByVisibility(el._c.visibility);
}

function drawsPictures(el) {
  const s = el._st;
  return el.tagName === 'IMG' || el.tagName === 'CANVAS' || isSet(s.backgroundImage) || /url\(/.test(textOf(s.background));
}

// The state of an element's pictures: which source each draws, at what
// size and version. The element is painted again when this changed.
function pictureState(el) {
  const s = el._st;
  let state = '';
  const url = urlOf(s.background) || urlOf(s.backgroundImage);
  if (url) state += sourceState(G.__imgFor(url));
  if (el.tagName === 'IMG' || el.tagName === 'CANVAS') {
    state += '|' + sourceState(replacedSource(el)) + '|' + el.naturalWidth + 'x' + el.naturalHeight;
  }
  return state;
}

function sourceState(source) {
  if (!source) return '-';
  return source._id + ':' + (source._w || source.naturalWidth || 0) + 'x' + (source._h || source.naturalHeight || 0) +
    ':' + (source._version || 0);
}

// The four corners of a rounded box, each a square of its radius, in
// device pixels from its device box; the whole box when the transform
// turns it.
function addCorners(m, boxRect, r, pieces) {
  if (m.b !== 0 || m.c !== 0) {
    pieces.push(boxRect);
    return;
  }
  const rx = r * Math.abs(m.a) + 1;
  const ry = r * Math.abs(m.d) + 1;
  const { x0, y0, x1, y1 } = boxRect;
  pieces.push({ x0: x0 - 1, y0: y0 - 1, x1: x0 + rx, y1: y0 + ry }, { x0: x1 - rx, y0: y0 - 1, x1: x1 + 1, y1: y0 + ry },
    { x0: x0 - 1, y0: y1 - ry, x1: x0 + rx, y1: y1 + 1 }, { x0: x1 - rx, y0: y1 - ry, x1: x1 + 1, y1: y1 + 1 });
}

// What a whole or dry paint keeps of an element.
function keepPaintRecord(el, extent, boxRect, hits, pieces, pictures) {
  const box = el._box;
  el._pp = paintNumber;
  el._pe = extent;
  el._pr = boxRect;
  el._ph = hits;
  el._pb = { x: box.x, y: box.y, w: box.w, h: box.h };
  el._pst = el._st;
  el._pc = el._c;
  el._plines = el._lines;
  el._panons = el._anons;
  el._pf = pieces;
  if (pieces) pieceElements.add(el);
  else pieceElements.delete(el);
  el._pic = pictures;
  if (pictures !== null) pictureElements.add(el);
  else pictureElements.delete(el);
}

// Paints an element and everything below it; answers the device
// rectangle they may touch (or null). The element's hit list goes into
// `hits`, its parent's.
function paint(ctx, el, hits, pe) {
  if (!shownForPaint(el)) return null;
  const s = el._st;
  if (repaintRegion && (el._pp !== paintNumber || !overlapsRegion(el._pe, repaintRegion))) return null;
  const recording = !repaintRegion;
  const opacity = opacityOf(s.opacity);
  if (opacity <= 0.001) {
    if (recording) keepPaintRecord(el, null, null, NO_HITS, null, null);
    return null;
  }
  const whole = dryWalk && el._pd === paintToken;
  if (whole) wholeDepth++;
  // The dry walk records nothing: it keeps only what moves the context
  // (transforms) and works out where the paint goes.
  const drawing = !dryWalk;
  const own = recording ? [] : hits;
  const marks = { pieces: [], shadowed: null };
  const box = el._box;
  // Fill and stroke styles are set before each use; only opacity and
  // transforms need the context's state saved around the element.
  const tf = paintTransformOf(s.transform);
  const faded = drawing && opacity < 1;
  const saved = faded || tf !== null;
  if (saved) {
    ctx.save();
    if (faded) ctx.globalAlpha = ctx.globalAlpha * opacity;
    if (tf) applyPaintTransform(ctx, tf, box);
  }
  const m = ctx.getTransform();
  const r = radiusOf(s.borderRadius, box.w, box.h);
  const boxRect = rectThrough(m, box.x, box.y, box.w, box.h);
  let extent = boxRect;

  const background = el._has3d ? null : backgroundOf(el, true);
  if (background) {
    const shadow = boxShadowOf(s.boxShadow);
    if (shadow) {
      if (drawing) setShadow(ctx, shadow);
      const grow = Math.abs(shadow.x) + Math.abs(shadow.y) + 2 * shadow.blur;
      const shadowRect = rectThrough(m, box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow);
      extent = unite(extent, shadowRect);
      marks.pieces.push(shadowRect);
    }
    if (drawing) {
      ctx.fillStyle = backgroundFill(ctx, background, box);
      roundedPath(ctx, box.x, box.y, box.w, box.h, r);
      ctx.fill();
      if (shadow) clearShadow(ctx);
    }
    // A gradient's colours step from where its fill begins.
    if (background.indexOf('linear-gradient(') >= 0) marks.pieces.push(boxRect);
  }
  // Pictures are drawn by the paints that record commands; the dry walk
  // needs only where they go.
  const pictures = drawsPictures(el);
  if (pictures) {
    if (drawing) {
      paintBackgroundImage(ctx, el, box, r);
      if (el.tagName === 'IMG' || el.tagName === 'CANVAS') paintReplaced(ctx, el, box, r);
    }
    marks.pieces.push(boxRect);
  }
  if (r > 0) addCorners(m, boxRect, r, marks.pieces);
  if (drawing) paintBorders(ctx, el, box, r);
  if (el.tagName === 'SVG') extent = unite(extent, paintSvg(ctx, el, box));

  const ownPe = pointerEventsOf(el, pe);
  if (ownPe !== 'none' && el.tagName !== 'HTML' && el.tagName !== 'BODY' && !el._anon) {
    own.push({ el, x: box.x, y: box.y, w: box.w, h: box.h, proxy: false });
  }
  const clip = clipsOverflow(s);
  if (clip && drawing) {
    ctx.save();
    roundedPath(ctx, box.x, box.y, box.w, box.h, r);
    ctx.clip();
  }
  let inner = null;
  if (el._lines) inner = paintText(ctx, m, el, own, box, marks);
  inner = unite(inner, paintKids(ctx, el, own, ownPe));
  if (clip) {
    inner = intersect(inner, boxRect);
    if (drawing) ctx.restore();
  }
  extent = unite(extent, inner);
  if (saved) ctx.restore();
  if (whole) wholeDepth--;
  if (recording) {
    if (marks.shadowed) marks.pieces.push(marks.shadowed);
    // Scaled or rotated content is drawn through filtering throughout.
    const pieces = tf ? [extent] : marks.pieces.length ? marks.pieces : null;
    keepPaintRecord(el, extent, boxRect, own, pieces, pictures ? pictureState(el) : null);
    hits.push(own);
  }
  return extent;
}

// The element children (inline ones paint only their non-inline
// descendants, whose text came with the lines) and the anonymous boxes,
// in stacking order among siblings. An element that lays out no children
// paints none either (a canvas's are its fallback, shown by no browser
// that runs scripts): one moved into it keeps a box of where it was.
function paintKids(ctx, el, hits, pe) {
  if (NO_CHILDREN.has(el.tagName)) return null;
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
// box whole. `pe` is the pointer-events value the child inherits. The dry
// walk keeps the record of a child that did not change.
function paintChild(ctx, kid, hits, pe) {
  if (kid._inl) return paintInline(ctx, kid, hits, pointerEventsOf(kid, pe));
  if (dryWalk && wholeDepth === 0 && kid._pd !== paintToken && kid._pa !== paintToken && kid._pp === paintNumber) {
    hits.push(kid._ph);
    return kid._pe;
  }
  return paint(ctx, kid, hits, pe);
}

// The hit boxes of a paint (nested lists of { el, x, y, w, h, proxy },
// the element's box as painted or, for `proxy`, the rectangle of a piece
// of its inline text) in painting order, as one list.
function flatHits(list) {
  const out = [];
  const stack = [list, 0];
  while (stack.length) {
    const at = stack.pop();
    const items = stack.pop();
    for (let i = at; i < items.length; i++) {
      const item = items[i];
      if (Array.isArray(item)) {
        stack.push(items, i + 1, item, 0);
        break;
      }
      out.push(item);
    }
  }
  return out;
}

// An element's own pointer-events, else the one it inherits.
function pointerEventsOf(el, pe) {
  return isSet(el._st.pointerEvents) ? el._st.pointerEvents : pe;
}
