// Trees, text and fragments.
(function () {
  const body = document.body;
  const tags = (el) => Array.from(el.childNodes).map((n) => (n.nodeType === 3 ? '#' + n.textContent : n.tagName)).join(',');

  const list = document.createElement('ul');
  body.appendChild(list);
  const a = document.createElement('li');
  const b = document.createElement('li');
  const c = document.createElement('li');
  a.id = 'a'; b.id = 'b'; c.id = 'c';
  list.appendChild(a);
  list.appendChild(c);
  list.insertBefore(b, c);
  check('insertBefore order', Array.from(list.children).map((e) => e.id).join(','));
  check('siblings', [a.nextSibling.id, c.previousSibling.id, a.nextElementSibling.id, c.nextSibling === null].join(','));
  check('first and last', [list.firstChild.id, list.lastChild.id, list.firstElementChild.id, list.lastElementChild.id, list.childElementCount].join(','));
  list.insertBefore(c, a);
  check('moving a child', Array.from(list.children).map((e) => e.id).join(','));
  list.appendChild(c);
  check('append moves', Array.from(list.children).map((e) => e.id).join(','));
  list.removeChild(b);
  check('removeChild', [list.children.length, b.parentNode === null].join(','));
  a.remove();
  check('remove', [list.children.length, a.parentNode === null, list.contains(c), list.contains(a), body.contains(c)].join(','));

  const box = document.createElement('div');
  box.appendChild(document.createTextNode('one'));
  box.append('two', document.createElement('span'));
  check('append texts', tags(box));
  check('textContent of tree', box.textContent);
  check('nodeType', [box.nodeType, box.firstChild.nodeType].join(','));
  check('hasChildNodes', [box.hasChildNodes(), document.createElement('p').hasChildNodes()].join(','));
  box.textContent = '';
  check('textContent empty removes children', [box.childNodes.length, box.textContent].join(','));

  const frag = document.createDocumentFragment();
  for (const name of ['x', 'y', 'z']) {
    const el = document.createElement('i');
    el.className = name;
    frag.appendChild(el);
  }
  const holder = document.createElement('div');
  holder.appendChild(document.createElement('b'));
  holder.appendChild(frag);
  check('fragment appended', [Array.from(holder.children).map((e) => e.tagName + '.' + e.className).join(','), frag.childNodes.length].join('|'));
  const frag2 = document.createDocumentFragment();
  frag2.appendChild(document.createElement('em'));
  frag2.appendChild(document.createElement('s'));
  holder.insertBefore(frag2, holder.children[1]);
  check('fragment insertBefore', [Array.from(holder.children).map((e) => e.tagName).join(','), frag2.childNodes.length].join('|'));
  const frag3 = document.createDocumentFragment();
  frag3.appendChild(document.createElement('q'));
  frag3.appendChild(document.createElement('u'));
  holder.prepend(frag3);
  check('fragment prepend', [Array.from(holder.children).map((e) => e.tagName).join(','), frag3.childNodes.length].join('|'));

  const replaced = document.createElement('div');
  replaced.appendChild(document.createElement('p'));
  replaced.replaceChildren(document.createElement('h1'), 'text');
  check('replaceChildren', tags(replaced));
  const old = replaced.firstChild;
  const fresh = document.createElement('h2');
  old.replaceWith(fresh);
  check('replaceWith', [tags(replaced), old.parentNode === null].join('|'));

  const source = document.createElement('div');
  source.setAttribute('data-kind', 'deep');
  source.className = 'one two';
  source.appendChild(document.createElement('p')).appendChild(document.createElement('span'));
  const shallow = source.cloneNode(false);
  const deep = source.cloneNode(true);
  check('cloneNode', [shallow.childNodes.length, deep.childNodes.length, deep.firstChild.firstChild.tagName, deep.className, deep.dataset.kind, deep.getAttribute('data-kind')].join(','));

  const outer = document.createElement('div');
  const inner = document.createElement('div');
  outer.appendChild(inner);
  let caught = 'none';
  try {
    inner.appendChild(outer);
  } catch (e) {
    caught = e.name;
  }
  check('append into own descendant', [caught, inner.parentNode === outer, outer.parentNode === null, inner.childNodes.length].join(','));
  caught = 'none';
  try {
    outer.appendChild(outer);
  } catch (e) {
    caught = e.name;
  }
  check('append into itself', caught);
  caught = 'none';
  try {
    inner.insertBefore(outer, null);
  } catch (e) {
    caught = e.name;
  }
  check('insertBefore into own descendant', caught);

  const p = document.createElement('p');
  p.innerHTML = 'fish &amp; chips';
  check('innerHTML entity', [p.childNodes.length, p.firstChild.nodeType, p.textContent].join(','));
  p.innerHTML = '<b>bold</b> and <i>it</i>';
  check('innerHTML markup', [tags(p), p.textContent].join('|'));
  p.textContent = 'plain';
  check('textContent', [p.textContent, p.innerHTML].join(','));
  check('outerHTML', document.createElement('section').outerHTML);

  const t = document.createTextNode('abc');
  t.data = 'xyz';
  check('text node data', [t.nodeValue, t.textContent, document.createElement('a').nodeValue].join(','));

  check('getElementById', [document.getElementById('c') === c, document.getElementById('missing')].join(','));
  done();
})();
