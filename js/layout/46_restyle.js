// ---------------------------------------------------------------------
// Restyling after recorded page changes: only the nodes whose
// declarations changed, the subtrees put into the page, and below them
// only as far as computed styles change. A node whose declarations and
// computed style come out the same keeps its old records, so that layout
// and painting can tell changed nodes by their records.

const COMPUTED_KEYS = INHERIT.concat(['display', 'beyondDepth']);

function sameComputed(a, b) {
  for (const key of COMPUTED_KEYS) if (a[key] !== b[key]) return false;
  return true;
}

// The DOM script's comparison of declaration records.
const sameDeclarations = G.__sameDeclarations;

// The style of one node `depth` levels below the body computed again from
// its parent's, as computeAll computes it (a parent left out as too deep
// may have none). Answers 0 when nothing changed, 1 when only its
// declarations did, 2 when its computed style did.
function restyleOne(node, body, depth) {
  const oldC = node._c;
  const oldSt = node._st;
  const parentStyle = node === body ? null : node.parentNode._c || null;
  const c = layoutStyle(node, parentStyle, depth, node === body);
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

// Depths below the body by node, kept while the UI layer's update of the
// page changes runs (the tree does not change meanwhile), so that the
// ancestors that many changed nodes share are walked once. Null otherwise.
let knownDepths = null;

// The node's depth below the body, or -1 when it is not in the page.
function depthInPage(node, body) {
  const known = knownDepths || new Map();
  const path = [];
  let depth = -1;
  for (let up = node; up; up = up.parentNode) {
    if (up === body) {
      depth = 0;
      break;
    }
    const kept = known.get(up);
    if (kept !== undefined) {
      depth = kept;
      break;
    }
    path.push(up);
  }
  for (let i = path.length - 1; i >= 0; i--) {
    if (depth >= 0) depth++;
    known.set(path[i], depth);
  }
  return depth;
}

// Restyles the recorded changes of one pass. Answers the nodes whose style
// changed, those of them whose z-index changed (`restacked`) and the roots
// of the subtrees put into the page, or null when the 3D canvas came into
// the page (the holders of the 3D canvas are marked by a whole layout).
function restyleChanges(body, changes) {
  const restyled = [];
  const restacked = new Set();
  const inserted = [];
  const roots = [];
  for (const node of changes.inserted) {
    const depth = depthInPage(node, body);
    if (depth >= 0) roots.push({ node, depth });
  }
  roots.sort((a, b) => a.depth - b.depth);
  for (const { node, depth } of roots) {
    if (node._sp === layoutPass) continue;
    if (!restyleSubtree(node, body, depth)) return null;
    inserted.push(node);
  }
  for (const node of changes.restyled) {
    if (node._sp === layoutPass) continue;
    const depth = depthInPage(node, body);
    if (depth >= 0) restyleDown(node, body, restyled, restacked, depth);
  }
  return { restyled, restacked, inserted };
}

// A subtree new to the page, its root `depth` levels below the body: every
// node computed, marked changed and not painted yet, down to the elements
// left out as too deep.
function restyleSubtree(root, body, depth) {
  markChanged(root);
  const stack = [root, depth];
  while (stack.length) {
    const level = stack.pop();
    const node = stack.pop();
    if (node._is3d) return false;
    restyleOne(node, body, level);
    node._sp = layoutPass;
    node._cp = layoutPass;
    node._has3d = false;
    node._pp = 0;
    if (tooDeep(node)) continue;
    for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k], level + 1);
  }
  return true;
}

// A node `depth` levels below the body whose declarations may have
// changed, and its descendants while their parent's computed style
// changed, down to the elements left out as too deep.
function restyleDown(start, body, restyled, restacked, depth) {
  const stack = [start, depth];
  while (stack.length) {
    const level = stack.pop();
    const node = stack.pop();
    const z = node._st ? zIndexOf(node) : 0;
    const answer = restyleOne(node, body, level);
    if (answer === 0) continue;
    markChanged(node);
    restyled.push(node);
    if (zIndexOf(node) !== z) restacked.add(node);
    if (answer === 2 && !tooDeep(node)) {
      for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k], level + 1);
    }
  }
}
