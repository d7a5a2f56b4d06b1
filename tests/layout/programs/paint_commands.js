// Page painting as recorded canvas commands: stacking order, opacity,
// radii, borders, shadows, gradients, pictures, SVG icons and ellipsis;
// hit boxes; the layer list and partial repaints of canvases inside the
// page. Text widths here are 6 pixels a character (the test set-up's
// stand-in measure).
(function () {
  const record = QZN.measure;
  QZN.measure = (font, text) => {
    record(font, text);
    return String(text).length * 6;
  };
  const paintPage = (html, rootStyle) => {
    const root = document.createElement('div');
    root.setAttribute('style', rootStyle || 'font: 16px/20px sans-serif; width: 800px; height: 600px');
    root.innerHTML = html;
    document.body.replaceChildren(root);
    const canvas = document.createElement('canvas');
    const hits = __layoutPaint(canvas.getContext('2d'), document.body, 800, 600);
    return { cmds: canvas._cmds, hits, root };
  };
  // The fill style of every path fill and rectangle fill, in order.
  const fills = (cmds) => {
    const out = [];
    let style = '#000000';
    for (const c of cmds) {
      if (c[0] === 'fs') style = c[1];
      else if (c[0] === 'f' || c[0] === 'fr') out.push(typeof style === 'string' ? style : 'gradient');
    }
    return out;
  };
  const ops = (cmds, names) => cmds.filter((c) => names.includes(c[0]));
  const abs = 'position:absolute;left:0;top:0;width:50px;height:50px;';

  let p = paintPage('<div style="' + abs + 'background:red;z-index:2"></div><div style="' + abs + 'background:blue;z-index:1"></div>' +
    '<div style="' + abs + 'background:green"></div>' +
    '<div style="background:gray"><div style="' + abs + 'background:yellow;z-index:10"></div></div><div style="background:purple"></div>');
  check('siblings paint by zIndex, a child never above its parent\'s later siblings', fills(p.cmds).join(' '));

  p = paintPage('<div style="opacity:0.5;background:red;height:10px"><div style="opacity:0.5;background:blue;height:5px"></div></div>' +
    '<div style="opacity:50%;background:green;height:10px"></div><div id="gone" style="opacity:0;background:black;height:10px"></div>');
  check('opacity multiplies; an unreadable one counts as 1', ops(p.cmds, ['ga']).map((c) => c[1]).join(' '));
  check('opacity 0 paints nothing and takes no pointer input', [fills(p.cmds).includes('black'), p.hits.some((h) => h.id === 'gone')].join(' '));

  p = paintPage('<div style="width:40px;height:40px;border-radius:50%;background:red"></div>' +
    '<div style="width:100px;height:40px;border-radius:50%;background:red"></div>' +
    '<div style="width:40px;height:40px;border-radius:10px;border:2px solid rgb(1, 2, 3)"></div>' +
    '<div style="width:40px;height:40px;border-top:3px solid red;border-left:1px solid blue"></div>');
  check('radii and a uniform border', ops(p.cmds, ['rr', 'lw', 'ss']).map((c) => c.join(',')).join(' | '));
  check('uneven borders are strips, top first', ops(p.cmds, ['fr']).map((c) => c.join(',')).join(' | ') + ' / ' + fills(p.cmds).slice(-2).join(' '));

  p = paintPage('<div style="height:10px;background:red;box-shadow:0 2px 8px rgba(0,0,0,.3)"></div>' +
    '<div style="height:10px;background:red;box-shadow:0px 2px 8px rgba(0,0,0,.3)"></div>' +
    '<div style="height:20px;text-shadow:1px -1px 2px #123">Hi</div>');
  check('box and text shadows', ops(p.cmds, ['sc', 'sb', 'sx', 'sy', 'f', 'ftx']).map((c) => c.join(',')).join(' | '));

  p = paintPage('<div style="width:200px;height:100px;background:linear-gradient(to right, red, blue)"></div>' +
    '<div style="width:100px;height:100px;background:linear-gradient(180deg, #000 0%, rgba(0, 0, 0, .5) 30%, #fff)"></div>' +
    '<div style="width:100px;height:100px;background:radial-gradient(red, blue)"></div>');
  check('gradients', ops(p.cmds, ['fs']).map((c) => JSON.stringify(c[1])).join(' | '));

  const picture = document.createElement('canvas');
  picture.width = 10;
  picture.height = 10;
  picture.getContext('2d').fillRect(0, 0, 10, 10);
  p = paintPage('<div style="width:100px;height:60px;background:#222 url(\'qzcanvas:' + picture._id + '\') center / 30px no-repeat"></div>' +
    '<div style="width:100px;height:60px;background-image:url(qzcanvas:' + picture._id + ');background-size:cover"></div>' +
    '<img src="qzcanvas:' + picture._id + '" style="width:40px;height:20px;border:3px solid;display:block">' +
    '<div style="width:40px;height:40px;background:url(qzcanvas:999999)"></div>');
  check('pictures: backgrounds as centred squares, images inside their border', ops(p.cmds, ['di']).map((c) => c.slice(1).join(',')).join(' | '));
  check('a background with a picture keeps its colour', fills(p.cmds)[0]);

  p = paintPage('<svg style="width:48px;height:48px;color:rgb(9, 8, 7)" viewBox="0 0 24 24" stroke="currentColor" fill="none" stroke-width="2">' +
    '<path d="M2 2 L10 2 l0 8 Z 5 5 9"/><circle cx="12" cy="12" r="4" fill="url(#g)"/>' +
    '<defs><linearGradient id="g" x2="0" y2="1"><stop offset="0" stop-color="red"/><stop offset="100%" stop-color="blue"/></linearGradient></defs>' +
    '<g stroke="none" fill="red" opacity="0.5"><rect x="1" y="1" width="4" height="4" rx="1"/></g></svg>');
  check('an SVG icon', ops(p.cmds, ['x', 'ss', 'lw', 'm', 'l', 'cp', 'a', 'rr', 's', 'f', 'fs', 'ga']).map((c) => JSON.stringify(c)).join(' '));
  // Arc flags are one digit each, with or without separators: each pair
  // of path data draws the same.
  const pathCommands = (d) => {
    const cmds = paintPage(`<svg style="width:24px;height:24px" viewBox="0 0 24 24"><path d="${d}" fill="red"/></svg>`).cmds;
    return JSON.stringify(cmds);
  };
  check('arc flags without separators', [
    ['M4 12a8 8 0 1116 0z', 'M4 12a8 8 0 1 1 16 0z'],
    ['M4,12A8,8,0,1,1,20,12z', 'M4 12A8 8 0 1120 12z'],
    ['M4 12a8 8 0 1116 0 8 8 0 01-16 0z', 'M4 12a8 8 0 1 1 16 0 8 8 0 0 1 -16 0z'],
  ].map(([a, b]) => pathCommands(a) === pathCommands(b)));

  p = paintPage('<div style="width:100px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis">abcdefghijklmnopqrstuvwxyz0123</div>' +
    '<div style="width:40px;white-space:nowrap;text-overflow:ellipsis">\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00\ud83d\ude00</div>');
  check('text with an ellipsis', ops(p.cmds, ['ftx']).map((c) => c[1]).join(' | '));

  // The own text of flex and grid containers (textContent) is an item.
  p = paintPage('<div id="f" style="display:flex;justify-content:center;width:200px"></div>' +
    '<div id="g" style="display:grid;grid-template-columns:1fr 1fr;width:200px"><b>x</b></div>');
  p.root.querySelector('#f').textContent = 'Score 10';
  p.root.querySelector('#g').textContent = 'Wave';
  const again = document.createElement('canvas');
  __layoutPaint(again.getContext('2d'), document.body, 800, 600);
  check('a flex or grid container\'s own text is laid out and painted', ops(again._cmds, ['ftx']).map((c) => c.slice(1, 3).join(',')).join(' | '));

  // Page painting's colour reader says what the canvas reads: each text
  // set as a fill after a known colour either paints itself or leaves that
  // colour, as the reader answers. The texts are these and the colour texts
  // that the canvas reads as Chromium does (__colourTextCases, from
  // tests/canvas/color_text_cases.json).
  const colourTexts = ['red', ' RED ', 'red\u00a0', '\ufeffred', 'blac\u212a', 'steelblue', 'currentColor', 'transparent', 'TRANSPARENT',
    '', '4px', 'var(--panel)', '#123', '#1234', '#12345', '#123456', '#1234567', '#12345678', '#1g2h3', '# a b c', '#',
    'rgb(1,2,3)', 'rgb(300,0,0)', 'rgb(-1,0,0)', 'rgb(-0,0,0)', 'rgb(a,b,c)', 'rgb(1,2)', 'rgb(1 2 3 / 50%)', 'rgba(0,0,0,nan)',
    'rgba(0,0,0,NaN)', 'rgb(inf,0,0)', 'rgb(1e2,0,0)', 'rgb(1e3,0,0)', 'rgb(1.,2.,3.)', 'rgb(+5,+.5e1,5)', 'rgb(100%,0%,0%)',
    'rgb(101%,0,0)', 'rgb(1,2,3', 'rgbx(1,2,3)', 'rg(1,2,3)', 'hsl(120deg 100% 25%)', 'hsla(x)', 'hsl(1,2)', 'hs(1,2,3)',
    'linear-gradient(red, blue)', 'rgb(0x10,0,0)', 'rgb(1,2,3) extra', '\u2003#fff\u3000', 'rgb(1e,0,0)', 'rgb(1e+,0,0)',
    'hsl(1e+2 50% 50%)', 'hsl(1.5.5 50% 50%)', 'rgb(1\u00e9,0,0)', 'hsl(calc(1) 50% 50%)', 'rgb(1 2 3 / 4deg)',
    'hsl(10% 50% 50%)', 'hsl(120 50% 50% / none)', 'hsla(120, 50%, 50%, none)'].concat(__colourTextCases);
  const probe = document.createElement('canvas');
  probe.width = colourTexts.length;
  probe.height = 1;
  const probeContext = probe.getContext('2d');
  colourTexts.forEach((text, i) => {
    probeContext.fillStyle = 'rgb(7, 77, 177)';
    probeContext.fillStyle = text;
    probeContext.fillRect(i, 0, 1, 1);
  });
  const probePixels = probeContext.getImageData(0, 0, colourTexts.length, 1).data;
  const readByCanvas = colourTexts.map((text, i) => !(probePixels[4 * i] === 7 && probePixels[4 * i + 1] === 77 &&
    probePixels[4 * i + 2] === 177 && probePixels[4 * i + 3] === 255));
  check('the colours page painting takes as read are those the canvas reads', [
    colourTexts.filter((text, i) => __layoutProbe.canvasReadsColor(text) !== readByCanvas[i]),
    colourTexts.filter((text, i) => readByCanvas[i]).length]);

  // A colour that the canvas cannot read is dropped as a browser drops
  // the declaration: the fill never takes the colour of the drawing before.
  p = paintPage('<div style="height:10px;background:rgb(51, 204, 51)"></div>' +
    '<div style="height:10px;background:bogus"></div><div style="height:10px;background:#12345"></div>' +
    '<div style="height:10px;background:var(--panel)"></div><div style="height:10px;background:4px"></div>' +
    '<div style="height:10px;background:bogus;background-color:rgb(1, 2, 3)"></div>' +
    '<div style="height:10px;color:rgb(4, 5, 6);background:currentColor"></div><button style="background:bogus">b</button>' +
    '<div style="height:10px;box-shadow:0px 2px 8px #12345;background:rgb(7, 8, 9)"></div>' +
    '<div style="height:10px;background:#3Fga8"></div><div style="height:10px;background:hsl(0.5turn 70% 50%)"></div>' +
    '<div style="height:10px;background:rgb(300,-20,128)"></div><div style="height:10px;background:hsl(120, 50, 50)"></div>');
  check('backgrounds and shadows the canvas cannot read paint nothing', fills(p.cmds).join(' ') + ' / ' + ops(p.cmds, ['sc']).length);
  p = paintPage('<div style="color:rgb(0, 255, 0)">a<span style="color:bogus">b</span><span style="color:currentColor">c</span>' +
    '<b style="color:#12345;text-shadow:1px 1px 1px #12345">d</b><i style="color:rgbx(255,0,0)">g</i></div>' +
    '<div style="text-shadow:1px 1px 2px rgb(9, 9, 9)">e<span style="text-shadow:2px 2px 2px bogus">f</span></div>');
  check('text colours and shadows the canvas cannot read are inherited', ops(p.cmds, ['fs', 'sc', 'ftx']).map((c) => c.slice(0, 2).join(',')).join(' | '));
  p = paintPage('<div id="b1" style="width:20px;height:10px;border:2px solid bogus"></div>' +
    '<div id="b2" style="width:20px;height:10px;border:1px solid rgb(1, 1, 1);border-top:3px solid bogus"></div>' +
    '<div id="b3" style="width:20px;height:10px;border:2px solid rgb(2, 2, 2);border-color:bogus"></div>' +
    '<div id="b4" style="width:20px;height:10px;border:thin solid rgb(3, 3, 3)"></div>');
  check('a border whose colour the canvas cannot read is dropped', ['b1', 'b2', 'b3', 'b4'].map((id) => p.root.querySelector('#' + id)._box.w).join(',') +
    ' / ' + ops(p.cmds, ['ss', 'lw', 'lj']).map((c) => c.join(',')).join(' | '));
  // Every border style is drawn as a solid line, and so is a border
  // without a style.
  p = paintPage(['dashed', 'dotted', 'double'].map((style) =>
    '<div style="width:20px;height:10px;border:2px ' + style + ' rgb(4, 4, 4)"></div>').join('') +
    '<div style="width:20px;height:10px;border:2px rgb(5, 5, 5)"></div>');
  check('border styles are drawn solid', ops(p.cmds, ['ss', 'lw', 'ld', 's']).map((c) => c.join(',')).join(' | '));
  p = paintPage('<div style="width:20px;height:20px;border:9px solid red"></div>' +
    '<svg style="width:24px;height:24px" viewBox="0 0 24 24" stroke="rgb(1, 2, 3)"><polyline points="1 1 9 9" stroke-width="0"/>' +
    '<polyline points="2 2 9 9" stroke="bogus" stroke-width="2"/><polyline points="3 3 9 9" stroke-width="abc" fill="bogus"/>' +
    '<g stroke="none"><polyline points="4 4 9 9" stroke="bogus"/></g></svg>');
  check('SVG strokes of width 0 draw none; unreadable strokes and fills are inherited',
    ops(p.cmds, ['ss', 'lw', 's', 'fs', 'f']).map((c) => c.join(',')).join(' | '));

  // Letter-spaced text is drawn a character at a time where its width
  // puts each one (6 pixels a character here).
  p = paintPage('<div style="letter-spacing:-1px;white-space:nowrap">abc de</div><div style="letter-spacing:2px">xy z</div>');
  check('letter-spaced text, a character at a time', ops(p.cmds, ['ftx']).map((c) => c.slice(1, 3).join(',')).join(' | '));

  // Letter spacing goes after each character as a reader tells them apart
  // (a letter with its combining mark, an emoji with its skin tone, a
  // flag, a family joined by ZWJ), each drawn whole: with Chromium's canvas
  // widths of 16px sans-serif (of the texts up to each character, and of
  // the short texts before each), each character is drawn where Chromium
  // puts it at letter-spacing 3px (kerned as in the whole text) and the
  // text is as wide, within 0.05 px.
  const CHROMIUM_WIDTHS = {
    'e\u0301': 8.898, 'x': 8, 'e\u0301x': 16.898,
    'a': 8.898, '\u{1F44D}\u{1F3FD}': 19.963, 'a\u{1F44D}\u{1F3FD}': 28.862, 'b': 8.898, 'a\u{1F44D}\u{1F3FD}b': 37.76,
    '\u{1F1E9}\u{1F1EA}': 19.963,
    '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}': 19.963, 'x\u{1F468}\u200D\u{1F469}\u200D\u{1F467}': 27.963, 'y': 8,
    'x\u{1F468}\u200D\u{1F469}\u200D\u{1F467}y': 35.963,
    'H': 11.555, 'e': 8.898, 'He': 20.453, 'l': 3.555, 'Hel': 24.008, 'Hell': 27.563, 'o': 8.898, 'Hello': 36.461,
    'el': 12.453, 'ell': 16.008, 'll': 7.109, 'llo': 16.008,
    'П': 11.5, 'р': 8.898, 'Пр': 20.398, 'и': 8.938, 'При': 29.336, 'в': 8.5, 'Прив': 37.836, 'е': 8.898,
    'Приве': 46.555, 'т': 7.328, 'Привет': 53.352,
    'ри': 17.836, 'рив': 26.336, 'ив': 17.438, 'иве': 26.156, 'ве': 17.219, 'вет': 24.016,
  };

  // The text, its width, and where each character starts, in Chromium.
  const CHROMIUM_PLACES = [
    ['e\u0301x', 22.906, [0, 11.891]],
    ['a\u{1F44D}\u{1F3FD}b', 46.766, [0, 11.891, 34.859]],
    ['\u{1F1E9}\u{1F1EA}', 22.969, [0]],
    ['x\u{1F468}\u200D\u{1F469}\u200D\u{1F467}y', 44.969, [0, 11, 33.953]],
    ['Hello', 51.469, [0, 14.547, 26.453, 33, 39.563]],
    ['Привет', 71.359, [0, 14.5, 26.391, 38.328, 49.656, 61.016]],
  ];
  const sixEach = QZN.measure;
  QZN.measure = (font, text) => CHROMIUM_WIDTHS[text] === undefined ? sixEach(font, text) : CHROMIUM_WIDTHS[text];
  const placed = CHROMIUM_PLACES.map(([text, width, starts]) => {
    // A family of its own, so that no width measured above is reused.
    p = paintPage('<div id="t" style="position:absolute;left:0;top:0;white-space:nowrap;letter-spacing:3px;' +
      'font:16px/20px chromium-widths">' + text + '</div>');
    const drawn = ops(p.cmds, ['ftx']).filter((c) => c[1].trim());
    const got = { width: p.root.querySelector('#t')._box.w, starts: drawn.map((c) => c[2]), pieces: drawn.map((c) => c[1]) };
    const near = Math.abs(got.width - width) <= 0.05 && got.starts.length === starts.length &&
      got.starts.every((x, i) => Math.abs(x - starts[i]) <= 0.05);
    return JSON.stringify(text) + (near ? ' as in Chromium' : ' ' + JSON.stringify(got));
  });
  QZN.measure = sixEach;
  check('letter-spaced characters where Chromium puts them', placed);

  // Elements whose children no browser shows: only a rule shows them.
  const showNone = ['video', 'textarea', 'iframe', 'select', 'canvas', 'img', 'input', 'br', 'svg', 'hr'];
  p = paintPage(showNone.map((tag) => '<' + tag + ' style="display:block;width:30px;height:30px"></' + tag + '>').join(''));
  for (const el of Array.from(p.root.children)) {
    el.insertAdjacentHTML('beforeend', '<div style="width:10px;height:10px;background:rgb(255, 0, 255)"></div><button>x</button>');
  }
  const withKids = document.createElement('canvas');
  const kidHits = __layoutPaint(withKids.getContext('2d'), document.body, 800, 600);
  check('children that no browser shows are neither painted nor hit', [fills(withKids._cmds).filter((f) => f === 'rgb(255, 0, 255)').length,
    kidHits.filter((hit) => hit.tagName === 'BUTTON').map((hit) => hit.parentNode.tagName).join(',')].join(' '));

  // Hit boxes through the UI layer.
  document.body.replaceChildren();
  document.body.innerHTML = '<div style="font: 16px/20px sans-serif; width: 800px; height: 600px">' +
    '<div id="shield" style="pointer-events:none;width:200px;height:100px;position:absolute"><button id="inside" style="pointer-events:auto;width:50px;height:20px">x</button></div>' +
    '<p id="para" style="position:absolute;top:200px;width:300px;margin:0">Press <span id="word">the big red</span> button</p>' +
    '<div id="ghost" style="position:absolute;top:300px;width:50px;height:50px;opacity:0"></div>' +
    '<p id="quest" style="position:absolute;top:400px;width:300px;margin:0">Quest <i style="pointer-events:none"><a id="gate">Tower Gate</a></i>' +
    ' north</p><p id="off" style="position:absolute;top:450px;width:300px;margin:0;pointer-events:none">Take <span id="sword"' +
    ' style="pointer-events:auto">the sword</span></p><p id="seen" style="position:absolute;top:500px;width:300px;margin:0">Seen' +
    ' <span id="unseen" style="visibility:hidden">not seen</span></p>' +
    '<div style="position:absolute;left:400px;top:500px;width:200px;height:20px;visibility:hidden">' +
    '<button id="kept" style="visibility:visible;width:50px;height:20px">x</button></div>' +
    '<p style="position:absolute;left:400px;top:530px;margin:0"><span style="visibility:hidden">gone <b id="inner"' +
    ' style="visibility:visible">kept</b></span></p>' +
    '<div style="position:absolute;left:400px;top:560px;width:200px;height:20px"><span style="visibility:hidden">label</span>' +
    '<button id="sibling" style="width:50px;height:20px">x</button></div></div>';
  __layers();
  const hitId = (x, y) => {
    const el = __domHit(x, y);
    return el ? el.id || el.tagName : 'null';
  };
  check('hits: pointer-events none lets children take input', [hitId(10, 10), hitId(150, 50)].join(' '));
  check('hits: each word of a span finds the span', [hitId(40, 210), hitId(70, 210), hitId(100, 210), hitId(120, 210)].join(' '));
  check('hits: opacity 0 takes no input', hitId(10, 310));
  check('hits: inline elements take pointer-events through the inline elements around them',
    [hitId(40, 410), hitId(40, 460), hitId(10, 460)].join(' '));
  check('hits: the words of a hidden span find the block', hitId(40, 510));
  // A visible child of a block with visibility hidden is hidden with it
  // (a browser shows it); one of an inline element is shown; one whose
  // siblings alone are hidden is shown.
  check('hits: visible children of a hidden block, of a hidden inline element and beside hidden siblings',
    [hitId(410, 510), hitId(440, 540), hitId(440, 570)].join(' '));

  // Layers: game canvases in the body, then the UI layer.
  const layerList = () => Array.from(QZN.layers.slice(0, 1 + 6 * QZN.layers[0])).map((n) => Math.round(n * 100) / 100);
  const game = document.createElement('canvas');
  game.style.cssText = 'width:320px;height:200px;opacity:0.5';
  const hidden = document.createElement('canvas');
  hidden.style.display = 'none';
  const percent = document.createElement('canvas');
  percent.style.opacity = '50%';
  document.body.append(game, hidden, percent);
  __layers();
  const list = layerList();
  check('layers: shown canvases, then the UI layer last', [list[0], list[1] === game._id, list.slice(2, 7).join(','),
    list[7] === percent._id, list[12], list.slice(14, 19).join(',')].join(' '));
  document.body.replaceChildren(game);
  __layers();
  check('layers: only canvases, no UI layer, no hits', [QZN.layers[0], __domHit(10, 10)].join(' '));

  // Partial repaint of a canvas inside the page.
  document.body.innerHTML = '<div style="font: 16px/20px sans-serif">' +
    '<div id="panel" style="position:absolute;left:100px;top:100px;padding:10px;background:rgb(20, 20, 20);opacity:0.8">' +
    '<canvas id="mini" style="width:80px;height:60px;border-radius:6px;display:block"></canvas></div>' +
    '<div id="badge" style="position:absolute;left:170px;top:150px;width:30px;height:30px;background:red"></div>' +
    '<div id="far" style="position:absolute;left:500px;top:500px;width:30px;height:30px;background:blue"></div></div>';
  __layers();
  const uiId = QZN.layers[1 + 6 * (QZN.layers[0] - 1)];
  const mini = document.getElementById('mini');
  const sentBefore = __qzTest.sent.length;
  mini.getContext('2d').fillRect(0, 0, 5, 5);
  __flushCanvases();
  __layers();
  const uiBatches = __qzTest.sent.slice(sentBefore).filter((call) => call[0] === uiId);
  const partial = uiBatches.length === 1 ? JSON.parse(uiBatches[0][3]) : [];
  check('a canvas alone repaints its rectangle with what lies under and over it',
    [uiBatches.length, JSON.stringify(ops(partial, ['r', 'cr'])[0]), JSON.stringify(ops(partial, ['cr'])[0]),
      fills(partial).join(' '), ops(partial, ['di']).length, ops(partial, ['ga']).map((c) => c[1]).join(' ')].join(' | '));
  check('hit boxes stay those of the last full paint', __domHit(175, 155).id);

  // A resize lays the page out again; a window of no size shows no UI.
  __domDirty = false;
  __resize(1000, 500, 2);
  check('a resize marks the page changed', __domDirty);
  const sentBeforeResize = __qzTest.sent.length;
  __layers();
  const uiSent = __qzTest.sent.slice(sentBeforeResize).filter((call) => call[0] === uiId);
  check('the UI layer at the new size', [layerList().slice(-6, -1).slice(1).join(','), document.getElementById('far').getBoundingClientRect().left,
    uiSent.map((call) => call[1] + 'x' + call[2]).join(' ')].join(' '));
  __resize(0, 0, 1);
  __layers();
  check('a window of no size lists no UI layer', QZN.layers[0]);
  __resize(800, 600, 1);
  __layers();

  // Images: a loaded one paints, one loading marks the page changed when
  // it is there, and the cache lets the least recently used go.
  const made = [];
  const dropped = [];
  QZN.image = (url) => {
    made.push(url);
    return [1000000 + made.length, 8, 4];
  };
  QZN.dropImage = (id) => dropped.push(id);
  __domDirty = false;
  const firstUrl = 'data:image/png;base64,AAA0';
  const early = __imgFor(firstUrl);
  __tick(1);
  check('an image that loads marks the page changed', [early, __domDirty].join(' '));
  const img = new Image();
  img.src = 'data:image/png;base64,BBBB';
  __tick(2);
  document.body.replaceChildren(img);
  const shot = document.createElement('canvas');
  __layoutPaint(shot.getContext('2d'), document.body, 800, 600);
  check('an image made by the game paints', ops(shot._cmds, ['di']).map((c) => c.slice(1).join(',')).join(' | '));
  for (let i = 0; i < 255; i++) __imgFor('data:image/png;base64,U' + i);
  __tick(3);
  const kept = __imgFor(firstUrl) !== null;
  __imgFor('data:image/png;base64,U255');
  __tick(4);
  check('the image cache drops the least recently used', [kept, dropped.join(','), __imgFor(firstUrl) !== null, made.length].join(' '));

  // A page whose only element is hidden lists no UI layer; a dropped
  // canvas is no picture.
  document.body.innerHTML = '<div id="only" style="width:10px;height:10px"></div>';
  __layers();
  const withUi = QZN.layers[0];
  document.getElementById('only').hidden = true;
  __layers();
  const dropped2 = document.createElement('canvas');
  const ref = 'qzcanvas:' + dropped2._id;
  const live = __imgFor(ref) === dropped2;
  dropped2._drop();
  check('a hidden page lists no UI layer; a dropped canvas is no picture', [withUi, QZN.layers[0], live, __imgFor(ref)].join(' '));

  // Every top-level element starts at the viewport's top-left corner.
  document.body.innerHTML = '<div id="t1" style="height:30px"></div><div id="t2" style="height:30px;margin:5px"></div>';
  __layers();
  check('top-level elements are not stacked', ['t1', 't2'].map((id) => {
    const b = document.getElementById(id).getBoundingClientRect();
    return [b.left, b.top, b.width, b.height].join(',');
  }).join(' '));

  // Inline elements have boxes of their own.
  document.body.innerHTML = '<p id="line" style="font: 16px/20px sans-serif; width:300px; margin:0">Press <span id="word">the big red</span> button</p>';
  __layers();
  const r = document.getElementById('word').getBoundingClientRect();
  check('a span has its own box', [r.left, r.top, r.width, Math.round(r.height * 100) / 100].join(','));
  done();
})();
