// ---------------------------------------------------------------------
// Absolutely and fixed positioned boxes, moving laid-out boxes, and
// translations from `transform`.

// Lays out an absolutely or fixed positioned element against its
// containing box (a padding box, or the viewport).
function placeAbs(el, box) {
  const s = el._st;
  const fs = el._c.fontSize;
  const left = px(s.left, box.w, fs);
  const right = px(s.right, box.w, fs);
  const top = px(s.top, heightRef(s.top, box), fs);
  const bottom = px(s.bottom, heightRef(s.bottom, box), fs);
  let forcedW;
  let forcedH;
  if (left !== null && right !== null && !isSet(s.width)) forcedW = Math.max(0, box.w - left - right);
  if (top !== null && bottom !== null && !isSet(s.height)) forcedH = Math.max(0, box.h - top - bottom);
  place(el, 0, 0, forcedW === undefined ? box.w : forcedW, box, forcedW, forcedH);
  const b = el._box;
  let x = box.x;
  if (left !== null) x = box.x + left;
  else if (right !== null) x = box.x + box.w - right - b.w;
  let y = box.y;
  if (top !== null) y = box.y + top;
  else if (bottom !== null) y = box.y + box.h - bottom - b.h;
  // Fixed boxes inside were placed against the viewport and stay there.
  shift(el, x - b.x, y - b.y, false);
}

function shiftLines(el, dx, dy) {
  if (!el._lines) return;
  for (const line of el._lines) {
    line.y += dy;
    for (const item of line.items) {
      item.x += dx;
      item.y += dy;
    }
  }
}

// Moves the line items, in-flow element children and anonymous boxes of
// an element (its positioned children are placed after it).
function shiftContent(el, dx, dy) {
  if (dx === 0 && dy === 0) return;
  moveInside(el, dx, dy, isAbsolute, false);
}

// The children of a layout that is kept for reuse moved with it.
function movedMemo(el, dx, dy) {
  const memo = el._memo;
  if (memo) {
    memo.x += dx;
    memo.y += dy;
  }
}

function isFixed(el) {
  return el._st.position === 'fixed';
}

// Moves an element's box and everything laid out inside it. Fixed boxes
// inside stay where the viewport put them, unless `withFixed` (a
// translation moves them too, as a transformed ancestor holds them in a
// browser).
function shift(el, dx, dy, withFixed) {
  if (dx === 0 && dy === 0) return;
  const box = el._box;
  if (box) {
    box.x += dx;
    box.y += dy;
  }
  moveInside(el, dx, dy, withFixed ? null : isFixed, withFixed);
}

// Moves what is laid out inside an element: its content (lines, in-flow
// element children, anonymous boxes) and the positioned boxes placed after
// it (`_abs`: its own and those of its inline descendants) that `skip`
// does not take out; each moved child is shifted with `withFixed`. Every
// move of the content is recorded (`_mv`); content kept from an earlier
// pass only records it.
function moveInside(el, dx, dy, skip, withFixed) {
  movedMemo(el, dx, dy);
  if (el._mv) el._mv.push(dx, dy, withFixed);
  if (!el._dfr) moveFlow(el, dx, dy, withFixed);
  if (skip === isAbsolute || !el._abs) return;
  for (const kid of el._abs) if (kid._box && !(skip && skip(kid))) shift(kid, dx, dy, withFixed);
}

// Moves the line items, anonymous boxes and in-flow element children of
// an element. Its positioned boxes, also those inside its inline
// children, are not part of its flow; the children of an element that
// lays out none keep the boxes they last had.
function moveFlow(el, dx, dy, withFixed) {
  shiftLines(el, dx, dy);
  if (el._anons) for (const anon of el._anons) shift(anon, dx, dy, withFixed);
  if (NO_CHILDREN.has(el.tagName)) return;
  for (const kid of el.childNodes) {
    if (kid.tagName === '#TEXT' || !kid._c || kid._c.display === 'none' || !kid._box || isAbsolute(kid)) continue;
    shift(kid, dx, dy, withFixed);
  }
}

// The content of an element moved (its positioned boxes are not).
function moveContent(el, dx, dy, withFixed) {
  movedMemo(el, dx, dy);
  el._mv.push(dx, dy, withFixed);
  moveFlow(el, dx, dy, withFixed);
}

function sameMoves(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The end of a pass for the content kept from earlier passes: where the
// moves of this pass are those that put it where it is, it is in place;
// where they differ only by whole steps of EXACT_STEP, it is moved by the
// difference; elsewhere it is laid out again in its box and given this
// pass's moves. Laying out again may keep more content, which is settled
// in turn.
function settleDeferred() {
  for (let i = 0; i < deferred.length; i++) {
    const el = deferred[i];
    const kept = el._dfr;
    if (!kept) continue;
    el._dfr = null;
    if (sameMoves(el._mv, kept.moves)) continue;
    const moves = el._mv;
    if (moveExactly(el, kept.moves, moves)) continue;
    layoutKids(el, kept.box);
    for (let k = 0; k < moves.length; k += 3) moveContent(el, moves[k], moves[k + 1], moves[k + 2]);
  }
  deferred = [];
}

// Positions and moves that are whole multiples of this (text widths come
// in such steps) and stay below EXACT_LIMIT add up without rounding, in
// any order: then content put in place by one list of moves goes where
// another list would have put it by one move of the difference.
const EXACT_STEP = 1 / 1024;
const EXACT_LIMIT = 2 ** 30;

function exact(v) {
  return Math.abs(v) < EXACT_LIMIT && Number.isInteger(v / EXACT_STEP);
}

// Sums of the horizontal and vertical moves of a list, with the moves
// that take fixed boxes along, or null when one is not exact.
function exactSums(moves) {
  let dx = 0;
  let dy = 0;
  const withFixed = [];
  for (let k = 0; k < moves.length; k += 3) {
    if (!exact(moves[k]) || !exact(moves[k + 1])) return null;
    dx += moves[k];
    dy += moves[k + 1];
    if (moves[k + 2]) withFixed.push(moves[k], moves[k + 1]);
  }
  return exact(dx) && exact(dy) ? { dx, dy, withFixed } : null;
}

// Moves kept content from where `before` put it to where `now` puts it,
// when every position in it and every move is exact and both move fixed
// boxes the same; answers whether it did. The content's own memo already
// follows `now`.
function moveExactly(el, before, now) {
  const from = before && exactSums(before);
  const to = from && exactSums(now);
  if (!to || !sameMoves(from.withFixed, to.withFixed)) return false;
  const dx = to.dx - from.dx;
  const dy = to.dy - from.dy;
  if (!exact(dx) || !exact(dy) || !exactContent(el)) return false;
  moveFlow(el, dx, dy, false);
  return true;
}

// Whether every position that moving the content changes is exact: line
// items, boxes and the memos of the layouts below.
function exactContent(root) {
  const stack = [root];
  while (stack.length) {
    const el = stack.pop();
    if (el !== root) {
      const box = el._box;
      if (!exact(box.x) || !exact(box.y)) return false;
      const memo = el._memo;
      if (memo && (!exact(memo.x) || !exact(memo.y))) return false;
    }
    if (el._lines) {
      for (const line of el._lines) {
        if (!exact(line.y)) return false;
        for (const item of line.items) if (!exact(item.x) || !exact(item.y)) return false;
      }
    }
    if (el._anons) for (const anon of el._anons) stack.push(anon);
    for (const kid of el.childNodes) {
      if (kid.tagName === '#TEXT' || !kid._c || kid._c.display === 'none' || !kid._box || isAbsolute(kid)) continue;
      stack.push(kid);
    }
    if (el !== root && el._abs) for (const kid of el._abs) if (kid._box) stack.push(kid);
  }
  return true;
}
// The pattern of a call of each transform function, made on first use.
const TRANSFORM_CALLS = new Map();

// The first call of a transform function: its arguments' text, or null.
function transformCall(text, name) {
  let pattern = TRANSFORM_CALLS.get(name);
  if (!pattern) {
    pattern = new RegExp('(^|[^\\w-])' + name + '\\(');
    TRANSFORM_CALLS.set(name, pattern);
  }
  const at = text.search(pattern);
  if (at < 0) return null;
  const open = text.indexOf('(', at);
  const close = closingParen(text, open);
  return text.slice(open + 1, close);
}

// The translation (dx, dy) that `transform` asks for, lengths against the
// element's own border box; null when there is none.
function pendingTranslation(transform, w, h, fs) {
  if (!isSet(transform)) return null;
  const text = String(transform);
  if (text.indexOf('translate') < 0) return null;
  let dx = 0;
  let dy = 0;
  const both = transformCall(text, 'translate');
  if (both !== null) {
    const args = splitArgs(both);
    dx += px(args[0], w, fs) || 0;
    if (args.length > 1) dy += px(args[1], h, fs) || 0;
  }
  const onlyX = transformCall(text, 'translateX');
  if (onlyX !== null) dx += px(onlyX.trim(), w, fs) || 0;
  const onlyY = transformCall(text, 'translateY');
  if (onlyY !== null) dy += px(onlyY.trim(), h, fs) || 0;
  return dx === 0 && dy === 0 ? null : { dx, dy };
}

// Applies the translations that this pass's placements asked for, deeper
// boxes first: the moves of every box add up in the same order as in a
// walk of the tree that takes children before their parent.
function applyTranslations() {
  if (!pendingTranslations.length) return;
  const order = pendingTranslations.map((el, index) => ({ el, index, depth: depthOf(el) }));
  pendingTranslations = [];
  order.sort((a, b) => b.depth - a.depth || a.index - b.index);
  for (const { el } of order) {
    const tf = el._tf;
    if (!tf) continue;
    el._tf = null;
    shift(el, tf.dx, tf.dy, true);
  }
}

function depthOf(node) {
  let depth = 0;
  for (let up = node.parentNode; up; up = up.parentNode) depth++;
  return depth;
}
