// Style rules from style elements: descendant and child combinators,
// source order, inline values over rule values, rules re-applied when
// classes, ids and the tree change.
(function () {
  // The player reads rule values through the inline style object; the
  // browser through the computed style. Background colours do not
  // inherit, so an element no rule reaches shows the initial value.
  const bg = (el) => (isPlayer ? el.style.backgroundColor || 'rgba(0, 0, 0, 0)' : getComputedStyle(el).backgroundColor);
  const sheet = (css) => {
    const style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
  };
  const make = (tag, cls, parent) => {
    const el = document.createElement(tag);
    if (cls) el.className = cls;
    parent.appendChild(el);
    return el;
  };

  sheet(`
    /* panels */
    button { background-color: rgba(0, 0, 0, 0); }
    .panel button { background-color: rgb(255, 0, 0); }
    .bar > button { background-color: rgb(0, 128, 0); }
    .a>b { background-color: rgb(0, 0, 255); }
    .outer > .mid .leaf { background-color: rgb(1, 2, 3); }
    #hero.big { background-color: rgb(10, 20, 30); }
    button:hover { background-color: rgb(9, 9, 9); }
    @media (max-width: 1px) { .panel button { background-color: rgb(7, 7, 7); } }
  `);

  const panel = make('div', 'panel', document.body);
  const direct = make('button', '', panel);
  const deep = make('button', '', make('span', '', panel));
  check('descendant rule, direct child', bg(direct));
  check('descendant rule, deeper', bg(deep));

  const bar = make('div', 'bar', document.body);
  const barDirect = make('button', '', bar);
  const barDeep = make('button', '', make('span', '', bar));
  check('child rule, direct child', bg(barDirect));
  check('child rule, grandchild', bg(barDeep));

  const a = make('div', 'a', document.body);
  const bDirect = make('b', '', a);
  const bDeep = make('b', '', make('i', '', a));
  check('child rule without blanks, direct', bg(bDirect));
  check('child rule without blanks, deeper', bg(bDeep));

  // The nearest .mid is not a child of .outer, a farther one is.
  const outer = make('section', 'outer', document.body);
  const midFar = make('div', 'mid', outer);
  const midNear = make('div', 'mid', make('div', '', midFar));
  const leaf = make('p', 'leaf', midNear);
  check('child then descendant, farther match', bg(leaf));
  const lone = make('section', '', document.body);
  const loneLeaf = make('p', 'leaf', make('div', 'mid', make('div', '', lone)));
  check('child then descendant, no match', bg(loneLeaf));

  const hero = make('div', '', document.body);
  hero.id = 'hero';
  hero.className = 'big';
  check('id and class', bg(hero));

  const later = make('button', '', make('div', 'panel', document.body));
  later.style.backgroundColor = 'rgb(0, 0, 1)';
  check('inline wins over rule', bg(later));
  later.style.backgroundColor = '';
  check('rule again once inline is gone', bg(later));

  const plain = make('div', '', document.body);
  const inside = make('button', '', plain);
  check('before the class is added', bg(inside));
  plain.classList.add('panel');
  check('after the class is added', bg(inside));
  plain.classList.remove('panel');
  check('after the class is removed', bg(inside));

  const moved = make('button', '', document.body);
  check('before moving', bg(moved));
  panel.appendChild(moved);
  check('after moving into a panel', bg(moved));

  sheet('.late { background-color: rgb(50, 50, 50); }');
  const lateEl = make('div', 'late', document.body);
  check('a rule added later applies to new elements', bg(lateEl));
  const existing = make('div', '', document.body);
  existing.className = 'late';
  check('a rule added later applies after a class change', bg(existing));

  sheet('#weight .x { background-color: rgb(1, 1, 1); } .x { background-color: rgb(2, 2, 2); }');
  const weight = make('div', '', document.body);
  weight.id = 'weight';
  const weighed = make('div', 'x', weight);
  check('source order over selector weight', bg(weighed));
  check('inline empty text leaves no declaration', [later.style.cssText === '', later.style.getPropertyValue('background-color')].join(','));
  done();
})();
