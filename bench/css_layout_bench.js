// The CSS figures of css_layout_bench: run at evaluation, logged through
// QZN.log. Each figure is the median of several rounds after a warm-up.
(function () {
  'use strict';
  const median = (times) => times.sort((a, b) => a - b)[times.length >> 1];
  const time = (rounds, action) => {
    action();
    const times = [];
    for (let i = 0; i < rounds; i++) {
      const start = performance.now();
      action();
      times.push(performance.now() - start);
    }
    return median(times);
  };

  // A style sheet of interface rules: compound selectors with combinators
  // and attribute tests, shorthands, fonts, url values.
  let css = '/* generated */\n';
  for (let i = 0; css.length < 50 * 1024; i++) {
    css += `.panel-${i % 40} > .row .cell-${i}[data-k="${i}"], #item${i} .label {\n` +
      `  color: rgb(${i % 255}, 20, 30); margin: 0 auto; padding: 4px 8px; inset: 0 ${i}px;\n` +
      `  font: bold 14px/18px Arial, sans-serif; background: url("data:image/png;base64,AAAA;") no-repeat;\n}\n`;
  }
  const sheetRules = css.split('}').length - 1;

  // 1,000 elements: 40 panels of rows, cells with labels and text.
  let markup = '';
  for (let p = 0, count = 0; count < 1000; p++) {
    markup += `<div class="panel-${p % 40}" style="font-size: ${12 + (p % 5)}px; display: ${p % 3 ? 'block' : 'flex'}">`;
    count++;
    for (let r = 0; r < 4 && count < 1000; r++) {
      markup += '<div class="row" style="padding: 2px 4px; line-height: 1.5">';
      count++;
      for (let c = 0; c < 5 && count < 1000; c += 2) {
        const id = p * 20 + r * 5 + c;
        markup += `<span class="cell-${id}" data-k="${id}" style="width: calc(50% - 4px)">cell ${id}</span>` +
          `<b class="label" id="item${id}">&laquo;${id}&raquo;</b>`;
        count += 2;
      }
      markup += '</div>';
    }
    markup += '</div>';
  }

  // Computed styles of the tree, built apart from the page.
  const root = document.createElement('div');
  root.innerHTML = markup;
  const elements = root.querySelectorAll('*').length + 1;
  const computeMs = time(50, () => __benchComputeAll(root, null));

  // The sheet added to a page that holds the tree: parsed, then every
  // selector matched against every element.
  document.body.appendChild(root);
  const start = performance.now();
  __cssAdd(css);
  const addMs = performance.now() - start;
  root.remove();

  // Parsing alone: added to the empty page, each round with selectors of
  // its own, so that nothing is parsed from a cache.
  let round = 0;
  const parseMs = time(5, () => {
    round++;
    __cssAdd(css.replace(/\.panel-|#item/g, (name) => name + round + '-'));
  });

  // A STYLE element of 200 rules (they style 72 elements of the tree) put
  // into a page holding the tree and taken out again, as a game that
  // brings a screen's sheet does: over the sheets above (after 300 rounds
  // of warm-up), then with 1,000 more sheets kept in the head (each naming
  // elements of the tree), then after 2,000 more were put in and taken out.
  document.body.appendChild(root);
  let screenCss = '';
  for (let i = 0; i < 200; i++) {
    screenCss += i % 2 ? `.panel-${i % 40} #item${i * 5} { color: #${i % 10}${i % 10}${i % 10} }\n` :
      `.row .cell-${i * 5} { padding: ${i % 9}px }\n`;
  }
  const putInAndOut = () => {
    const style = document.createElement('style');
    style.textContent = screenCss;
    document.head.appendChild(style);
    style.remove();
  };
  for (let k = 0; k < 300; k++) putInAndOut();
  const aloneMs = time(20, putInAndOut);
  for (let k = 0; k < 1000; k++) {
    const style = document.createElement('style');
    style.textContent = `.row { margin-top: ${k % 7}px } .panel-${k % 40} .label { color: #${k % 10}00 }`;
    document.head.appendChild(style);
  }
  const keptMs = time(20, putInAndOut);
  for (let k = 0; k < 2000; k++) putInAndOut();
  const afterMs = time(20, putInAndOut);
  root.remove();

  QZN.log(`style sheet of ${(css.length / 1024).toFixed(0)} KB (${sheetRules} rule blocks): parsed in ${parseMs.toFixed(2)} ms`);
  QZN.log(`computed styles of a ${elements}-element tree: ${computeMs.toFixed(2)} ms`);
  QZN.log(`that sheet added to a page holding the tree (parse, then ${2 * sheetRules} selectors matched against ${elements} elements): ${addMs.toFixed(0)} ms`);
  QZN.log(`a STYLE element of 200 rules put into that page and taken out: ${aloneMs.toFixed(2)} ms; ` +
    `with 1,000 more sheets kept ${keptMs.toFixed(2)} ms; after 2,000 more put in and taken out ${afterMs.toFixed(2)} ms`);
})();
