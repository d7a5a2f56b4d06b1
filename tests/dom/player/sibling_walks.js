// Sibling links in long child lists. Each node keeps the place where it
// was last found, so walking a list by siblings or emptying it from either
// end searches the list a bounded number of times, and the links answer
// what the child list holds after any insertion, removal or move.
(function () {
  // Counts searches of child lists while `action` runs.
  const searches = (action) => {
    const indexOf = Array.prototype.indexOf;
    let count = 0;
    Array.prototype.indexOf = function (...args) {
      count++;
      return indexOf.apply(this, args);
    };
    try {
      action();
    } finally {
      Array.prototype.indexOf = indexOf;
    }
    return count;
  };
  const n = 20000;
  const list = document.createElement('ul');
  for (let i = 0; i < n; i++) list.appendChild(i % 3 ? document.createElement('li') : document.createTextNode('·'));
  let walked = 0;
  let elements = 0;
  check('searches while walking 20,000 children both ways, at most 10', searches(() => {
    for (let node = list.firstChild; node; node = node.nextSibling) walked++;
    for (let node = list.lastChild; node; node = node.previousSibling) walked++;
    for (let el = list.firstElementChild; el; el = el.nextElementSibling) elements++;
  }) <= 10);
  check('nodes and elements walked', [walked, elements]);
  check('searches while emptying it from the end and from the front, at most 10', searches(() => {
    while (list.childNodes.length > n / 2) list.removeChild(list.lastChild);
    while (list.firstChild) list.firstChild.remove();
  }) <= 10);

  // The links after each step of a fixed sequence of insertions, removals
  // and moves between two lists, against the places in the child lists.
  const lists = [document.createElement('div'), document.createElement('div')];
  const nodes = [];
  for (let i = 0; i < 40; i++) {
    const node = i % 4 === 3 ? document.createTextNode('t' + i) : document.createElement('b');
    nodes.push(node);
    lists[i % 2].appendChild(node);
  }
  let seed = 12345;
  const next = (limit) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % limit;
  };
  const elementAfter = (kids, at, step) => {
    for (at += step; at >= 0 && at < kids.length; at += step) if (kids[at].nodeType === 1) return kids[at];
    return null;
  };
  const wrong = [];
  for (let step = 0; step < 400; step++) {
    const node = nodes[next(nodes.length)];
    const into = lists[next(2)];
    const kind = next(4);
    if (kind === 0) into.appendChild(node);
    else if (kind === 1) into.insertBefore(node, into.childNodes[next(into.childNodes.length + 1)] || null);
    else if (kind === 2 && node.parentNode) node.parentNode.removeChild(node);
    else into.prepend(node);
    // Read in a varying order, so that every hint is tried stale.
    const order = nodes.map((_, i) => nodes[(i * 7 + step) % nodes.length]);
    for (const probe of order) {
      const parent = probe.parentNode;
      const kids = parent ? parent.childNodes : [];
      const at = kids.indexOf(probe);
      const links = [probe.nextSibling, probe.previousSibling, probe.nextElementSibling];
      const places = parent ? [kids[at + 1] || null, kids[at - 1] || null, elementAfter(kids, at, 1)] : [null, null, null];
      if (links.some((link, k) => link !== places[k])) wrong.push(step);
    }
    for (const parent of lists) {
      const kids = parent.childNodes;
      const first = elementAfter(kids, -1, 1);
      const last = elementAfter(kids, kids.length, -1);
      if (parent.firstElementChild !== first || parent.lastElementChild !== last ||
          parent.childElementCount !== parent.children.length) wrong.push(step);
    }
  }
  check('steps whose links differ from the child lists', wrong.slice(0, 5));
  done();
})();
