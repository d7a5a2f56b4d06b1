// Letter-spaced text with a text shadow, painted on the UI canvas: the
// shadows of all its characters lie under all its characters, as a
// browser draws one text's shadow under the whole text. Each case paints
// the text once as it is and once as two texts in one place, the lower one
// in a transparent colour (only its shadow shows) and the upper one
// without a shadow; both pictures must be the same, pixel for pixel.
(function () {
  const CASES = [
    { name: 'a blurred shadow offset right and down', text: 'WAVE 12 - Gold 4,210', spacing: '3px',
      shadow: '2px 2px 4px rgba(0,0,0,.8)', font: 'bold 24px/30px sans-serif' },
    { name: 'a hard shadow to the left, over the character before', text: 'MMMM WWWW', spacing: '1px',
      shadow: '-6px 1px 0 #000', font: 'bold 32px/40px sans-serif' },
    { name: 'a negative spacing', text: 'HUNTER MODE', spacing: '-2px',
      shadow: '-5px 1px 1px rgb(200, 0, 0)', font: 'bold 24px/30px sans-serif' },
    { name: 'a scaled and rotated panel', text: 'Level up!', spacing: '4px', shadow: '-4px 3px 3px #000',
      font: 'bold 20px/24px sans-serif', panel: 'transform:rotate(12deg) scale(1.5)' },
    { name: 'twice the pixels', text: 'Crystals 99', spacing: '2px', shadow: '-3px 2px 2px rgba(0,0,0,.9)',
      font: '18px/22px sans-serif', ratio: 2 },
  ];
  const uiId = () => QZN.layers[0] > 0 ? QZN.layers[1 + 6 * (QZN.layers[0] - 1)] : 0;
  const picture = (html) => {
    document.body.innerHTML = html;
    __flushCanvases();
    __layers();
    const w = Math.round(innerWidth * devicePixelRatio);
    const h = Math.round(innerHeight * devicePixelRatio);
    const bytes = QZN.c2dGet(uiId(), 0, 0, w, h);
    return bytes ? new Uint8Array(bytes) : new Uint8Array(0);
  };
  const results = {};
  globalThis.__pageFull = true;
  for (const c of CASES) {
    if (c.ratio) __resize(800 * c.ratio, 600 * c.ratio, c.ratio);
    const text = 'position:absolute;left:0;top:0;white-space:nowrap;color:#fff;font:' + c.font + ';letter-spacing:' + c.spacing;
    const panel = (inner) => '<div style="position:absolute;left:60px;top:80px;width:420px;height:120px;background:#2456c8;' +
      (c.panel || '') + '"><div style="position:absolute;left:20px;top:40px">' + inner + '</div></div>';
    const whole = picture(panel('<div style="' + text + ';text-shadow:' + c.shadow + '">' + c.text + '</div>'));
    const layered = picture(panel('<div style="' + text + ';color:rgba(0,0,0,0);text-shadow:' + c.shadow + '">' + c.text + '</div>' +
      '<div style="' + text + '">' + c.text + '</div>'));
    let differ = whole.length === layered.length ? 0 : -1;
    for (let i = 0; differ >= 0 && i < whole.length; i += 4) {
      if (whole[i] !== layered[i] || whole[i + 1] !== layered[i + 1] || whole[i + 2] !== layered[i + 2]) differ++;
    }
    let shadowed = 0;
    for (let i = 0; i < layered.length; i += 4) if (layered[i + 2] < 150) shadowed++;
    results[c.name] = { differ, shadowed: shadowed > 100 };
    if (c.ratio) __resize(800, 600, 1);
  }
  globalThis.__pageFull = false;
  check('cases', results);
  done();
})();
