// The page figures of page_layout_bench: run at evaluation, logged through
// QZN.log. Each figure is the median of several rounds after a warm-up.
(function () {
  'use strict';
  const median = (times) => times.sort((a, b) => a - b)[times.length >> 1];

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

  __cssAdd(`
    .hud { position: absolute; left: 0; top: 0; right: 0; display: flex; justify-content: space-between; align-items: center;
           padding: 8px 16px; background: linear-gradient(to bottom, rgba(0,0,0,.7), rgba(0,0,0,0)); color: #fff; font: 16px/20px sans-serif; }
    .bar { width: 160px; height: 14px; border-radius: 7px; background: #333; overflow: hidden; }
    .fill { height: 14px; background: #c33; }
    .side { position: absolute; right: 12px; top: 60px; width: 300px; padding: 10px; background: rgba(20,20,30,.85);
            border: 1px solid #556; border-radius: 8px; color: #ddd; font: 13px/16px sans-serif; }
    .grid { display: grid; grid-template-columns: repeat(6, 1fr); gap: 4px; }
    .slot { height: 40px; border: 1px solid #444; border-radius: 4px; background: #222; position: relative; }
    .icon { width: 28px; height: 28px; margin: 6px; border-radius: 4px; background: linear-gradient(135deg, #fa0, #a50); }
    .count { position: absolute; right: 2px; bottom: 0; font-size: 10px; color: #fff; text-shadow: 1px 1px 1px #000; }
    .quests { position: absolute; left: 12px; top: 60px; width: 260px; display: flex; flex-direction: column; gap: 6px; }
    .quest { padding: 6px 8px; background: rgba(0,0,0,.6); border-radius: 6px; color: #eee; font: 12px/15px sans-serif; }
    .quest h3 { margin: 0; font-size: 13px; color: #fc6; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
    .progress { height: 4px; margin-top: 4px; background: #333; }
    .progress div { height: 4px; background: #6c6; }
    .chat { position: absolute; left: 12px; bottom: 80px; width: 360px; color: #ccc; font: 12px/15px sans-serif; }
    .chat b { color: #8cf; }
    .actions { position: absolute; left: 0; right: 0; bottom: 8px; display: flex; justify-content: center; gap: 6px; }
    .actions button { width: 56px; height: 56px; border: 2px solid #889; border-radius: 8px; background: #223;
                      color: #fff; display: flex; flex-direction: column; align-items: center; justify-content: center; font-size: 10px; }
    .actions svg { width: 24px; height: 24px; color: #fd8; }
    .minimap { position: absolute; right: 12px; bottom: 80px; padding: 6px; background: #111; border-radius: 6px; }
  `);

  let html = '<div class="hud"><div class="bar"><div class="fill" style="width:70%"></div></div>' +
    '<div id="score">Score 0</div><div id="timer">12:00</div><div class="bar"><div class="fill" style="width:40%;background:#36c"></div></div></div>';
  html += '<div class="side"><div>Inventory</div><div class="grid">';
  for (let i = 0; i < 60; i++) html += `<div class="slot"><div class="icon"></div><span class="count">${i + 1}</span></div>`;
  html += '</div></div><div class="quests">';
  for (let i = 0; i < 24; i++) {
    html += `<div class="quest"><h3>Quest ${i}: the long road to the northern tower</h3>` +
      `<p style="margin:2px 0">Collect ${i + 3} crystals and bring them back to the keeper.</p>` +
      `<div class="progress"><div style="width:${(i * 5) % 100}%"></div></div></div>`;
  }
  html += '</div><div class="chat">';
  for (let i = 0; i < 50; i++) html += `<div><b>player${i}:</b> <span>message number ${i} in the chat</span></div>`;
  html += '</div><div class="actions">';
  for (let i = 0; i < 10; i++) {
    html += `<button><svg viewBox="0 0 24 24"><path d="M4 4h16v16H4z" fill="none" stroke="currentColor" stroke-width="2"/></svg>` +
      `<span>Skill ${i}</span></button>`;
  }
  html += '</div><div class="minimap"><canvas id="map" style="width:120px;height:120px;display:block;border-radius:4px"></canvas></div>';

  const root = document.createElement('div');
  root.innerHTML = html;
  const elements = root.querySelectorAll('*').length + 1;
  document.body.appendChild(root);
  const map = document.getElementById('map');
  map.width = 120;
  map.height = 120;

  // One paint through the UI layer: layout and paint in script, then the
  // batch's raster; the layout step alone is timed on a scratch context.
  const scratch = document.createElement('canvas').getContext('2d');
  const paintOnce = () => {
    rasterMs = 0;
    const start = performance.now();
    __layers();
    const total = performance.now() - start;
    const layoutStart = performance.now();
    __benchLayout(scratch, document.body, innerWidth, innerHeight);
    const layout = performance.now() - layoutStart;
    return { total, layout, raster: rasterMs };
  };
  const rounds = (n, change) => {
    const figures = { total: [], layout: [], raster: [] };
    for (let i = 0; i < n; i++) {
      change(i);
      const f = paintOnce();
      for (const key of Object.keys(figures)) figures[key].push(f[key]);
    }
    const m = {};
    for (const key of Object.keys(figures)) m[key] = median(figures[key]);
    return m;
  };
  const line = (what, f) => {
    const paint = Math.max(0, f.total - f.layout - f.raster);
    QZN.log(`${what}: ${f.total.toFixed(2)} ms (layout ${f.layout.toFixed(2)}, paint ${paint.toFixed(2)}, raster ${f.raster.toFixed(2)})`);
  };

  const rulesMs = [];
  const first = paintOnce();
  const fullCommands = commandCount(uiLayerId());
  const full = rounds(15, () => { __domDirty = true; });
  const score = document.getElementById('score');
  const text = rounds(15, (i) => { score.textContent = 'Score ' + (i + 1) * 10; });
  // A class change on the page's root element re-applies the style rules
  // to its whole subtree before the paint.
  const themed = rounds(15, (i) => {
    const start = performance.now();
    root.classList.toggle('night', i % 2 === 0);
    rulesMs.push(performance.now() - start);
  });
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

  QZN.log(`game UI of ${elements} elements at ${innerWidth}x${innerHeight}, ${fullCommands} commands a full paint`);
  line('first layout and paint (text widths measured)', first);
  line('full layout and paint of the unchanged page', full);
  line('after one text change', text);
  line('after a class change on the root (style rules of the subtree applied again before)', themed);
  QZN.log(`that class change itself (rules matched against the subtree): ${median(rulesMs).toFixed(2)} ms`);
  QZN.log(`one canvas inside the page repainted alone: ${median(partial).toFixed(2)} ms with its raster (${partialCommands} commands)`);
})();
