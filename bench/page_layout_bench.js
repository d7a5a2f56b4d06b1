// The page figures of page_layout_bench: run at evaluation, logged through
// QZN.log. Each figure is the median of several rounds after a warm-up.
// Every paint goes through the UI layer (__layers) as a frame's would, and
// is split into layout (styles and boxes), paint (recording the UI
// canvas's commands) and the native raster of that batch. Changes are
// timed on both ways of painting: the page's changed parts only, and the
// whole page (__pageFull). When the benchmark ran Chromium on the same
// page first, its figures are in __chromiumFigures (name to the list of
// its runs' figures) and are printed beside the player's.
(function () {
  'use strict';
  const median = (times) => times.slice().sort((a, b) => a - b)[times.length >> 1];
  const page = globalThis.PAGE_LAYOUT_PAGE;

  // The native raster of the UI canvas's batches, timed apart.
  let rasterMs = 0;
  const commands = new Map();  // canvas id -> commands of its last batch
  const c2d = QZN.c2d;
  QZN.c2d = function (id, w, h, text) {
    const start = performance.now();
    const answer = c2d.call(QZN, id, w, h, text);
    rasterMs += performance.now() - start;
    commands.set(id, text);
    return answer;
  };
  const commandCount = (id) => {
    const text = commands.get(id);
    return text && text.length > 2 ? JSON.parse(text).length : 0;
  };
  // The UI layer is the last one listed.
  const uiLayerId = () => QZN.layers[1 + 6 * (QZN.layers[0] - 1)];

  __cssAdd(page.css);
  const root = page.makeRoot();
  const elements = root.querySelectorAll('*').length + 1;
  document.body.appendChild(root);
  const map = document.getElementById('map');
  map.width = 120;
  map.height = 120;
  const changes = page.changes(root);

  // One paint through the UI layer.
  const paintOnce = () => {
    rasterMs = 0;
    __benchLayoutMs = 0;
    const start = performance.now();
    __layers();
    const total = performance.now() - start;
    return { total, layout: __benchLayoutMs, raster: rasterMs };
  };
  // Rounds of a change and the paint after it, after as many rounds again
  // to warm up (as a game's frames do: the engine compiles the code that
  // runs often); the medians of each part, with the time of the change
  // itself (where the style rules are matched again) as `rules`.
  let round = 0;
  const rounds = (n, change, whole) => {
    globalThis.__pageFull = !!whole;
    const figures = { total: [], layout: [], raster: [], rules: [] };
    for (let i = 0; i < 2 * n; i++) {
      const start = performance.now();
      change(round++);
      const rules = performance.now() - start;
      const f = paintOnce();
      if (i < n) continue;
      for (const key of ['total', 'layout', 'raster']) figures[key].push(f[key]);
      figures.rules.push(rules);
    }
    globalThis.__pageFull = false;
    const m = {};
    for (const key of Object.keys(figures)) m[key] = median(figures[key]);
    return m;
  };
  const split = (f) => {
    const paint = Math.max(0, f.total - f.layout - f.raster);
    return `${f.total.toFixed(2)} ms (layout ${f.layout.toFixed(2)}, paint ${paint.toFixed(2)}, raster ${f.raster.toFixed(2)})`;
  };
  const line = (what, f) => QZN.log(`${what}: ${split(f)}`);
  // A change timed both ways; with Chromium's figure of the same change
  // beside the player's style and layout (the rules matched at the change,
  // then the layout of the paint).
  const chromium = globalThis.__chromiumFigures || null;
  const both = (what, name, note) => {
    const change = changes[name];
    const changed = rounds(30, change, false);
    const whole = rounds(30, change, true);
    QZN.log(`${what}: ${split(changed)}${note ? ', ' + note : ''}`);
    QZN.log(`  the same on the whole-page path: ${split(whole)}`);
    const styleAndLayout = changed.rules + changed.layout;
    let beside = `  its style and layout: ${styleAndLayout.toFixed(2)} ms (style rules ${changed.rules.toFixed(2)}, ` +
      `layout ${changed.layout.toFixed(2)}; whole-page path ${(whole.rules + whole.layout).toFixed(2)})`;
    const runs = chromium && chromium[name];
    if (runs && runs.length) {
      const lo = Math.min(...runs);
      const hi = Math.max(...runs);
      const range = lo === hi ? lo.toFixed(2) : `${lo.toFixed(2)}-${hi.toFixed(2)}`;
      const ratio = median(runs) >= 0.01 ? `, the player's ${(styleAndLayout / median(runs)).toFixed(2)}x Chromium's` : '';
      beside += `; Chromium's forced style and layout of the same change: ${range} ms${ratio}`;
    }
    QZN.log(beside);
  };

  const first = paintOnce();
  const fullCommands = commandCount(uiLayerId());
  const full = rounds(15, () => { __domDirty = true; }, false);
  QZN.log(`game UI of ${elements} elements at ${innerWidth}x${innerHeight}, ${fullCommands} commands a full paint`);
  line('first layout and paint (text widths measured)', first);
  line('full layout and paint of the unchanged page', full);
  both('after one text change (the score: its box and the timer beside it move)', 'text');
  both('after a class change on the root that makes 60 inventory slots and 24 quests smaller', 'compact');
  both('after a class change on one quest that moves the 20 quests below it', 'quest');
  both('after a class change on the root that no rule names', 'night');

  // The minimap redraws alone: its rectangle is repainted in the UI canvas.
  const ctx = map.getContext('2d');
  const partial = [];
  for (let i = 0; i < 30; i++) {
    ctx.fillStyle = i % 2 ? '#264' : '#462';
    ctx.fillRect(0, 0, 120, 120);
    __flushCanvases();
    commands.delete(uiLayerId());
    const start = performance.now();
    __layers();
    partial.push(performance.now() - start);
  }
  const partialCommands = commandCount(uiLayerId());
  QZN.log(`one canvas inside the page repainted alone: ${median(partial).toFixed(2)} ms with its raster (${partialCommands} commands)`);

  // A 120-slot inventory grid in place of the page: a class on its root
  // that moves every icon changes most of the canvas, where the
  // changed-parts path must cost no more than the whole-page path.
  __cssAdd(`
    .inv { position: absolute; left: 40px; top: 40px; width: 900px; padding: 10px; background: rgba(20,20,30,.85);
           border: 1px solid #556; border-radius: 8px; color: #ddd; font: 13px/16px sans-serif; }
    .inv .grid { display: grid; grid-template-columns: repeat(12, 1fr); gap: 4px; }
    .shifted .icon { margin: 10px 4px 2px 8px; }
  `);
  const inventory = document.createElement('div');
  inventory.className = 'page';
  let slots = '<div class="inv"><div>Inventory</div><div class="grid">';
  for (let i = 0; i < 120; i++) slots += `<div class="slot"><div class="icon"></div><span class="count">${i + 1}</span></div>`;
  inventory.innerHTML = slots + '</div></div>';
  root.replaceWith(inventory);
  paintOnce();
  // The two ways take turns, two rounds each (one each way of the class),
  // so that the machine's load falls on both alike.
  const shiftChanged = { total: [], layout: [], raster: [] };
  const shiftWhole = { total: [], layout: [], raster: [] };
  for (let i = 0; i < 240; i++) {
    const whole = ((i >> 1) & 1) === 1;
    inventory.classList.toggle('shifted', i % 2 === 0);
    globalThis.__pageFull = whole;
    const f = paintOnce();
    globalThis.__pageFull = false;
    if (i < 120) continue;
    for (const key of ['total', 'layout', 'raster']) (whole ? shiftWhole : shiftChanged)[key].push(f[key]);
  }
  for (const figures of [shiftChanged, shiftWhole]) for (const key of Object.keys(figures)) figures[key] = median(figures[key]);
  QZN.log(`a 120-slot inventory grid, a class on its root that moves every icon: ${split(shiftChanged)}`);
  const script = (f) => f.total - f.raster;
  QZN.log(`  the same on the whole-page path: ${split(shiftWhole)}; changed-parts path ${(shiftChanged.total / shiftWhole.total).toFixed(2)}x ` +
    `the whole, ${(script(shiftChanged) / script(shiftWhole)).toFixed(2)}x without the raster`);

  // 60 letter-spaced labels in place of the grid, drawn a character at a
  // time: a whole layout and paint after a change of their colour (so that
  // every character is drawn again), without and with a text shadow (whose
  // characters' shadows are drawn before them).
  __cssAdd(`
    .labels { position: absolute; left: 40px; top: 40px; width: 1000px; display: flex; flex-wrap: wrap; gap: 6px;
              color: #fff; font: bold 13px/16px sans-serif; letter-spacing: 2px; }
    .labels div { padding: 2px 6px; background: rgba(0,0,0,.5); white-space: nowrap; }
    .labels.warm { color: #ffe8b0; }
    .labels.shadowed { text-shadow: 1px 1px 2px rgba(0,0,0,.8); }
  `);
  const labels = document.createElement('div');
  labels.className = 'labels';
  let tags = '';
  for (let i = 0; i < 60; i++) tags += `<div>Quest ${i + 1}: Tower Gate</div>`;
  labels.innerHTML = tags;
  inventory.replaceWith(labels);
  for (const shadowed of [false, true]) {
    labels.classList.toggle('shadowed', shadowed);
    paintOnce();
    const f = rounds(30, (i) => { labels.classList.toggle('warm', i % 2 === 0); }, true);
    QZN.log(`60 letter-spaced labels${shadowed ? ' with a text shadow' : ''}, their colour changed, a whole layout and paint: ` +
      split(f));
  }

  // One long nowrap line in place of the labels: 16,000 letters and blanks
  // of words from a fixed list, unspaced and at a letter spacing of 1px,
  // and 2,000 emoji with a skin tone, spaced. Each line is new to the text
  // widths (a font size of its own): its first layout and paint, then the
  // median of whole layouts and paints of the unchanged page.
  const WORDS = ['gold', 'tower', 'gate', 'quest', 'north', 'crystal', 'keeper', 'road', 'wave', 'shield', 'ember', 'vault'];
  let words = '';
  for (let i = 0; words.length < 16000; i++) words += WORDS[(i * 7 + (i >> 3)) % WORDS.length] + ' ';
  words = words.slice(0, 16000);
  const lines = [
    ['16,000 letters on one line', words, 'normal', 15],
    ['16,000 letters on one line, letter-spaced', words, '1px', 15.5],
    ['2,000 emoji with a skin tone on one line, letter-spaced', '\u{1F44D}\u{1F3FD}'.repeat(2000), '1px', 16.5],
  ];
  for (const [what, text, spacing, size] of lines) {
    const line = document.createElement('div');
    line.style.cssText = `position:absolute;left:10px;top:10px;white-space:nowrap;color:#fff;font:${size}px/20px sans-serif;` +
      `letter-spacing:${spacing}`;
    line.textContent = text;
    document.body.replaceChildren(line);
    const firstPaint = paintOnce();
    const again = rounds(5, () => { __domDirty = true; }, true);
    QZN.log(`${what}: first layout and paint ${split(firstPaint)}; unchanged, a whole layout and paint ${split(again)}`);
  }
})();
