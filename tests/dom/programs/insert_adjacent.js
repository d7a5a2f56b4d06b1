// insertAdjacentHTML and insertAdjacentElement at the four positions.
(function () {
  const names = (el) => Array.from(el.children).map((e) => e.tagName.toLowerCase() + (e.className ? '.' + e.className : '')).join(',');
  const wrap = document.createElement('div');
  document.body.appendChild(wrap);
  const mid = document.createElement('p');
  mid.className = 'mid';
  wrap.appendChild(mid);
  mid.appendChild(document.createElement('span'));

  mid.insertAdjacentHTML('afterbegin', '<b class="one">1</b><i class="two">2</i>');
  check('afterbegin', names(mid));
  mid.insertAdjacentHTML('beforeend', '<u class="end"></u>');
  check('beforeend', names(mid));
  mid.insertAdjacentHTML('beforebegin', '<h1 class="a"></h1><h2 class="b"></h2>');
  check('beforebegin', names(wrap));
  mid.insertAdjacentHTML('afterend', '<h3 class="c"></h3><h4 class="d"></h4>');
  check('afterend', names(wrap));
  mid.insertAdjacentHTML('afterbegin', 'text &amp; more<em>x</em>');
  check('afterbegin text', [mid.childNodes.length, mid.firstChild.nodeType, mid.firstChild.textContent, mid.childNodes[1].tagName].join(','));

  const extra = document.createElement('aside');
  check('insertAdjacentElement result', wrap.insertAdjacentElement('afterbegin', extra) === extra);
  check('insertAdjacentElement', names(wrap));
  const tail = document.createElement('footer');
  mid.insertAdjacentElement('afterend', tail);
  check('insertAdjacentElement afterend', names(wrap));

  const nested = document.createElement('div');
  nested.insertAdjacentHTML('beforeend', '<ul><li class="x">a</li><li class="y">b<br>c</li></ul><p>after</p>');
  check('nested markup', [names(nested), names(nested.firstChild), nested.firstChild.children[1].childNodes.length, nested.textContent].join('|'));
  done();
})();
