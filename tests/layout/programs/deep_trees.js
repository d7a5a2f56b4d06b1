// Trees built by script deeper than markup ever nests (512 levels below
// the body): 20,000 nested blocks, 8,000 nested inline spans, chains of
// 600 flex, grid, inline-block and absolutely positioned boxes, and an SVG
// icon of 20,000 nested groups, beside a small panel. Layout and painting stop at the bound: the elements down to
// it are laid out and painted, deeper ones are not, one line says so, and
// the panel and everything else of the page is laid out and painted, by
// a whole layout and by the UI layer's layout of what changed.
(function () {
  const BOUND = 512;
  const warned = [];
  const log = QZN.log;
  QZN.log = function (...values) {
    if (String(values[1]).includes('глубже')) warned.push(values.join(' '));
    return log.apply(QZN, values);
  };

  const panel = document.createElement('div');
  panel.setAttribute('style', 'position:absolute;left:10px;top:20px;width:100px;height:30px;background:red');
  document.body.appendChild(panel);
  // A chain of `length` elements below a holder that is a child of the
  // body: the chain's element k lies k + 2 levels below the body. Blocks
  // and spans hold a text each.
  const chain = (tag, length, style) => {
    const holder = document.createElement('div');
    document.body.appendChild(holder);
    const nodes = [];
    let up = holder;
    for (let k = 0; k < length; k++) {
      const node = document.createElement(tag);
      if (style) node.setAttribute('style', style);
      else node.appendChild(document.createTextNode('x'));
      up.appendChild(node);
      nodes.push(node);
      up = node;
    }
    return nodes;
  };
  const chains = {
    blocks: chain('div', 20000),
    spans: chain('span', 8000),
    flex: chain('div', 600, 'display:flex'),
    grid: chain('div', 600, 'display:grid;grid-template-columns:1fr'),
    'inline blocks': chain('span', 600, 'display:inline-block'),
    absolute: chain('div', 600, 'position:absolute;left:1px;top:1px'),
  };

  // An icon of 20,000 nested groups, each holding a square: the group k
  // lies k + 2 levels below the body, its square one level deeper.
  const icon = document.createElement('svg');
  icon.setAttribute('style', 'position:absolute;left:200px;top:0;width:24px;height:24px');
  document.body.appendChild(icon);
  let group = icon;
  for (let k = 0; k < 20000; k++) {
    const square = document.createElement('rect');
    square.setAttribute('width', '1');
    square.setAttribute('height', '1');
    const inner = document.createElement('g');
    group.appendChild(square);
    group = group.appendChild(inner);
  }

  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d');
  const paint = () => {
    try {
      return __layoutPaint(ctx, document.body, 800, 600);
    } catch (e) {
      return String(e);
    }
  };
  const hits = paint();
  check('laid out and painted', Array.isArray(hits) ? 'yes' : hits);
  check('the panel beside the deep trees', [panel._box.x, panel._box.y, panel._box.w, panel._box.h, hits.includes(panel)]);
  const hitTargets = new Set(hits.map((hit) => hit._proxy || hit));
  const painted = (node) => hitTargets.has(node);
  const lastShown = BOUND - 2;
  const shown = {};
  for (const [name, nodes] of Object.entries(chains)) {
    shown[name] = {
      'laid out down to the bound': nodes.slice(0, lastShown + 1).every((node) => node._box),
      'painted down to the bound': painted(nodes[lastShown]),
      'left out below it': nodes.slice(lastShown + 1).every((node) => !node._box && !painted(node)),
    };
  }
  check('each chain', shown);
  check('squares of the icon painted: those down to the bound', canvas._cmds.filter((c) => c[0] === 'rr').length);
  paint();
  check('the line about the bound, once over two layouts', warned.map((line) => line.replace(/^.*?warn: /, '')));

  // The UI layer paints the page whole, then lays out and paints only what
  // changed after every deep tree was put into the page again, and the
  // panel after them (on top) in another colour: the bound holds there too.
  const errors = __qzTest.errors.length;
  __flushCanvases();
  __layers();
  for (const nodes of Object.values(chains)) document.body.appendChild(nodes[0].parentNode);
  document.body.appendChild(icon);
  document.body.appendChild(panel);
  panel.style.background = 'blue';
  __flushCanvases();
  __layers();
  const leftOut = Object.values(chains).every((nodes) => nodes.slice(lastShown + 1).every((node) => !node._box));
  check('through the UI layer, after the trees were put in again', {
    errors: __qzTest.errors.slice(errors),
    'the panel on top under the pointer': __domHit(15, 25) === panel,
    'every chain laid out down to the bound': Object.values(chains).every((nodes) => nodes[lastShown]._box !== undefined),
    'and left out below it': leftOut,
  });
  done();
})();
