// ---------------------------------------------------------------------
// Restyling after recorded page changes: only the nodes whose
// declarations changed, the subtrees put into the page, and below them
// only as far as computed styles change. A node whose declarations and
// computed style come out the same keeps its old records, so that layout
// and painting can tell changed nodes by their records.

const COMPUTED_KEYS = INHERIT.concat(['display']);

function sameComputed(a, b) {
  for (const key of COMPUTED_KEYS) if (a[key] !== b[key]) return false;
  return true;
}

function sameDeclarations(a, b) {
  if (a === b) return true;
  if (!a || !b) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  for (const key of keys) {
    if (a[key] !== b[key] || !Object.prototype.hasOwnProperty.call(b, key)) return false;
  }
  return true;
}

// The style of one node computed again from its parent's, as computeAll
// computes it. Answers 0 when nothing changed, 1 when only its
// declarations did, 2 when its computed style did.
function restyleOne(node, body) {
  const oldC = node._c;
  const oldSt = node._st;
  const parentStyle = node === body ? null : node.parentNode._c;
  const c = comp(node, parentStyle);
  if (node === body) c.display = 'block';
  else if (node.tagName !== '#TEXT' && c.display === 'inline' && FLEX_OR_GRID.test(parentStyle.display)) c.display = 'block';
  let answer = 0;
  if (oldSt && sameDeclarations(oldSt, node._st)) node._st = oldSt;
  else answer = 1;
  if (oldC && sameComputed(oldC, c)) {
    node._c = oldC;
  } else {
    node._c = c;
    answer = 2;
  }
  return answer;
}

// The node's depth below the body, or -1 when it is not in the page.
function depthInPage(node, body) {
  let depth = 0;
  for (let up = node; up; up = up.parentNode, depth++) if (up === body) return depth;
  return -1;
}

// Restyles the recorded changes of one pass. Answers the nodes whose style
// changed and the roots of the subtrees put into the page, or null when
// the 3D canvas came into the page (the holders of the 3D canvas are
// marked by a whole layout).
function restyleChanges(body, changes) {
  const restyled = [];
  const inserted = [];
  const roots = [];
  for (const node of changes.inserted) {
    const depth = depthInPage(node, body);
    if (depth >= 0) roots.push({ node, depth });
  }
  roots.sort((a, b) => a.depth - b.depth);
  for (const { node } of roots) {
    if (node._sp === layoutPass) continue;
    if (!restyleSubtree(node, body)) return null;
    inserted.push(node);
  }
  for (const node of changes.restyled) {
    if (node._sp !== layoutPass && depthInPage(node, body) >= 0) restyleDown(node, body, restyled);
  }
  return { restyled, inserted };
}

// A subtree new to the page: every node computed, marked changed and not
// painted yet.
function restyleSubtree(root, body) {
  markChanged(root);
  const stack = [root];
  while (stack.length) {
    const node = stack.pop();
    if (node._is3d) return false;
    restyleOne(node, body);
    node._sp = layoutPass;
    node._cp = layoutPass;
    node._has3d = false;
    node._pp = 0;
    for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k]);
  }
  return true;
}

// A node whose declarations may have changed, and its descendants while
// their parent's computed style changed.
function restyleDown(start, body, restyled) {
  const stack = [start];
  while (stack.length) {
    const node = stack.pop();
    const answer = restyleOne(node, body);
    if (answer === 0) continue;
    markChanged(node);
    restyled.push(node);
    if (answer === 2) for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k]);
  }
}
