// Selectors: combinators with backtracking, attribute forms, pseudo-classes
// and selector lists, through querySelectorAll, matches, closest and style
// rules.
(function () {
  const root = document.createElement('div');
  root.id = 'root';
  root.className = 'outer';
  document.body.appendChild(root);
  root.innerHTML =
    '<section class="a" id="sa"><div class="b" id="b1"><div class="b" id="b2"><p class="c" id="p1">x</p></div></div></section>' +
    '<div class="a" id="a2"><div class="b" id="b3"><div class="a" id="a3"><span class="c" id="c2">y</span></div></div></div>' +
    '<ul class="list" id="ul"><li class="item" data-id="1" id="l1">1</li><li class="item" data-id="3" id="l2">2</li>' +
    '<li class=\'item last\' id="l3">3</li></ul>' +
    '<a href="http://x.test/a.png" rel="next prev" id="link" title="hello world">link</a>' +
    '<input type="checkbox" disabled id="box">' +
    '<span lang="en" id="en">e</span><span lang="en-GB" id="gb">g</span><span lang="english" id="english">f</span>';
  const ids = (selector) => Array.from(root.querySelectorAll(selector)).map((e) => e.id).join(',');
  check('descendant chain', ids('.a .b .c'));
  check('child then descendant, the farther ancestor matches', ids('.a > .b .c'));
  check('descendant then child', ids('.a .b > .c'));
  check('child chain', ids('#sa > #b1 > #b2 > p'));
  check('child selector', ids('ul > li'));
  check('child combinator without blanks', ids('ul>li'));
  check('child with class and attribute', ids('ul > .item[data-id="3"]'));
  check('attribute in single quotes', ids("[data-id='3']"));
  check('attribute without quotes', ids('[lang=en]'));
  check('attribute present', ids('[disabled]'));
  check('tag and attribute', ids('input[type=checkbox]'));
  check('|= matches the value and its dash forms', ids('[lang|=en]'));
  check('~= matches one word', ids('[rel~=prev]'));
  check('^= begins with', ids('[href^="http"]'));
  check('$= ends with', ids('[href$=".png"]'));
  check('*= contains', ids('[title*=lo]'));
  check('class as an attribute', ids('[class~=last]'));
  check('id as an attribute', ids('[id=l2]'));
  check(':not with a class', ids('li:not(.last)'));
  check(':not with an attribute', ids('li:not([data-id])'));
  check(':first-child', ids('li:first-child'));
  check('sibling combinator', ids('li + li'));
  check('universal selector', root.querySelectorAll('*').length);
  check('selector list in document order', ids('span, a'));
  check('id and class together', ids('p#p1.c'));
  check('tag names in any case', ids('LI'));
  const p = root.querySelector('#p1');
  check('matches a list by its second selector', p.matches('.nothing, .c'));
  check('matches with combinators', [p.matches('section p'), p.matches('.b > p'), p.matches('ul p')].join(','));
  check('closest', [p.closest('.a').id, p.closest('.b').id, p.closest('ul')].join(','));
  check('querySelectorAll leaves out the root', root.querySelectorAll('.outer').length);

  // The style rules pick their nodes with the same selectors.
  const sheet = document.createElement('style');
  sheet.textContent =
    '.a > .b .c { background-color: rgb(1, 1, 1); }' +
    '[data-id="3"] { background-color: rgb(3, 3, 3); }' +
    "input[type='checkbox'] { background-color: rgb(4, 4, 4); }";
  document.head.appendChild(sheet);
  const bg = (el) => (isPlayer ? el.style.backgroundColor || 'rgba(0, 0, 0, 0)' : getComputedStyle(el).backgroundColor);
  check('rule with child then descendant', [bg(p), bg(root.querySelector('#c2'))].join('|'));
  check('rule with an attribute test', bg(root.querySelector('#l2')));
  check('rule with a tag and a single-quoted attribute', bg(root.querySelector('#box')));
  done();
})();
