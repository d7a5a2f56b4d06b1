// The UI canvas's batches of a page painted whole in every frame, at a
// pixel ratio of 1.5: a translucent panel with a rounded border, rounded
// badges and bars, text, and things that change and move over them. Reports
// `batches`, the [id, width, height, text] of each UI canvas batch in
// frame order, for the runner to draw both ways.
(function () {
  __resize(800 * 1.5, 600 * 1.5, 1.5);
  __cssAdd('.panel { position: absolute; left: 40px; top: 30px; width: 300px; height: 180px; padding: 10px;' +
    ' border: 2px solid rgba(160, 190, 255, 0.7); border-radius: 12px; background: rgba(20, 30, 60, 0.6);' +
    ' color: #eee; font: 13px/1.3 sans-serif }' +
    '.badge { position: absolute; top: 40px; width: 40px; height: 22px; border-radius: 11px; border: 1px solid rgba(255,255,255,0.5);' +
    ' background: rgba(200, 60, 40, 0.75); color: #fff; font: bold 12px sans-serif; text-align: center }' +
    '.bar { margin-top: 8px; width: 200px; height: 12px; border-radius: 6px; background: rgba(255,255,255,0.2); overflow: hidden }' +
    '.fill { height: 12px; border-radius: 6px; background: rgba(80, 220, 120, 0.8) }' +
    '.cursor { position: absolute; width: 3px; height: 40px; background: rgba(255, 255, 0, 0.8) }');
  const root = document.createElement('div');
  root.innerHTML = '<div class="panel"><div id="title">Inventory</div><div id="count">Items 0</div>' +
    '<div class="bar"><div class="fill" id="fill" style="width: 30%"></div></div>' +
    '<div>Gold 120 · Gems 4</div><div class="badge" id="badge" style="left: 20px">0</div></div>' +
    '<div class="cursor" id="cursor" style="left: 30px; top: 20px"></div>';
  document.body.replaceChildren(root);
  globalThis.__pageFull = true;
  const CORNERS = [[44, 34], [360, 34], [44, 230], [360, 230], [52, 30], [40, 222]];
  const batches = [];
  for (let f = 0; f < 24; f++) {
    root.querySelector('#count').textContent = 'Items ' + (f % 7);
    root.querySelector('#fill').style.width = (30 + (f % 5) * 7) + '%';
    root.querySelector('#badge').style.left = (20 + (f % 12) * 21) + 'px';
    root.querySelector('#badge').textContent = String(f % 10);
    // The cursor visits the panel's rounded corners, a pixel further on
    // each visit.
    const corner = CORNERS[f % CORNERS.length];
    const cursor = root.querySelector('#cursor');
    cursor.style.left = (corner[0] - 4 + Math.floor(f / CORNERS.length) * 1.5) + 'px';
    cursor.style.top = (corner[1] - 20) + 'px';
    const sent = __qzTest.sent.length;
    __flushCanvases();
    __layers();
    for (const call of __qzTest.sent.slice(sent)) batches.push(call);
  }
  globalThis.__pageFull = false;
  check('batches', batches);
  check('errors', __qzTest.errors);
  done();
})();
