// A game that puts a style sheet of 200 rules into the page and takes it
// out again every frame, over a page of 300 elements that the sheet
// styles. __sheetRounds(n, way) runs n such rounds and reports whether the
// removed rules still style the page. The way names how the sheet leaves:
// 'itself' (the STYLE element in the head is removed), 'parent' (it sits
// in a new element of the body, which is removed), or, with it in an
// element of a holder in the body, the holder's 'replaceChildren',
// 'textContent' or 'innerHTML' emptying it. Each round ends as a frame
// does, with the UI layer's update.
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
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  // Puts the sheet in and answers how it is taken out.
  const ways = {
    itself: (style) => {
      document.head.appendChild(style);
      return () => style.remove();
    },
    parent: (style) => {
      const panel = document.createElement('div');
      panel.appendChild(style);
      document.body.appendChild(panel);
      return () => panel.remove();
    },
  };
  for (const emptying of ['replaceChildren', 'textContent', 'innerHTML']) {
    ways[emptying] = (style) => {
      const panel = document.createElement('div');
      panel.appendChild(style);
      holder.appendChild(panel);
      return () => {
        if (emptying === 'replaceChildren') holder.replaceChildren();
        else holder[emptying] = '';
      };
    };
  }
  let round = 0;
  globalThis.__sheetRounds = (count, way) => {
    const putIn = ways[way || 'itself'];
    let styled = 0;
    for (let k = 0; k < count; k++, round++) {
      let css = '';
      for (let r = 0; r < 100; r++) {
        css += `.p${r % 30} .i${r % 9} { margin-left: ${round % 50}px; color: #${r % 10}${r % 10}${r % 10} }\n` +
          `.panel-${r} { padding: ${r}px }\n`;
      }
      const style = document.createElement('style');
      style.textContent = css;
      const takeOut = putIn(style);
      if (root.firstChild.firstChild.style.marginLeft !== undefined) styled++;
      takeOut();
      // The frame's UI update takes the page's change record.
      __layers();
    }
    const item = root.firstChild.firstChild;
    QZN.log('QZROUNDS ' + JSON.stringify({ styledWhileIn: styled, afterMargin: String(item.style.marginLeft), afterColour: item.style.color }));
  };
})();
