// Declared values as painting takes them: the colours of text,
// backgrounds, borders, shadows and SVG fills where a declaration cannot
// be read (the value below it stays), the keywords that every property
// takes, visibility collapse, and SVG stroke widths and lengths with and
// without a unit. The browser answers through getComputedStyle; the
// player through the values that its painting reads (the test probe in
// layout.js), its colours read back from a canvas filled with them.
(function () {
  const P = globalThis.__layoutProbe;
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  const sheet = (css) => {
    const style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
  };
  const build = (markup) => {
    holder.innerHTML = markup;
    if (isPlayer) P.computeAll(document.body);
    return (selector) => holder.querySelector(selector);
  };
  // A colour text as the canvas paints it, as getComputedStyle writes it.
  const swatch = isPlayer ? document.createElement('canvas').getContext('2d') : null;
  const rgb = (text) => {
    if (text === null || text === undefined) return 'rgba(0, 0, 0, 0)';
    swatch.clearRect(0, 0, 1, 1);
    swatch.fillStyle = text;
    swatch.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = swatch.getImageData(0, 0, 1, 1).data;
    return a === 255 ? `rgb(${r}, ${g}, ${b})` : `rgba(${r}, ${g}, ${b}, ${Math.round((a / 255) * 100) / 100})`;
  };
  const firstColour = (text) => (/rgba?\([^)]*\)/.exec(text) || ['none'])[0];
  const colour = (el) => (isPlayer ? rgb(el._c.color) : getComputedStyle(el).color);
  const background = (el) => (isPlayer ? rgb(P.backgroundOf(el, false)) : getComputedStyle(el).backgroundColor);
  const border = (el) => {
    if (!isPlayer) {
      const cs = getComputedStyle(el);
      return parseFloat(cs.borderTopWidth) + ' ' + (parseFloat(cs.borderTopWidth) ? cs.borderTopColor : 'none');
    }
    const b = P.borderOf(el._st, 0);
    return b.w + ' ' + (b.w ? rgb(b.c === 'currentColor' ? el._c.color : b.c) : 'none');
  };
  const boxShadow = (el) => {
    if (!isPlayer) return firstColour(getComputedStyle(el).boxShadow);
    const shadow = P.boxShadowOf(el._st.boxShadow);
    return shadow ? rgb(shadow.color) : 'none';
  };
  const textShadow = (el) => {
    if (!isPlayer) return firstColour(getComputedStyle(el).textShadow);
    const shadow = P.textShadowOf(el._c.textShadow);
    return shadow ? rgb(shadow.color) : 'none';
  };
  const fill = (el) => (isPlayer ? rgb(P.svgPaintValue(el, 'fill', 'black')) : getComputedStyle(el).fill);

  // An inline value that cannot be read leaves the rules' value; a rule's
  // one leaves that of the rule before it, in its sheet or in another.
  sheet('.g { background: #0c0 } .t { color: #0c0 } .gc { background-color: #0c0 } .bo { border: 3px solid #0c0 }' +
    ' .bc { border: 3px solid #0c0; border-color: #00c } .sh { box-shadow: 0px 2px 6px #0c0 } .ts { text-shadow: 1px 1px 1px #0c0 }' +
    ' .later { background: bogus } .later-colour { color: #12345 } .fl { fill: #0c0 }' +
    ' .twice { background: #0c0; background: bogus } .blue { background: #00c }');
  sheet('.other-sheet { background: bogus } .var-sheet { background: var(--panel) }');
  let q = build('<div style="color: rgb(255, 0, 0)">' +
    '<div id="bg" class="g" style="background: bogus"></div><div id="bg2" class="g" style="background: #12345"></div>' +
    '<span id="tc" class="t" style="color: bogus">x</span><div id="gc" class="gc" style="background-color: bogus"></div>' +
    '<div id="rule-over-rule" class="g later"></div><span id="colour-over-colour" class="t later-colour">x</span>' +
    '<div id="sheet-over-sheet" class="g other-sheet"></div><div id="var-over-rule" class="g var-sheet"></div>' +
    '<span id="var-colour" class="t" style="color: var(--ink)">x</span>' +
    '<div id="none" style="background: bogus"></div><span id="none-colour" style="color: bogus">x</span>' +
    '<div id="readable" class="g" style="background: #00c"></div><div id="keyword" class="g" style="background: initial"></div>' +
    '<div id="bo" class="bo" style="border: 3px solid bogus"></div><div id="bc" class="bc" style="border-color: bogus"></div>' +
    '<div id="sh" class="sh" style="box-shadow: 0px 2px 6px #12345"></div><span id="ts" class="ts" style="text-shadow: 1px 1px 1px bogus">x</span>' +
    '<svg viewBox="0 0 24 24"><circle id="fl" class="fl" r="4" style="fill: bogus"></circle></svg>' +
    '<div id="twice-inline" style="background: #0c0; background: bogus"></div><div id="twice-rule" class="twice"></div>' +
    '<div id="written" class="blue"></div></div>');
  check('an unreadable inline background leaves the rule\'s', [background(q('#bg')), background(q('#bg2'))].join(' | '));
  check('an unreadable inline colour leaves the rule\'s', colour(q('#tc')));
  check('an unreadable inline background-color leaves the rule\'s', background(q('#gc')));
  check('an unreadable rule value leaves the rule\'s before it', [background(q('#rule-over-rule')), colour(q('#colour-over-colour')),
    background(q('#sheet-over-sheet'))].join(' | '));
  check('with no readable value, nothing or the inherited colour', [background(q('#none')), colour(q('#none-colour'))].join(' | '));
  // A browser reads a var() and finds no value when it computes it.
  check('a var() replaces the rule\'s and paints nothing', [background(q('#var-over-rule')), colour(q('#var-colour'))].join(' | '));
  check('a readable inline value and a keyword replace the rule\'s', [background(q('#readable')), background(q('#keyword'))].join(' | '));
  check('an unreadable inline border leaves the rule\'s', [border(q('#bo')), border(q('#bc'))].join(' | '));
  check('an unreadable inline shadow leaves the rule\'s', [boxShadow(q('#sh')), textShadow(q('#ts'))].join(' | '));
  check('an unreadable inline SVG fill leaves the rule\'s', fill(q('#fl')));
  check('two declarations of one property in one style attribute', background(q('#twice-inline')));
  check('two declarations of one property in one rule', background(q('#twice-rule')));
  const written = q('#written');
  written.style.background = '#0c0';
  written.style.background = 'bogus';
  if (isPlayer) P.computeAll(document.body);
  check('an unreadable inline write after a readable one', background(written));

  // The keywords that every property takes.
  q = build('<div style="color: rgb(255, 0, 0); font: bold 20px serif; text-align: center; letter-spacing: 3px">' +
    ['initial', 'inherit', 'unset', 'revert', 'INITIAL'].map((k) => '<p id="k-' + k + '" style="color: ' + k + '; font-size: ' + k +
      '; text-align: ' + k + '; letter-spacing: ' + k + '; font-weight: ' + k + '; font-family: ' + k + '">x</p>').join('') +
    '</div><div style="font-size: 20px"><h1 id="h-inherit" style="font-size: inherit">x</h1></div>' +
    '<h1 id="h-revert" style="font-size: revert">x</h1>');
  const computed = (el, name) => (isPlayer ? el._c[name] : getComputedStyle(el)[name]);
  const size = (el) => (isPlayer ? el._c.fontSize : parseFloat(getComputedStyle(el).fontSize));
  for (const k of ['initial', 'inherit', 'unset', 'revert', 'INITIAL']) {
    const el = q('#k-' + k);
    check('the keyword ' + k, [colour(el), size(el), computed(el, 'textAlign'), computed(el, 'letterSpacing'),
      computed(el, 'fontWeight'), computed(el, 'fontFamily')].join(' | '));
  }
  check('font-size inherit and revert on a heading', [size(q('#h-inherit')), size(q('#h-revert'))].join(' | '));

  // Visibility collapse hides as hidden does, outside tables: painted is
  // what the paint draws in the player, a visibility of visible in the
  // browser.
  q = build('<div id="vblock" style="visibility: collapse; height: 10px; background: rgb(1, 2, 3)"></div>' +
    '<p>a <span id="vspan" style="visibility: collapse">collapsed</span> b <span id="vshown">shown</span></p>');
  const painted = (() => {
    if (!isPlayer) return (el) => getComputedStyle(el).visibility === 'visible';
    const canvas = document.createElement('canvas');
    __layoutPaint(canvas.getContext('2d'), document.body, 800, 600);
    const cmds = canvas._cmds;
    const texts = cmds.filter((c) => c[0] === 'ftx').map((c) => c[1].trim());
    const fills = cmds.filter((c) => c[0] === 'fs').map((c) => c[1]);
    return (el) => (el.tagName === 'SPAN' ? texts.includes(el.textContent) : fills.includes('rgb(1, 2, 3)'));
  })();
  check('visibility collapse paints nothing', ['#vblock', '#vspan', '#vshown'].map((s) => painted(q(s))).join(','));
  const layer = document.createElement('canvas');
  layer.style.cssText = 'width: 20px; height: 20px; visibility: collapse';
  document.body.appendChild(layer);
  if (isPlayer) __layers();
  check('a canvas of the body with visibility collapse is no layer', isPlayer
    ? Array.from(QZN.layers.slice(1, 1 + 6 * QZN.layers[0])).filter((n, i) => i % 6 === 0 && n === layer._id).length
    : (getComputedStyle(layer).visibility === 'visible' ? 1 : 0));
  layer.remove();

  // SVG stroke widths and radii: a length with a unit a browser reads, else
  // the default (a width of 1, a radius of 0).
  const VALUES = ['9', '9px', '9bx', '9 px', 'bogus', '2em', '9.5', ' 9 ', '9e0', '-1', 'calc(2px + 3px)', '9%'];
  q = build('<div style="font-size: 10px"><svg viewBox="0 0 24 24" style="width: 24px; height: 24px">' +
    VALUES.map((v, i) => '<circle id="c' + i + '" stroke-width="' + v + '" r="' + v + '"></circle>').join('') + '</svg></div>');
  const viewBox = { x: 0, y: 0, w: 24, h: 24 };
  const round = (n) => Math.round(n * 100) / 100;
  check('SVG stroke widths', VALUES.map((v, i) => {
    const el = q('#c' + i);
    return v === '9%' ? '-' : round(isPlayer ? P.svgStrokeWidth(el, 1, viewBox) : parseFloat(getComputedStyle(el).strokeWidth));
  }).join(','));
  check('SVG radii', VALUES.map((v, i) => {
    const el = q('#c' + i);
    return round(isPlayer ? P.svgNumber(el, 'r', 0, viewBox) : el.r.baseVal.value);
  }).join(','));
  done();
})();
