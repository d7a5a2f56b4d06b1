// Style sheets that a page adds one at a time, as components that bring
// their own STYLE element do: each sheet is matched against the page once,
// over the records of the sheets before it, instead of every rule so far
// against every element again, and a sheet that goes takes its rules out
// without matching any. The records come out as matching all the rules at
// once gives them: later rules win, name by name.
(function () {
  const panels = 30;
  const items = 10;
  const sheets = 200;
  const root = document.createElement('div');
  for (let p = 0; p < panels; p++) {
    const panel = document.createElement('div');
    panel.className = 'p' + p;
    for (let i = 0; i < items; i++) {
      const item = document.createElement('div');
      item.className = 'item';
      item.textContent = 'row ' + i;
      panel.appendChild(item);
    }
    root.appendChild(panel);
  }
  document.body.appendChild(root);

  let matched = 0;
  const matches = __matches;
  const counted = function (node, selector) {
    matched++;
    return matches(node, selector);
  };
  __matches = counted;
  const sheetText = (k) => `.p${k % panels} .item { margin: ${k}px } .item { padding: ${k % 7}px }` +
    (k % 50 === 0 ? ` .p${k % panels} { color: red }` : '');
  for (let k = 0; k < sheets; k++) {
    const style = document.createElement('style');
    style.textContent = sheetText(k);
    document.head.appendChild(style);
  }
  __matches = matches;
  // Each of the 400 rules keyed by the item class is tried on each of the
  // 300 items once (120,000 tests); before, every sheet tried all rules so
  // far on every item again (12 million).
  check('selector tests while 200 sheets are added, at most twice one per item and rule',
    matched <= 2 * panels * items * 2 * sheets);

  // What each item's declarations are: the last sheet's rule for its panel
  // and the last padding rule.
  const lastFor = (p) => {
    let k = p;
    while (k + panels < sheets) k += panels;
    return k;
  };
  const wanted = [];
  const got = [];
  root.childNodes.forEach((panel, p) => {
    for (const item of panel.childNodes) {
      wanted.push(`${lastFor(p)}px ${(sheets - 1) % 7}px`);
      got.push(`${item.style.margin} ${item.style.padding}`);
    }
  });
  check('every item has the declarations of the last rules that match it', got.join() === wanted.join());
  check('panels named by a colour rule', root.childNodes.filter((panel) => panel.style.color === 'red').length);

  // One more sheet added and removed after the 200: its rules are tried
  // on each element once, and taking it out tries none; every element has
  // its declarations from before again.
  const declarations = () => [root].concat(root.querySelectorAll('*')).map((el) => el.style.margin + ' ' +
    el.style.padding + ' ' + el.style.color + ' ' + el.style.border).join();
  const before = declarations();
  const elements = 1 + panels + panels * items;
  matched = 0;
  __matches = counted;
  const extra = document.createElement('style');
  extra.textContent = '.item { border: 1px solid } div { padding: 99px }';
  document.head.appendChild(extra);
  const addTests = matched;
  const styledByIt = declarations() !== before;
  matched = 0;
  extra.remove();
  __matches = matches;
  check('selector tests to add one more sheet after 200, at most one per element and rule', addTests <= 2 * elements);
  check('selector tests to take it out again', matched);
  check('its declarations came and went', styledByIt && declarations() === before);

  // Every third sheet taken out, from the first on: the records are those
  // of the sheets left, later ones winning.
  const sheetsLeft = [];
  document.head.querySelectorAll('style').forEach((style, k) => {
    if (k % 3 === 0) style.remove();
    else sheetsLeft.push(k);
  });
  const lastLeftFor = (p) => sheetsLeft.filter((k) => k % panels === p).pop();
  const wantedLeft = [];
  const gotLeft = [];
  root.childNodes.forEach((panel, p) => {
    for (const item of panel.childNodes) {
      const k = lastLeftFor(p);
      wantedLeft.push(`${k === undefined ? '' : k + 'px'} ${sheetsLeft[sheetsLeft.length - 1] % 7}px`);
      gotLeft.push(`${item.style.margin || ''} ${item.style.padding}`);
    }
  });
  check('after every third sheet went, the declarations of the last rules left', gotLeft.join() === wantedLeft.join());
  check('panels named by a colour rule left', root.childNodes.filter((panel) => panel.style.color === 'red').length);
  done();
})();
