// Listeners, handler properties and the propagation flags.
(function () {
  const log = [];
  const el = document.createElement('button');
  const parent = document.createElement('div');
  parent.appendChild(el);
  document.body.appendChild(parent);
  const first = (e) => log.push('first:' + e.type + ':' + (e.target === el) + ':' + (e.currentTarget === el));
  const second = function () { log.push('second:' + (this === el)); };
  el.addEventListener('input', first);
  el.addEventListener('input', second);
  el.oninput = () => log.push('oninput');
  el.dispatchEvent(new Event('input'));
  check('listeners in order', log.join(' '));

  log.length = 0;
  el.removeEventListener('input', first);
  el.dispatchEvent(new Event('input'));
  check('removed listener', log.join(' '));

  log.length = 0;
  const stopper = document.createElement('i');
  stopper.addEventListener('change', (e) => { log.push('a'); e.stopImmediatePropagation(); });
  stopper.addEventListener('change', () => log.push('b'));
  stopper.onchange = () => log.push('handler');
  stopper.dispatchEvent(new Event('change'));
  check('stopImmediatePropagation', log.join(' '));

  log.length = 0;
  const soft = document.createElement('i');
  soft.addEventListener('change', (e) => { log.push('a'); e.stopPropagation(); });
  soft.addEventListener('change', () => log.push('b'));
  soft.onchange = () => log.push('handler');
  soft.dispatchEvent(new Event('change'));
  check('stopPropagation', log.join(' '));

  log.length = 0;
  const thrower = document.createElement('i');
  thrower.addEventListener('boom', () => { throw new Error('listener failed'); });
  thrower.addEventListener('boom', () => log.push('after the throw'));
  window.onerror = () => true;
  thrower.dispatchEvent(new Event('boom'));
  check('a throwing listener', log.join(' '));

  const cancel = document.createElement('i');
  cancel.addEventListener('c', (e) => e.preventDefault());
  const answer = cancel.dispatchEvent(new Event('c', { cancelable: true }));
  check('preventDefault', answer);
  const kept = document.createElement('i').dispatchEvent(new Event('c', { cancelable: true }));
  check('not prevented', kept);

  const custom = new CustomEvent('hello', { detail: { n: 5 }, bubbles: true });
  check('custom event', [custom.type, custom.detail.n, custom.bubbles, custom.defaultPrevented].join(','));
  let received = null;
  el.addEventListener('hello', (e) => { received = e.detail.n; });
  el.dispatchEvent(custom);
  check('custom detail received', received);

  log.length = 0;
  el.onclick = () => log.push('onclick');
  el.addEventListener('click', () => log.push('click listener'));
  el.click();
  check('click runs listeners and handler', log.filter((x) => x !== 'parent').sort().join(' '));

  log.length = 0;
  const capture = document.createElement('i');
  capture.addEventListener('k', () => log.push('capture'), true);
  capture.addEventListener('k', () => log.push('plain'));
  capture.addEventListener('k', () => log.push('object'), { capture: true });
  capture.dispatchEvent(new Event('k'));
  check('capture flags on one target', log.join(' '));

  log.length = 0;
  const twice = document.createElement('i');
  const counted = () => log.push('counted');
  twice.addEventListener('k', counted);
  twice.addEventListener('k', counted);
  twice.dispatchEvent(new Event('k'));
  check('listener registered twice', log.length);
  twice.removeEventListener('k', counted);
  twice.dispatchEvent(new Event('k'));
  check('one remove takes every registration', log.length);

  log.length = 0;
  parent.addEventListener('click', () => log.push('parent'));
  el.click();
  check('click reaches the parent', log.includes('parent'));

  const doc = [];
  const listener = () => doc.push('doc');
  document.addEventListener('custom-doc', listener);
  document.dispatchEvent(new Event('custom-doc'));
  document.removeEventListener('custom-doc', listener);
  document.dispatchEvent(new Event('custom-doc'));
  check('document target', doc.join(' '));
  done();
})();
