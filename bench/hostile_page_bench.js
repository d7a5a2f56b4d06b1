// The figures of hostile_page_bench: run at evaluation, logged through
// QZN.log. Each figure is one run: the costs grow with the input's size,
// which is what they show.
(function () {
  'use strict';
  const time = (action) => {
    const start = performance.now();
    action();
    return performance.now() - start;
  };
  const ctx = document.createElement('canvas').getContext('2d');
  const layoutPaint = () => __layoutPaint(ctx, document.body, innerWidth, innerHeight);

  // A chain built downwards (each new element appended to the deepest)
  // and upwards (the chain appended to a new element).
  for (const levels of [10000, 40000, 100000]) {
    let deepest = document.createElement('div');
    const down = time(() => {
      for (let k = 0; k < levels; k++) deepest = deepest.appendChild(document.createElement('div'));
    });
    let root = document.createElement('div');
    const up = time(() => {
      for (let k = 0; k < levels; k++) {
        const node = document.createElement('div');
        node.appendChild(root);
        root = node;
      }
    });
    QZN.log(`chain of ${levels} elements by appendChild: downwards ${down.toFixed(1)} ms, upwards ${up.toFixed(1)} ms`);
  }

  // A page with a panel beside 20,000 nested blocks and 8,000 nested spans.
  const panel = document.createElement('div');
  panel.setAttribute('style', 'position:absolute;left:10px;top:20px;width:100px;height:30px;background:red');
  const deepRoots = [];
  for (const [tag, levels] of [['div', 20000], ['span', 8000]]) {
    const root = document.createElement(tag);
    let up = root;
    for (let k = 0; k < levels; k++) {
      const node = document.createElement(tag);
      node.appendChild(document.createTextNode('x'));
      up = up.appendChild(node);
    }
    deepRoots.push(root);
  }
  document.body.replaceChildren(panel, ...deepRoots);
  const first = time(layoutPaint);
  const again = time(layoutPaint);
  const text = time(() => deepRoots[0].textContent);
  QZN.log(`page with 20,000 nested blocks and 8,000 nested spans: first layout and paint ${first.toFixed(1)} ms, ` +
    `again ${again.toFixed(1)} ms; textContent of the deep blocks ${text.toFixed(1)} ms`);

  // One element with a hostile style value, laid out and painted first.
  const styled = (style) => {
    const el = document.createElement('div');
    el.textContent = 'hello world';
    el.setAttribute('style', style);
    document.body.replaceChildren(el);
    return time(layoutPaint);
  };
  for (const size of [100000, 1000000]) {
    const digits = '9'.repeat(size);
    QZN.log(`${size} characters: width of digits ${styled('width:' + digits + 'px').toFixed(1)} ms, ` +
      `border ${styled('border:' + digits + ' solid').toFixed(1)} ms, ` +
      `box shadow ${styled('background:red;box-shadow:' + digits + ' 1px').toFixed(1)} ms, ` +
      `unclosed url functions ${styled('background:' + 'url('.repeat(size / 4)).toFixed(1)} ms, ` +
      `a style sheet of unclosed comments ${time(() => __cssAdd('/* '.repeat(size / 3))).toFixed(1)} ms`);
  }
})();
