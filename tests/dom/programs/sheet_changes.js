// Style elements that leave the page or get new text while it runs: a
// removed sheet's rules go with it, by itself or with an ancestor, the
// sheets left keep their order, a sheet put in again takes its place in
// document order, and a sheet whose text is written keeps its place. Every sheet names the same selector, so that source order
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

  // Sheets that leave with an ancestor, however it leaves, and come back
  // with it in their place in document order among the sheets.
  const panel = document.createElement('section');
  const inner = document.createElement('div');
  panel.appendChild(inner);
  sheet(colour(110), inner);
  check('a sheet inside an element that was never in the document', bg(el));
  document.body.appendChild(panel);
  check('it styles once its ancestor comes in', bg(el));
  panel.remove();
  check('gone with its grandparent', bg(el));
  document.body.appendChild(panel);
  check('back with its grandparent', bg(el));
  const wrapper = document.createElement('div');
  document.body.appendChild(wrapper);
  wrapper.appendChild(panel);
  check('moved below another element', bg(el));
  wrapper.replaceChildren();
  check('gone when an ancestor is emptied with replaceChildren', bg(el));
  wrapper.appendChild(panel);
  wrapper.textContent = 'plain';
  check('gone when an ancestor gets text', bg(el));
  wrapper.appendChild(panel);
  wrapper.innerHTML = '<b>bold</b>';
  check('gone when an ancestor gets markup', bg(el));
  wrapper.remove();

  // Reinserted between two sheets of the head: the one after it wins.
  const early = sheet(colour(120));
  const later = sheet(colour(130));
  document.head.insertBefore(panel, later);
  check('put back between two sheets, the later one wins', bg(el));
  later.remove();
  check('the later one gone, the reinserted one wins', bg(el));
  document.head.insertBefore(panel, early);
  check('moved before the other sheet, that one wins', bg(el));
  panel.remove();
  early.remove();

  // A sheet inserted before another sheet comes before it.
  const second = sheet(colour(140));
  const first2 = document.createElement('style');
  first2.textContent = colour(150);
  document.head.insertBefore(first2, second);
  check('a sheet inserted before another loses to it', bg(el));
  second.remove();
  first2.remove();

  // Text written while the sheet is out of the document comes in with it.
  const away = document.createElement('div');
  const awayStyle = sheet(colour(160), away);
  document.body.appendChild(away);
  away.remove();
  awayStyle.textContent = colour(170);
  check('text written while out of the document', bg(el));
  document.body.appendChild(away);
  check('that text styles once back', bg(el));

  // A deep copy of a subtree with a sheet brings a sheet of its own.
  const copy = away.cloneNode(true);
  away.remove();
  check('the copy not yet in the document', bg(el));
  document.body.appendChild(copy);
  check('the copy in the document', bg(el));
  copy.remove();
  check('every sheet gone again', bg(el));
  done();
})();
