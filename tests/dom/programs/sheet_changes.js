// Style elements that leave the page or get new text while it runs: a
// removed sheet's rules go with it, the sheets left keep their order, a
// sheet put in again comes last, and a sheet whose text is written keeps
// its place. Every sheet names the same selector, so that source order
// alone decides between them.
(function () {
  // As in rules.js: rule values through the inline style object in the
  // player, the computed style in the browser.
  const bg = (el) => (isPlayer ? el.style.backgroundColor || 'rgba(0, 0, 0, 0)' : getComputedStyle(el).backgroundColor);
  const colour = (n) => `.x { background-color: rgb(${n}, 0, 0); }`;
  const sheet = (css, parent) => {
    const style = document.createElement('style');
    style.textContent = css;
    (parent || document.head).appendChild(style);
    return style;
  };
  const el = document.createElement('div');
  el.className = 'x';
  document.body.appendChild(el);

  const a = sheet(colour(1));
  const b = sheet(colour(2));
  const c = sheet(colour(3));
  check('three sheets: the last wins', bg(el));
  b.remove();
  check('the middle sheet removed', bg(el));
  c.remove();
  check('the last sheet removed', bg(el));
  document.head.appendChild(c);
  check('a removed sheet put in again', bg(el));
  document.head.appendChild(b);
  check('another put in again comes last', bg(el));
  document.head.removeChild(b);
  document.head.removeChild(c);
  document.head.removeChild(a);
  check('every sheet removed', bg(el));

  // Text written into a sheet in the page.
  const first = sheet(colour(10));
  const middle = sheet(colour(20));
  const last = sheet(colour(30));
  middle.textContent = colour(40) + ' .y { background-color: rgb(0, 40, 0); }';
  const y = document.createElement('p');
  y.className = 'y';
  document.body.appendChild(y);
  check('a middle sheet rewritten keeps its place', [bg(el), bg(y)].join(' / '));
  last.remove();
  check('then the sheet after it removed', bg(el));
  middle.textContent = '';
  check('a sheet emptied', [bg(el), bg(y)].join(' / '));
  middle.innerHTML = colour(50);
  check('a sheet written through innerHTML', bg(el));
  first.remove();
  middle.remove();
  check('both removed', bg(el));
  const late = sheet('');
  late.textContent = colour(60);
  check('text written after the element went in', bg(el));
  late.remove();

  // Sheets that leave with their parent's children.
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  sheet(colour(70), holder);
  check('a sheet inside the body', bg(el));
  holder.replaceChildren();
  check('gone with replaceChildren', bg(el));
  sheet(colour(80), holder);
  holder.textContent = 'text';
  check('gone when the parent gets text', bg(el));
  sheet(colour(90), holder);
  holder.innerHTML = '<i>markup</i>';
  check('gone when the parent gets markup', bg(el));
  const moved = sheet(colour(100), holder);
  document.head.appendChild(moved);
  moved.remove();
  check('moved to the head, then removed', bg(el));
  done();
})();
