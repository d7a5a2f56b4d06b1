// Computed styles and length rules where no browser answers the same
// question: root values, text nodes, the 3D-canvas mark, font texts, line
// heights, unreadable lengths, box sides, borders and text widths with
// their caches.
(function () {
  const P = globalThis.__layoutProbe;
  const measured = __qzTest.measured;
  const body = document.body;
  const holder = document.createElement('div');
  body.appendChild(holder);
  const compute = () => P.computeAll(body, null);

  compute();
  const root = body._c;
  check('root values', ['color', 'fontSize', 'fontWeight', 'fontFamily', 'lineHeight', 'textAlign', 'letterSpacing',
    'textTransform', 'whiteSpace', 'pointerEvents', 'fontStyle', 'visibility', 'display'].map((n) => String(root[n])).join('|'));
  body.style.display = 'flex';
  compute();
  check('the body is a block whatever its style', body._c.display);
  body.style.display = '';

  holder.innerHTML = '<p style="color: blue; font-size: 20px">text<span>in span</span></p>';
  compute();
  const text = holder.firstChild.firstChild;
  check('a text node carries its parent values', [text._c.color, text._c.fontSize, text._c.display].join('|'));
  check('text nodes have no rule records', text._rs === null || text._rs === undefined);

  holder.innerHTML = '<div id="a"><section><canvas id="three"></canvas></section></div><div id="b"></div>';
  const three = holder.querySelector('#three');
  three._is3d = true;
  compute();
  check('_has3d up to the body', [three, three.parentNode, holder.querySelector('#a'), holder, body, holder.querySelector('#b')]
    .map((n) => n._has3d).join(','));
  three._is3d = false;
  compute();
  check('_has3d cleared on the next computation', [holder._has3d, body._has3d].join(','));

  holder.innerHTML = '<p id="f" style="font: italic bold 18px/24px Arial, sans-serif">a</p><p id="d">b</p>';
  compute();
  check('font texts', [P.fontStr(holder.querySelector('#f')._c), P.fontStr(holder.querySelector('#d')._c)].join('|'));
  const lh = (value, size = 16) => P.lineH({ fontSize: size, lineHeight: value });
  check('line heights', [lh('2rem', 10), lh(1.5), lh('abc'), lh(undefined), lh('150%', 20), lh('12px')].join(','));
  check('text transforms', ['uppercase', 'lowercase', 'capitalize', undefined].map((t) => P.tx({ textTransform: t }, 'Mixed Case')).join('|'));

  const deep = (open, close, n) => open.repeat(n) + '1px' + close.repeat(n);
  const unreadable = [null, undefined, '', ' ', 'auto', 'none', 'normal', NaN, Infinity, 'Infinity', '1e400px', 'px', '%',
    'calc(1e308px * 10)', 'calc(10px / (5 - 5))', 'calc()', 'calc(alert(1))', 'calc(10px', 'calc(10px) junk', 'calc(1px 2px)',
    'calc(2px +)', 'min()', 'min(foo)', 'clamp(1px, foo, 3px)', 'clamp(1px, 2px, 3px, 4px)', 'calc(' + deep('(', ')', 100) + ')',
    deep('min(', ')', 100), 'calc(' + '-'.repeat(200) + '1px)', 'calc(10pt)', 'em', '5 em'];
  check('unreadable lengths give null', unreadable.map((v) => String(P.px(v, 100, 10))).join(','));
  check('readable lengths', [5, '.5em', '-5px', '+3px', '1e2px', 'calc(-(2px))', 'calc(--2px)', 'calc( 1px + 2px )',
    deep('min(', ')', 20), 'calc(' + deep('(', ')', 20) + ')', '7 junk'].map((v) => String(P.px(v, 100, 10))).join(','));
  check('percentages without a reference', [P.px('50%'), P.px('calc(50% + 1px)'), P.px('min(50%, 3px)')].map(String).join(','));
  __safeInset = { top: 20, left: 0, right: '7' };
  check('safe-area insets set by the host page', ['env(safe-area-inset-top, 12px)', 'env(safe-area-inset-left, 3px)',
    'env(safe-area-inset-bottom)', 'env(safe-area-inset-right)', 'calc(env(safe-area-inset-top) + 1px)'].map((v) => P.px(v)).join(','));
  delete globalThis.__safeInset;

  check('box sides', ['', 'auto', '0 auto', '1px 2px 3px 4px 5px', '1px foo', 5].map((v) => P.box4(v, 100, 10).join(' ')).join('|'));
  check('parts outside parentheses', JSON.stringify(P.splitTop('1px calc(50% - 2px)  auto\tmin(1px, 2px)')));
  const border = (st, i = 0) => {
    const b = P.borderOf(st, i);
    return b.w + ' ' + b.c;
  };
  check('borders', [border({ border: 'solid 1px #fff' }), border({ border: 'thin solid' }), border({ border: '2px', borderColor: 'red' }),
    border({ border: '1px solid red', borderWidth: 'thick' }), border({ border: '1px solid red', borderLeft: 'none' }, 3),
    border({ border: 'none', borderBottom: '3px double blue' }, 2), border({})].join('|'));

  // Text widths in the installed fonts: letter spacing adds 2px per code point.
  const plain = { fontStyle: 'normal', fontWeight: '400', fontSize: 16, fontFamily: 'serif', letterSpacing: 0 };
  const spaced = Object.assign({}, plain, { letterSpacing: '2px' });
  const before = measured.length;
  check('text widths with letter spacing', [P.tw(plain, 'abcd'), P.tw(spaced, 'abcd'), P.tw(spaced, 'ab\ud83d\ude00')].join(','));
  check('one measure per font and text', measured.length - before);
  P.tw(plain, 'abcd');
  check('a repeated text is not measured again', measured.length - before);
  // The canvas measure cache, shared by all contexts, starts empty here.
  const ctx = document.createElement('canvas').getContext('2d');
  ctx.font = '10px sans-serif';
  for (let i = 0; i < 20000; i++) ctx.measureText('m' + i);
  let calls = measured.length;
  ctx.measureText('m0');
  const cached = measured.length - calls;
  ctx.measureText('m20000');
  calls = measured.length;
  ctx.measureText('m0');
  check('canvas measure cache cleared past 20,000 entries', [cached, measured.length - calls].join(','));

  P.measureWith(ctx);
  check('text measured through the paint context', [P.tw(plain, 'context text'), ctx.font, measured[measured.length - 1]].join('|'));
  P.measureWith(null);

  for (let i = 0; P.widthCacheSize() < 20000; i++) P.tw(plain, 'fill ' + i);
  const full = P.widthCacheSize();
  P.tw(plain, 'one more');
  check('text-width cache cleared past 20,000 entries', [full, P.widthCacheSize()].join(','));

  done();
})();
