// Markup written into innerHTML: the tree it makes, attributes, and what
// becomes text.
(function () {
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  // Element and text nodes only (the browser also keeps comment nodes).
  const shape = (node) => {
    if (node.nodeType === 3) return JSON.stringify(node.textContent);
    const kids = Array.from(node.childNodes).filter((n) => n.nodeType === 1 || n.nodeType === 3).map(shape);
    return node.nodeName.toLowerCase() + (kids.length ? '(' + kids.join(',') + ')' : '');
  };
  const parse = (markup) => {
    holder.innerHTML = markup;
    return Array.from(holder.childNodes).filter((n) => n.nodeType === 1 || n.nodeType === 3).map(shape).join(',');
  };
  check('classes, text, br and a self-closed span', parse('<div class="a b">hi<br><span/></div>'));
  check('classes of parsed elements', [holder.firstChild.classList.contains('a'), holder.firstChild.classList.contains('b')].join(','));
  check('text after a self-closed span', parse('<div>hi<span/>after</div>'));
  check('a stray end tag is ignored', parse('a</div>b'));
  check('an outer end tag closes the inner elements', parse('<div><p><span>x</div>y'));
  check('elements left open end with the text', parse('<section><em>open'));
  check('list items without end tags', parse('<ul><li>one<li>two</ul>'));
  check('comments are skipped', parse('a<!-- c <b>x</b> -->b'));
  check('a lone < is text', parse('a < b <3'));
  check('white space alone makes a text node', parse('<p> </p>'));
  check('end tag with blanks before >', parse('<b>x</b >y'));
  check('void tags take no children', parse('<img src="x.png">a<input>b<hr>c'));
  check('inline SVG', parse('<svg viewBox="0 0 24 24"><path d="M0 0"/><circle r="2"></circle></svg>'));

  parse('<input type="text" name=\'n\' value=v disabled data-x-y="7">');
  const input = holder.firstChild;
  check('quoted, single-quoted, unquoted and empty attributes',
    ['type', 'name', 'value', 'disabled'].map((a) => input.getAttribute(a)).join('|'));
  check('data attributes reach the dataset', input.dataset.xY);
  parse('<div title="a &amp; b &lt;c&gt;" id = "spaced">');
  check('entities in attributes', holder.firstChild.getAttribute('title'));
  check('blanks around =', holder.firstChild.id);
  parse('<svg viewBox="0 0 24 24"></svg>');
  check('attribute names keep their case', holder.firstChild.getAttribute('viewBox'));
  parse('<div style="color: rgb(0, 0, 255); width: 5px">x</div>');
  check('a style attribute', [holder.firstChild.style.color, holder.firstChild.style.width].join('|'));

  holder.innerHTML = new Array(701).join('<div>') + 'x';
  let depth = 0;
  for (let node = holder.firstChild; node && node.nodeType === 1; node = node.lastChild) depth++;
  check('deeply nested markup', [holder.getElementsByTagName('div').length, depth, holder.textContent].join(','));

  parse('<script>window.__ran = 1;</script>');
  check('a script element is not run', window.__ran === undefined);
  holder.innerHTML = '<style>.sx { color: rgb(1, 2, 3); }</style><i class="sx">styled</i>';
  const i = holder.querySelector('i');
  check('a style element from markup', isPlayer ? i.style.color || '(no rule)' : getComputedStyle(i).color);
  done();
})();
