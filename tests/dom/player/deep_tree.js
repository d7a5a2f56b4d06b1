// Trees built with appendChild far deeper than markup nests. Building a
// chain reads a bounded number of parent and child links per append,
// downwards (each new element appended to the deepest) and upwards (the
// chain appended to a new element), apart from the page and in it, and so
// does the UI layer's paint of what was built in the page; reading a deep
// tree back, copying it, or finding the canvas at its bottom for a
// pointer event does not exhaust the script stack.
(function () {
  let reads = 0;
  // Counts every read of the node's parent link and child list.
  const counted = (node) => {
    for (const name of ['parentNode', 'childNodes']) {
      let value = node[name];
      Object.defineProperty(node, name, {
        get() { reads++; return value; },
        set(next) { value = next; },
      });
    }
    return node;
  };
  const levels = 3000;
  const labelled = () => {
    const node = counted(document.createElement('div'));
    node.appendChild(counted(document.createTextNode('x')));
    return node;
  };

  // The links read while `grow` takes each of `levels` new elements.
  const linksRead = (grow) => {
    reads = 0;
    for (let k = 0; k < levels; k++) grow(labelled());
    return reads;
  };
  let deepest = labelled();
  const downwards = linksRead((node) => {
    deepest.appendChild(node);
    deepest = node;
  });
  let root = labelled();
  const upwards = linksRead((node) => {
    node.appendChild(root);
    root = node;
  });
  check('links read per level, building downwards, at most 20', downwards <= 20 * levels);
  check('links read per level, building upwards, at most 20', upwards <= 20 * levels);

  // In the page: the chain grows below a painted holder, downwards, and
  // upwards by moving the chain into a new element that the holder takes
  // (two insertions a level). The paint after each lays out and paints
  // the chain down to the depth bound.
  const paintedReads = () => {
    reads = 0;
    __flushCanvases();
    __layers();
    return reads;
  };
  const below = document.createElement('div');
  document.body.appendChild(below);
  paintedReads();
  let lowest = below;
  const downwardsInPage = linksRead((node) => {
    lowest.appendChild(node);
    lowest = node;
  });
  const paintDownwards = paintedReads();
  const above = document.createElement('div');
  let chainTop = labelled();
  above.appendChild(chainTop);
  document.body.appendChild(above);
  paintedReads();
  const upwardsInPage = linksRead((node) => {
    above.appendChild(node);
    node.appendChild(chainTop);
    chainTop = node;
  });
  const paintUpwards = paintedReads();
  check('links read per level, building downwards in the page, at most 40', downwardsInPage <= 40 * levels);
  check('links read per level, building upwards in the page, at most 40', upwardsInPage <= 40 * levels);
  check('links read per level by the paints after them, at most 20', [paintDownwards <= 20 * levels, paintUpwards <= 20 * levels]);
  below.remove();
  above.remove();
  let refused = '';
  try {
    deepest = root;
    while (deepest.lastChild && deepest.lastChild.nodeType === 1) deepest = deepest.lastChild;
    deepest.appendChild(root);
  } catch (e) {
    refused = e.name;
  }
  check('the deepest element may not take the chain\'s root', refused);

  const top = document.createElement('div');
  let bottom = top;
  for (let k = 0; k < 20000; k++) bottom = bottom.appendChild(document.createElement('div'));
  bottom.id = 'bottom';
  bottom.textContent = 'end';
  top.insertBefore(document.createTextNode('start '), top.firstChild);
  document.body.appendChild(top);
  check('textContent of a 20,000-deep tree', top.textContent);
  check('getElementById in it', document.getElementById('bottom') === bottom);
  check('contains across it', top.contains(bottom));
  const copy = top.cloneNode(true);
  let copyDepth = 0;
  for (let node = copy; node.lastChild && node.lastChild.nodeType === 1; node = node.lastChild) copyDepth++;
  check('a deep copy of it', [copy.textContent, copyDepth, copy !== top]);
  // The top canvas, which takes the pointer events that no box of the
  // page takes, is found at any depth.
  const canvas = bottom.appendChild(document.createElement('canvas'));
  top.style.pointerEvents = 'none';
  __layers();
  let pressed = 0;
  canvas.addEventListener('pointerdown', () => pressed++);
  __input('pointerdown', '', '', 5, 5, 0, 1);
  check('a pointer press on a canvas at the bottom of it', pressed);
  done();
})();
