// Computed values in CSS pixels: font sizes and weights through the tree,
// the font shorthand, line heights, inherited text properties, display
// types, lengths with units, calc, min, max, clamp and env, box sides and
// borders. The browser answers through getComputedStyle; the player
// through the computed styles and length rules that its layout reads
// (the test probe in layout.js).
(function () {
  const P = globalThis.__layoutProbe;
  const round = (n) => (typeof n === 'number' && Number.isFinite(n) ? Math.round(n * 100) / 100 : null);
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  const build = (markup) => {
    holder.innerHTML = markup;
    if (isPlayer) P.computeAll(document.body, null);
    return (selector) => holder.querySelector(selector);
  };
  const computed = (el, name) => (isPlayer ? el._c[name] : getComputedStyle(el)[name]);
  const size = (el) => round(isPlayer ? el._c.fontSize : parseFloat(getComputedStyle(el).fontSize));
  const lineHeight = (el) => (isPlayer ? round(P.lineH(el._c)) : getComputedStyle(el).lineHeight.replace(/px$/, '') * 1 || getComputedStyle(el).lineHeight);

  check('viewport', innerWidth + 'x' + innerHeight);

  let q = build('<h1 id="h1">a</h1><h2><span id="s">b</span></h2><h3 id="h3">c</h3><h4 id="h4">d</h4><b id="b">e</b><strong id="st">f</strong>');
  check('heading sizes', [size(q('#h1')), size(q('#s')), size(q('#h4'))].join(','));
  check('a span inside an h2', [size(q('#s')), computed(q('#s'), 'fontWeight')].join(','));
  check('h3 size', size(q('#h3')));
  check('bold tags', [computed(q('#b'), 'fontWeight'), computed(q('#st'), 'fontWeight')].join(','));

  q = build('<div style="text-align: right; font-size: 30px"><button id="b1">x</button><button id="b2" style="text-align: left; font-size: 20px">y</button></div>');
  check('a button is 13.33 pixels and centred', [size(q('#b1')), computed(q('#b1'), 'textAlign')].join(','));
  check('a button with its own style', [size(q('#b2')), computed(q('#b2'), 'textAlign')].join(','));

  q = build('<div style="font-size: 20px">' +
    '<p id="em" style="font-size: 1.5em">a</p><p id="rem" style="font-size: 2rem">b</p><p id="pc" style="font-size: 150%">c</p>' +
    '<p id="vw" style="font-size: 5vw">d</p><p id="calc" style="font-size: calc(10px + 1em)">e</p>' +
    '<p id="clamp" style="font-size: clamp(10px, 1vw, 40px)">f</p><p id="kw" style="font-size: large">g</p>' +
    '<p id="px" style="font-size: 13px"><span id="inherit">h</span></p></div>');
  check('font-size in em, rem and %', ['#em', '#rem', '#pc'].map((s) => size(q(s))).join(','));
  check('font-size in vw, calc and clamp', ['#vw', '#calc', '#clamp'].map((s) => size(q(s))).join(','));
  check('font-size inherited', size(q('#inherit')));
  check('font-size keyword', size(q('#kw')));

  q = build('<p id="f" style="font: italic bold 18px/24px Arial, sans-serif">a</p><p id="g" style="font: 1.2em Arial">b</p>');
  check('font shorthand', ['fontStyle', 'fontWeight', 'fontFamily'].map((n) => computed(q('#f'), n)).concat([size(q('#f')), lineHeight(q('#f'))]).join('|'));
  check('font shorthand with an em size', [size(q('#g')), computed(q('#g'), 'fontFamily')].join('|'));

  q = build('<p id="lp" style="line-height: 150%">a</p><p id="ln" style="line-height: 1.5">b</p><p id="lx" style="line-height: 20px">c</p>' +
    '<p id="le" style="font-size: 10px; line-height: 2em">d</p><p id="normal">e</p>' +
    '<div style="line-height: 150%"><p id="li" style="font-size: 32px">f</p></div>');
  check('line-height in %, number and px', ['#lp', '#ln', '#lx'].map((s) => lineHeight(q(s))).join(','));
  check('line-height in em', lineHeight(q('#le')));
  check('line-height normal', lineHeight(q('#normal')));
  check('line-height in % inherited by a larger font', lineHeight(q('#li')));
  q = build('<p id="w1" style="font-weight: bold">a</p><p id="w2" style="font-weight: normal">b</p><p id="w3" style="font-weight: 600">c</p>');
  check('font weights', ['#w1', '#w2', '#w3'].map((s) => computed(q(s), 'fontWeight')).join(','));

  q = build('<div style="color: rgb(255, 0, 0); letter-spacing: 2px; text-transform: uppercase; white-space: nowrap; ' +
    'visibility: hidden; cursor: pointer; pointer-events: none; word-break: break-all; text-align: right; ' +
    'font-variant-numeric: tabular-nums; font-style: italic; font-family: serif"><span><i id="deep">x</i></span></div>');
  check('inherited text properties', ['color', 'letterSpacing', 'textTransform', 'whiteSpace', 'visibility', 'cursor',
    'pointerEvents', 'wordBreak', 'textAlign', 'fontVariantNumeric', 'fontStyle', 'fontFamily'].map((n) => computed(q('#deep'), n)).join('|'));
  q = build('<div style="color: rgb(0, 0, 255)"><span id="own" style="color: inherit">x</span></div>');
  check('inherit keeps the parent value', computed(q('#own'), 'color'));

  q = build('<span id="d1">a</span><div id="d2">b</div><button id="d3">c</button><input id="d4"><select id="d5"></select>' +
    '<textarea id="d6"></textarea><progress id="d7"></progress><p id="d8" hidden>h</p><p id="d9" hidden style="display: block">v</p>' +
    '<div style="display: flex"><span id="d10">f</span><i id="d11" style="display: inline-block">g</i></div>' +
    '<div style="display: inline-grid"><a id="d12">k</a></div>');
  check('display types', ['#d1', '#d2', '#d3', '#d4', '#d5', '#d6', '#d7', '#d8', '#d9'].map((s) => computed(q(s), 'display')).join(','));
  check('inline children of flex and grid containers are blocks', ['#d10', '#d11', '#d12'].map((s) => computed(q(s), 'display')).join(','));
  q = build('<img id="i1"><ul><li id="i2">x</li></ul><canvas id="i3"></canvas><svg id="i4"></svg>');
  check('display of images, canvases, SVG and list items', ['#i1', '#i2', '#i3', '#i4'].map((s) => computed(q(s), 'display')).join(','));

  // Lengths: a block child of a 300-pixel-wide parent, its font 10px.
  q = build('<div style="width: 300px"><div id="len" style="font-size: 10px"></div></div>');
  const len = q('#len');
  const length = (value, name = 'width') => {
    len.setAttribute('style', 'font-size: 10px');
    len.style[name] = value;
    if (isPlayer) {
      P.computeAll(document.body, null);
      return round(P.px(len.style[name], name === 'width' ? 300 : null, len._c.fontSize));
    }
    return len.style[name] === '' ? null : round(parseFloat(getComputedStyle(len)[name]));
  };
  const lengths = (values, name) => values.map((v) => length(v, name)).join(',');
  check('px, %, vw, em and rem', lengths(['12px', '50%', '10vw', '3em', '2rem']));
  check('vh', lengths(['10vh'], 'height'));
  check('calc with % and px', lengths(['calc(100% - 20px)', 'calc((100% - 10px) / 2)']));
  check('calc with vw, em and numbers', lengths(['calc(50vw + 1em)', 'calc(2 * 3em)', 'calc(10px * 2.5)']));
  check('calc with a name', lengths(['calc(10px + foo)']));
  check('calc dividing by zero', lengths(['calc(10px / 0)']));
  check('calc nested in calc', lengths(['calc(100% - calc(10px))']));
  check('min, max and clamp', lengths(['min(50%, 100px)', 'max(10%, 40px)', 'clamp(10px, 2vw, 40px)', 'clamp(10px, 20vw, 40px)', 'min(10px)']));
  check('clamp missing an argument', lengths(['clamp(10px, 20px)']));
  check('env safe-area insets', lengths(['env(safe-area-inset-top, 12px)', 'max(16px, env(safe-area-inset-left))', 'env(safe-area-inset-right)']));
  check('a unit other than px', lengths(['12pt']));

  q = build('<div style="width: 300px"><div id="box" style="font-size: 10px; padding: 1px 2px 3px; margin: 5px; margin-left: 7px"></div>' +
    '<div id="pc" style="padding: 10%; margin: 1em 2em"></div></div>');
  const sides = (el, base, ref) => [0, 1, 2, 3].map((i) => (isPlayer
    ? P.side(el.style, base, i, ref, el._c.fontSize)
    : round(parseFloat(getComputedStyle(el)[base + ['Top', 'Right', 'Bottom', 'Left'][i]])))).join(',');
  check('padding of three values', sides(q('#box'), 'padding', 300));
  check('margin longhand over the shorthand', sides(q('#box'), 'margin', 300));
  check('padding in % of the containing width', sides(q('#pc'), 'padding', 300));
  check('margins in em', sides(q('#pc'), 'margin', 300));

  q = build('<div id="k1" style="border: 2px dashed rgb(255, 0, 0)"></div><div id="k2" style="border: 1px solid; border-width: 3px"></div>' +
    '<div id="k3" style="border: 1px solid rgb(0, 0, 255); border-top: 4px solid rgb(0, 0, 255)"></div><div id="k4" style="border: none"></div>' +
    '<div id="k5" style="border: 0"></div><div id="k6" style="border: 1px solid; color: rgb(0, 128, 0)"></div>');
  const border = (el, i) => {
    if (isPlayer) {
      const b = P.borderOf(el.style, i);
      return b.w + ' ' + b.c;
    }
    const side = ['Top', 'Right', 'Bottom', 'Left'][i];
    const cs = getComputedStyle(el);
    const w = round(parseFloat(cs['border' + side + 'Width']));
    return w + ' ' + (w ? cs['border' + side + 'Color'] : null);
  };
  check('border width and colour', border(q('#k1'), 0));
  check('border-width over every side', [0, 2].map((i) => border(q('#k2'), i).split(' ')[0]).join(','));
  check('a side longhand over border', [0, 2].map((i) => border(q('#k3'), i)).join(','));
  check('border none and 0', [border(q('#k4'), 0), border(q('#k5'), 1)].join(','));
  check('border without a colour', border(q('#k6'), 0));
  done();
})();
