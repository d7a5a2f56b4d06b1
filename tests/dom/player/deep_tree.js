// Trees built with appendChild far deeper than markup nests. Building a
// chain reads a bounded number of parent and child links per append,
// downwards (each new element appended to the deepest) and upwards (the
// chain appended to a new element); reading a deep tree back does not
// exhaust the script stack.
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
  done();
})();
