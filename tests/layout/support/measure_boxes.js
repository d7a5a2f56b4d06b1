// Lays out every page of LAYOUT_PAGES (`restyle` and `sheetChange` pages
// twice, changed in between) and reports the box of each element with an
// id, rounded to hundredths: in the player through __layoutPaint, in
// Chromium through its own layout. Both read boxes with
// getBoundingClientRect.
(function () {
  const round = (n) => Math.round(n * 100) / 100;
  const ctx = isPlayer ? document.createElement('canvas').getContext('2d') : null;
  const boxes = {};
  for (const page of LAYOUT_PAGES) {
    const root = document.createElement('div');
    root.setAttribute('style', 'font: 16px/20px "DejaVu Sans"; width: 800px; height: 600px');
    root.innerHTML = page.html;
    document.body.replaceChildren(root);
    const styles = (page.sheets || []).map((css) => {
      const style = document.createElement('style');
      style.textContent = css;
      document.head.appendChild(style);
      return style;
    });
    if (page.restyle || page.sheetChange) {
      if (isPlayer) __layoutPaint(ctx, document.body, 800, 600);
      else root.getBoundingClientRect();
      for (const id of Object.keys(page.restyle || {})) root.querySelector('#' + id).setAttribute('style', page.restyle[id]);
      if (page.sheetChange) page.sheetChange(styles);
    }
    if (isPlayer) __layoutPaint(ctx, document.body, 800, 600);
    const found = {};
    for (const el of root.querySelectorAll('[id]')) {
      const r = el.getBoundingClientRect();
      found[el.id] = [r.left, r.top, r.width, r.height].map(round);
    }
    boxes[page.name] = found;
    for (const style of styles) style.remove();
  }
  document.body.replaceChildren();
  check('boxes', boxes);
  done();
})();
