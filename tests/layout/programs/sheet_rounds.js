// A game that puts a style sheet of 200 rules into the page and takes it
// out again every frame, over a page of 300 elements that the sheet
// styles. __sheetRounds(n) runs n such rounds and reports whether the
// removed rules still style the page.
(function () {
  const root = document.createElement('div');
  for (let p = 0; p < 30; p++) {
    const panel = document.createElement('div');
    panel.className = 'panel p' + p;
    for (let i = 0; i < 9; i++) {
      const item = document.createElement('span');
      item.className = 'item i' + i;
      item.textContent = 'row ' + i;
      panel.appendChild(item);
    }
    root.appendChild(panel);
  }
  document.body.appendChild(root);
  __cssAdd('.item { color: #eee }');
  let round = 0;
  globalThis.__sheetRounds = (count) => {
    let styled = 0;
    for (let k = 0; k < count; k++, round++) {
      let css = '';
      for (let r = 0; r < 100; r++) {
        css += `.p${r % 30} .i${r % 9} { margin-left: ${round % 50}px; color: #${r % 10}${r % 10}${r % 10} }\n` +
          `.panel-${r} { padding: ${r}px }\n`;
      }
      const style = document.createElement('style');
      style.textContent = css;
      document.head.appendChild(style);
      if (root.firstChild.firstChild.style.marginLeft !== undefined) styled++;
      style.remove();
    }
    const item = root.firstChild.firstChild;
    QZN.log('QZROUNDS ' + JSON.stringify({ styledWhileIn: styled, afterMargin: String(item.style.marginLeft), afterColour: item.style.color }));
  };
})();
