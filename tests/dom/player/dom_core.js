// DOM behaviour where the player means to differ from a browser, and the
// page-change flag.
(function () {
  const dirty = (action) => {
    __domDirty = false;
    action();
    return __domDirty;
  };
  const el = document.createElement('div');
  const child = document.createElement('span');
  document.body.appendChild(el);
  check('flag is set by', [
    dirty(() => { el.style.cssText = 'color: red'; }),
    dirty(() => { el.style.marginTop = '3px'; }),
    dirty(() => { el.style.inset = '0 10px'; }),
    dirty(() => { delete el.style.marginTop; }),
    dirty(() => el.style.setProperty('color', 'red')),
    dirty(() => el.classList.add('x')),
    dirty(() => el.classList.remove('x')),
    dirty(() => el.classList.toggle('x')),
    dirty(() => { el.hidden = true; }),
    dirty(() => { el.className = 'y'; }),
    dirty(() => { el.textContent = 'text'; }),
    dirty(() => { el.innerHTML = 'more'; }),
    dirty(() => el.appendChild(child)),
    dirty(() => el.insertBefore(document.createElement('i'), child)),
    dirty(() => el.prepend(document.createElement('i'))),
    dirty(() => el.removeChild(child)),
    dirty(() => el.replaceChildren()),
    dirty(() => el.setAttribute('title', 't')),
    dirty(() => el.removeAttribute('title')),
    dirty(() => __cssAdd('.z { color: blue }')),
  ].join(','));
  check('flag is left by', [
    dirty(() => { el.style.color = 'red'; }),
    dirty(() => { el.hidden = true; }),
    dirty(() => { el.textContent = el.textContent; }),
    dirty(() => { el.id = 'direct'; }),
    dirty(() => { el.value = 'v'; el.disabled = true; el.dataset.k = 'v'; }),
    dirty(() => el.focus()),
    dirty(() => __cssAdd('@media (min-width: 1px) { .q { color: red } }')),
    dirty(() => document.createElement('canvas').getContext('2d').fillRect(0, 0, 1, 1)),
  ].join(','));
  check('inset longhands', [el.style.top, el.style.right, el.style.bottom, el.style.left].join(','));
  check('focus', [document.activeElement === el, (el.blur(), document.activeElement === document.body)].join(','));

  const p = document.createElement('p');
  p.innerHTML = 'plain text';
  check('plain innerHTML makes no child node', [p.childNodes.length, p.textContent, p.innerHTML].join(','));
  p.textContent = '';
  p.innerHTML = '<b>x</b>';
  check('innerHTML keeps the markup text', p.innerHTML);

  __cssAdd('@media (min-width: 1px) { .m { color: red } } body { color: red } canvas { color: red } a:hover { color: red } .ok, , html { color: green }');
  const m = document.createElement('div');
  m.className = 'm ok';
  document.body.appendChild(m);
  const c = document.createElement('canvas');
  document.body.appendChild(c);
  check('dropped rules', [m.style.color, document.body.style.color, c.style.color].join(','));
  check('a rule record for unmatched names', m.style.fontSize);

  __cssAdd('#late { margin: 1px }');
  const direct = document.createElement('div');
  document.body.appendChild(direct);
  direct.id = 'late';
  check('a direct id write does not re-apply rules', direct.style.margin);
  direct.setAttribute('id', 'late');
  check('setAttribute of the id does', direct.style.margin);

  const target = document.createElement('i');
  target.addEventListener('x', () => { throw new Error('reported'); });
  target.dispatchEvent(new Event('x'));
  check('listener exceptions are reported', __qzTest.errors.some((e) => e.includes('reported')));

  const ev = new Event('kind', { clientX: 5, bubbles: 1, type: 'other' });
  check('event options become fields', [ev.type, ev.clientX, ev.bubbles].join(','));
  check('aliases', [KeyboardEvent === Event, MouseEvent === CustomEvent, HTMLElement === Node, typeof EventTarget].join(','));

  document.body.querySelector('div');
  check('removeChild of a node that is not a child', [el.removeChild(child) === child, child.parentNode].join(','));
  const rect = (() => {
    const box = document.createElement('div');
    box.style.width = '120px';
    box.style.left = '4px';
    return box.getBoundingClientRect();
  })();
  check('a box without layout answers from its style', [rect.x, rect.y, rect.width, rect.height, rect.right].join(','));
  const laid = document.createElement('canvas');
  el.appendChild(laid);
  laid._box = { x: 1, y: 2, w: 3, h: 4 };
  check('a canvas in the page answers its layout box', JSON.stringify(laid.getBoundingClientRect()));
  const pointer = document.createElement('canvas');
  const lockEvents = [];
  document.addEventListener('pointerlockchange', () => lockEvents.push(document.pointerLockElement === pointer));
  pointer.requestPointerLock();
  document.exitPointerLock();
  document.exitPointerLock();
  check('pointer lock', lockEvents.join(','));
  check('document fields', [document.readyState, document.visibilityState, document.hidden, document.documentElement.children.length, document.fullscreenElement, document.hasFocus()].join(','));
  check('unknown members are undefined', [typeof el.nonsense, typeof document.nonsense].join(','));
  done();
})();
