// Queries: selectors, classes, ids, closest and matches.
(function () {
  const root = document.createElement('div');
  root.id = 'root';
  document.body.appendChild(root);
  root.innerHTML = '<ul class="list"><li class="item">1</li><li class="item on">2</li><li class="item">3</li></ul>' +
    '<div class="box"><span class="item">4</span><p id="deep"><b class="on">5</b></p></div>';
  const text = (list) => Array.from(list).map((e) => e.textContent).join(',');
  check('querySelectorAll class', text(document.querySelectorAll('.item')));
  check('querySelector first', document.querySelector('.item').textContent);
  check('compound selector', text(root.querySelectorAll('li.on')));
  check('descendant selector', text(root.querySelectorAll('.box .on')));
  check('child selector', text(root.querySelectorAll('ul > li')));
  check('selector list', text(root.querySelectorAll('span, b')));
  check('getElementsByClassName', text(document.getElementsByClassName(' item  on ')));
  check('getElementsByTagName', text(root.getElementsByTagName('li')));
  check('id selector', document.querySelector('#deep').tagName);
  check('no match', document.querySelector('.nothing'));
  check('last-of-type after a class', document.querySelector('li.item:last-of-type').textContent);
  check('querySelectorAll leaves out the root', root.querySelectorAll('div').length);
  const b = root.querySelector('b');
  check('closest', [b.closest('.box').className, b.closest('b') === b, b.closest('.nothing')].join(','));
  check('matches', [b.matches('.on'), b.matches('p > b'), b.matches('li b')].join(','));
  done();
})();
