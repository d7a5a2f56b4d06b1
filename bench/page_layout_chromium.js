// The Chromium side of page_layout_bench, run in headless Chromium on the
// page of page_layout_page.js: each change followed by a forced style and
// layout (reading the root's offsetHeight), timed. Chromium's clock is
// coarse, so each figure is the median of 15 batches of 20 changes, per
// change. The figures go as JSON into the element #figures, which the
// benchmark reads from the dumped document.
(function () {
  'use strict';
  const page = globalThis.PAGE_LAYOUT_PAGE;
  const style = document.createElement('style');
  style.textContent = 'body { margin: 0; }\n' + page.css;
  document.head.appendChild(style);
  const root = page.makeRoot();
  document.body.appendChild(root);
  const changes = page.changes(root);
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const figures = {};
  let round = 0;
  for (const name of Object.keys(changes)) {
    void root.offsetHeight;
    const batches = [];
    for (let b = 0; b < 15; b++) {
      const start = performance.now();
      for (let i = 0; i < 20; i++) {
        changes[name](round++);
        void root.offsetHeight;
      }
      batches.push((performance.now() - start) / 20);
    }
    figures[name] = median(batches);
  }
  const out = document.createElement('pre');
  out.id = 'figures';
  out.textContent = JSON.stringify(figures);
  document.body.appendChild(out);
})();
