// Generated page changes: random game-UI pages (panels, flex rows and
// columns, grids with minmax, auto-fit and auto-fill templates, item
// alignment and gaps, absolute and fixed boxes, inline spans with
// positioned boxes inside, inline chains with pointer-events of their own,
// translations, scaled and rotated boxes and panels, content scrolled
// inside clipping boxes, z-index stacks with opacity, lengths in em under
// font sizes in em, boxes that their limits clamp, inline markup and line
// breaks in flex items, letter-spaced (also negatively), transformed and
// long words, SVG icons with strokes of width 0 and paints the canvas
// cannot read, images and pictures as backgrounds, canvases in
// transformed and clipped panels, values the canvas cannot read and values
// of 0, rules with descendant and child combinators and attribute tests,
// style sheets added while the page runs), each with a random list of
// changes (texts, classes, inline styles, display and the hidden flag,
// insertions, removals and moves, also into flex and grid containers,
// attributes, those that selectors test among them, SVG attributes,
// picture sources and sizes, STYLE elements inside the page put in,
// rewritten and taken out alone or with their parent, the page's font
// size, line breaks given children, resizes and pixel ratios, canvases that
// draw, and changes undone within the same frame). Each page is
// built twice and goes through its changes twice: once painted whole
// every time (__pageFull set), once painting only what changed. After the
// first paint and after every change both must give the same boxes and
// line items, the same hit list (and the same element under each point of
// a grid), the same layer list and every pixel of the UI canvas the same.
//
// Everything random comes from a seeded generator: the seeds are fixed
// (`__generatedPages` names the first and how many, set by the test), so
// the program does the same on every run. Reports `mismatches` (the first
// difference of each page that has one, with its seed and the changes
// that led there), `pages`, `steps` and `ways`: how many changes the
// changed-parts path painted in rectangles, whole after a layout of its
// changes, or laid out whole, and how many changed nothing.
(function () {
  const { first, count } = globalThis.__generatedPages;
  const CHANGES = 14;
  // A smaller window than the player's default keeps each whole paint and
  // comparison short.
  const SIZES = [[480, 320], [400, 360], [520, 300]];
  const RATIOS = [1, 1.5, 2];

  // mulberry32: small, fast, and the same numbers everywhere.
  function generator(seed) {
    let a = seed >>> 0;
    const next = () => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = a;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const int = (n) => Math.floor(next() * n);
    return {
      next, int,
      chance: (p) => next() < p,
      pick: (list) => list[int(list.length)],
      between: (lo, hi) => lo + int(hi - lo + 1),
    };
  }

  // ---------------------------------------------------------------
  // Pages. Class names and ids carry a prefix of the page and the way it
  // is painted (`{p}` in the texts below), so that the rules of one build
  // never reach the other: rules stay for the run.
  const CLASSES = 8;
  const COLOURS = ['#234', '#432', '#353', '#c33', '#36c', '#fc0', '#eee', '#111', 'rgba(0,0,0,.6)', 'rgba(40,80,160,.7)',
    '#a0a', '#0aa', 'rgb(200, 120, 40)'];
  const WORDS = ['Score', '12', 'HP', 'Gold', 'Wave', 'Quest', 'Level', 'the', 'long', 'road', 'north', 'x3', '00:59', 'Inventory',
    'OK', 'Cancel', 'Mana', '+15', 'crystal', 'tower', 'Supercalifragilisticexpialidocious', 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',
    'north-north-west-of-the-river', 'Straße', 'ÉLAN'];
  // Pictures that every page may show: two small images, loaded before the
  // first page, and a canvas drawn once (never changed, as both builds of
  // a page show it).
  const IMAGES = [
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAAIUlEQVR42mOQsznxH4T/n2AAY3Q+A0EFuCRgfMIKBoEbAMLInOHkKbX6AAAAAElFTkSuQmCC',
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAUAAAADCAYAAABbNsX4AAAAOUlEQVR42hXIQQHAIAACQOIYZw2sYQNqrIEh+NDAOIj3PMCZw+Hn7OWc3wlgNdVUU029ZJNNNtlkLrO0JhfVgplZAAAAAElFTkSuQmCC',
  ];
  const pictureCanvas = document.createElement('canvas');
  pictureCanvas.width = 12;
  pictureCanvas.height = 10;
  const pictureContext = pictureCanvas.getContext('2d');
  pictureContext.fillStyle = '#3c6';
  pictureContext.fillRect(0, 0, 12, 10);
  pictureContext.fillStyle = '#c36';
  pictureContext.fillRect(3, 2, 5, 5);
  const PICTURES = IMAGES.concat(['qzcanvas:' + pictureCanvas._id]);
  for (const url of IMAGES) __imgFor(url);
  __tick(1);
  // Values that the canvas cannot read, and values of 0.
  const UNREADABLE = ['background:bogus', 'background:#12345', 'background:var(--panel)', 'background:4px', 'background:currentColor',
    'background-color:bogus', 'color:bogus', 'color:currentColor', 'color:#1234x', 'border:2px solid bogus', 'border-color:bogus',
    'border:thin solid #c33', 'border-top:3px solid bogus', 'box-shadow:0px 2px 6px #12345', 'text-shadow:1px 1px 1px bogus',
    'background:linear-gradient(to right, bogus, #33a)'];
  const ZEROS = ['width:0', 'height:0', 'padding:0', 'margin:0', 'border:0', 'border-width:0', 'font-size:0px', 'letter-spacing:0',
    'opacity:0', 'border-radius:0', 'gap:0', 'line-height:0', 'min-width:0', 'max-width:0'];
  const SPACINGS = ['-1px', '-0.5px', '-2px', '-6px', '1px', '2px', '0', 'normal'];
  const GRID_TEMPLATES = ['repeat(auto-fit, minmax(40px, 1fr))', 'repeat(auto-fill, minmax(30px, 1fr))', 'minmax(20px, 1fr) 2fr',
    'repeat(2, minmax(0, 1fr))', 'auto 1fr auto', 'repeat(auto-fit, minmax(0, 1fr))', '30% 1fr'];
  const SVG_PAINTS = ['currentColor', '#fc0', 'none', 'bogus', 'url(#g1)', 'url(#missing)', 'rgb(200, 80, 80)', '#12345', 'CurrentColor'];
  const SVG_WIDTHS = ['0', '1', '2', '3.5', 'bogus', '-1', '0px'];
  const SVG_PATHS = ['M4 4h16v16H4z', 'M2 12 L12 2 L22 12 L12 22 Z', 'M12 2a10 10 0 1 0 0.01 0', 'M3 3 L21 21 M21 3 L3 21',
    'M-10 -10 L40 40', 'M4 12 Q12 0 20 12 T20 20'];

  const cls = (rand) => '{p}c' + rand.int(CLASSES);
  const colour = (rand) => rand.pick(COLOURS);
  const words = (rand, n) => {
    const out = [];
    for (let k = 0, m = rand.between(1, n); k < m; k++) out.push(rand.pick(WORDS));
    return out.join(' ');
  };
  const length = (rand, lo, hi) => rand.between(lo, hi) + 'px';

  // One declaration, drawn from what game interfaces use.
  function declaration(rand) {
    switch (rand.int(46)) {
      case 0: return 'color:' + colour(rand);
      case 1: case 2: return 'background:' + (rand.chance(0.15) ? 'linear-gradient(to right, #a33, #33a)' : colour(rand));
      case 3: return 'padding:' + (rand.chance(0.5) ? length(rand, 0, 10) : length(rand, 0, 6) + ' ' + length(rand, 0, 12));
      case 4: return 'margin:' + (rand.chance(0.2) ? '0 auto' : length(rand, 0, 8));
      case 5: return 'width:' + (rand.chance(0.3) ? rand.between(10, 100) + '%' : length(rand, 10, 220));
      case 6: return 'height:' + length(rand, 8, 90);
      case 7: return 'font:' + rand.between(9, 20) + 'px/' + rand.between(11, 24) + 'px sans-serif';
      case 8: return 'font-size:' + length(rand, 9, 22);
      case 9: case 10: return 'display:' + rand.pick(['none', 'block', 'inline', 'inline-block', 'flex', 'grid', 'inline-flex']);
      case 11: case 12: return 'position:' + rand.pick(['absolute', 'absolute', 'fixed', 'relative', 'static']);
      case 13: return rand.pick(['left', 'right']) + ':' + (rand.chance(0.2) ? rand.between(0, 60) + '%' : length(rand, 0, 300));
      case 14: return rand.pick(['top', 'bottom']) + ':' + (rand.chance(0.2) ? rand.between(0, 60) + '%' : length(rand, 0, 200));
      case 15: return 'transform:' + rand.pick(['translate(' + length(rand, -30, 30) + ', ' + length(rand, -20, 20) + ')',
        'translate(-50%, 0)', 'translateY(' + length(rand, -10, 10) + ')', 'scale(1.2)', 'rotate(' + rand.between(-10, 10) + 'deg)', 'none']);
      case 16: return 'border:' + rand.between(1, 3) + 'px solid ' + colour(rand);
      case 17: return 'border-radius:' + (rand.chance(0.2) ? '50%' : length(rand, 0, 8));
      case 18: return 'opacity:' + rand.pick(['0.5', '0.8', '0', '1']);
      case 19: return 'visibility:' + rand.pick(['hidden', 'visible']);
      case 20: return 'z-index:' + rand.between(0, 3);
      case 21: return 'flex-direction:' + rand.pick(['row', 'column']);
      case 22: return 'justify-content:' + rand.pick(['space-between', 'center', 'flex-end', 'flex-start']);
      case 23: return 'align-items:' + rand.pick(['center', 'flex-start', 'stretch']);
      case 24: return 'gap:' + length(rand, 0, 8);
      case 25: return 'flex:' + rand.pick(['1', '0 0 auto', '2']);
      case 26: return 'flex-wrap:wrap';
      case 27: return 'grid-template-columns:' + rand.pick(['repeat(3, 1fr)', 'repeat(4, 1fr)', '40px auto 1fr', 'repeat(auto-fill, 36px)']);
      case 28: return rand.pick(['white-space:nowrap', 'overflow:hidden', 'text-overflow:ellipsis;white-space:nowrap;overflow:hidden']);
      case 29: return 'text-align:' + rand.pick(['center', 'right', 'left']);
      case 30: return rand.pick(['box-shadow:0px 2px 6px rgba(0,0,0,.5)', 'text-shadow:1px 1px 1px #000']);
      case 31: return 'pointer-events:' + rand.pick(['none', 'auto']);
      case 32: return 'box-sizing:border-box';
      case 34: return 'letter-spacing:' + rand.pick(SPACINGS);
      case 35: return 'text-transform:' + rand.pick(['uppercase', 'lowercase', 'none', 'capitalize']);
      case 36: return 'word-break:' + rand.pick(['break-all', 'keep-all', 'normal', 'break-word']);
      case 37: return 'grid-template-columns:' + rand.pick(GRID_TEMPLATES);
      case 38: return rand.pick(['justify-items:', 'place-items:']) + rand.pick(['center', 'start', 'end', 'stretch']);
      case 39: return rand.pick(['gap:' + length(rand, 0, 6) + ' ' + length(rand, 0, 14), 'column-gap:' + length(rand, 0, 12),
        'row-gap:' + length(rand, 0, 12)]);
      case 40: case 41: return rand.pick(UNREADABLE);
      case 42: return rand.pick(ZEROS);
      case 43: return 'white-space:' + rand.pick(['pre-wrap', 'pre', 'normal', 'nowrap']);
      case 44: return rand.chance(0.5) ? 'background:' + colour(rand) + ' url(' + rand.pick(PICTURES) + ') center / ' + length(rand, 4, 30) +
        ' no-repeat' : 'background-image:url(' + rand.pick(PICTURES) + ');background-size:' + rand.pick(['cover', 'contain', '12px']);
      case 45: return 'pointer-events:' + rand.pick(['none', 'auto']);
      default: return rand.pick(['min-width:', 'max-width:', 'min-height:']) + length(rand, 10, 160);
    }
  }

  function declarations(rand, n) {
    const out = [];
    for (let k = 0, m = rand.between(1, n); k < m; k++) out.push(declaration(rand));
    return out.join(';');
  }

  // A selector whose last part names a class of the page (so that the
  // rules of other pages are never tried on this one).
  function selector(rand) {
    const last = (rand.chance(0.2) ? rand.pick(['span', 'div', 'b', 'i']) : '') + '.' + cls(rand);
    switch (rand.int(11)) {
      case 0: return '.' + cls(rand) + ' ' + last;
      case 1: return '.' + cls(rand) + ' > ' + last;
      case 2: return '.' + cls(rand) + ' ' + rand.pick(['span', 'div', 'b']) + ' ' + last;
      case 3: return '#{p}id' + rand.int(4) + ' ' + last;
      case 4: return '[data-on] ' + last;
      case 5: return last + '[data-on]';
      case 6: return '[data-k="' + rand.pick(['a', 'b', 'ab']) + '"] ' + last;
      case 7: return last + '[data-k^="' + rand.pick(['a', 'b']) + '"]';
      case 8: return '[title*="' + rand.pick(['o', 'ab', 'north']) + '"] > ' + last;
      case 9: return rand.pick(['div', 'span', 'b']) + '[data-k~="' + rand.pick(['a', 'c']) + '"] ' + last;
      default: return last;
    }
  }

  function rules(rand, n) {
    const out = [];
    for (let k = 0; k < n; k++) out.push(selector(rand) + ' { ' + declarations(rand, 4) + ' }');
    return out.join('\n');
  }

  // Markup of one random element and what it holds, `depth` levels into a
  // panel. Inline spans often hold positioned boxes.
  function element(rand, depth) {
    const attributes = [];
    const classes = [];
    for (let k = 0, m = rand.int(3); k < m; k++) classes.push(cls(rand));
    if (classes.length) attributes.push('class="' + classes.join(' ') + '"');
    if (rand.chance(0.08)) attributes.push('id="{p}id' + rand.int(4) + '"');
    if (rand.chance(0.1)) attributes.push('data-on="1"');
    if (rand.chance(0.1)) attributes.push('data-k="' + rand.pick(['a', 'b', 'c', 'ab', 'a c']) + '"');
    if (rand.chance(0.05)) attributes.push('title="' + rand.pick(['north', 'old', 'ab']) + '"');
    if (rand.chance(0.05)) attributes.push('hidden');
    const kind = rand.int(19);
    let tag = 'div';
    let style = rand.chance(0.5) ? declarations(rand, 3) : '';
    let inner = '';
    if (kind <= 2) {
      // An inline element, often with a positioned box inside.
      tag = rand.pick(['span', 'span', 'b', 'i', 'a']);
      inner = rand.chance(0.6) ? words(rand, 3) : '';
      if (rand.chance(0.5)) inner += positioned(rand, rand.pick(['i', 'b', 'div', 'span']));
      if (rand.chance(0.3) && depth < 4) inner += element(rand, depth + 1);
      if (rand.chance(0.3)) inner += ' ' + words(rand, 2);
    } else if (kind === 3) {
      return positioned(rand, rand.pick(['div', 'span']));
    } else if (kind === 4) {
      tag = 'button';
      inner = words(rand, 2);
    } else if (kind === 5) {
      tag = rand.pick(['p', 'h3']);
      inner = words(rand, 6);
    } else if (kind === 6 && depth < 3) {
      // A row or a column of items.
      style = 'display:flex;' + (rand.chance(0.4) ? 'flex-direction:column;' : '') + 'gap:' + rand.int(6) + 'px;' + style;
      for (let k = 0, m = rand.between(1, 4); k < m; k++) inner += element(rand, depth + 1);
    } else if (kind === 7 && depth < 3) {
      // A grid of slots.
      style = 'display:grid;grid-template-columns:repeat(' + rand.between(2, 5) + ', 1fr);gap:2px;' + style;
      for (let k = 0, m = rand.between(2, 8); k < m; k++) {
        inner += '<div class="' + cls(rand) + '" style="height:' + rand.between(14, 30) + 'px;background:' + colour(rand) +
          ';position:relative">' + (rand.chance(0.5) ? '<span style="position:absolute;right:1px;bottom:0;font-size:9px;color:#fff">' +
          rand.int(99) + '</span>' : '') + '</div>';
      }
    } else if (kind === 12 && depth < 4) {
      // A flex item row holding inline markup and line breaks.
      style = 'display:flex;gap:' + rand.int(6) + 'px;' + (rand.chance(0.3) ? 'align-items:center;' : '') + style;
      for (let k = 0, m = rand.between(1, 3); k < m; k++) {
        inner += '<span>' + words(rand, 2) + ' <b>' + words(rand, 1) + '</b>' + (rand.chance(0.4) ? '<br>' : ' ') + words(rand, 2) + '</span>';
        if (rand.chance(0.4)) inner += '<br>';
      }
      if (rand.chance(0.4)) inner += element(rand, depth + 1);
    } else if (kind === 13 && depth < 4) {
      // Sizes in em under font sizes in em: a change of an ancestor's font
      // size reaches all of them.
      style = 'font-size:' + rand.pick(['0.8em', '1.2em', '1.5em']) + ';padding:' + rand.pick(['0.2em', '0.5em 1em']) + ';' + style;
      inner = '<span style="font-size:' + rand.pick(['0.75em', '1.3em']) + ';margin-left:0.5em">' + words(rand, 3) + '</span>' +
        '<div style="width:' + rand.between(4, 12) + 'em;height:' + rand.pick(['1em', '2.5em']) + ';background:' + colour(rand) + '">' +
        words(rand, 2) + '</div>' + (rand.chance(0.5) ? element(rand, depth + 1) : '');
    } else if (kind === 14) {
      // A box that its limits clamp once its text grows or shrinks.
      style = rand.pick(['min-width:', 'max-width:']) + length(rand, 20, 120) + ';' + rand.pick(['min-height:', 'max-height:']) +
        length(rand, 10, 40) + ';' + (rand.chance(0.5) ? 'overflow:hidden;' : '') + 'background:' + colour(rand) + ';' + style;
      inner = words(rand, 6);
    } else if (kind === 15) {
      return svgIcon(rand, attributes);
    } else if (kind === 16) {
      // A picture: an image, or a box with a picture as its background.
      const size = 'width:' + length(rand, 6, 40) + ';height:' + length(rand, 6, 30);
      const extra = rand.chance(0.3) ? ';border:' + rand.between(1, 3) + 'px solid ' + colour(rand) : '';
      const round = rand.chance(0.3) ? ';border-radius:' + length(rand, 2, 10) : '';
      if (rand.chance(0.5)) {
        attributes.push('src="' + rand.pick(PICTURES) + '"', 'style="' + size + extra + round + (rand.chance(0.3) ? ';display:block' : '') + '"');
        return '<img ' + attributes.join(' ') + '>';
      }
      style = size + ';background:' + colour(rand) + ' url(' + rand.pick(PICTURES) + ') center / ' + length(rand, 4, 30) + ' no-repeat' +
        extra + round + ';' + style;
      inner = rand.chance(0.4) ? words(rand, 2) : '';
    } else if (kind === 17) {
      // Inline elements in a chain, some with pointer-events of their own.
      const pe = () => (rand.chance(0.6) ? ' style="pointer-events:' + rand.pick(['none', 'none', 'auto']) + '"' : '');
      tag = 'span';
      inner = words(rand, 2) + ' <i' + pe() + '>' + words(rand, 1) + ' <a' + pe() + '>' + words(rand, 2) + '</a></i> <b' + pe() +
        '><b' + pe() + '>' + words(rand, 2) + '</b> ' + words(rand, 1) + '</b>';
    } else if (kind === 18) {
      // A letter-spaced label, often one that does not wrap.
      style = 'letter-spacing:' + rand.pick(SPACINGS) + ';' + (rand.chance(0.6) ? 'white-space:nowrap;' : '') +
        (rand.chance(0.3) ? 'max-width:' + length(rand, 30, 200) + ';' : '') + (rand.chance(0.3) ? 'text-transform:uppercase;' : '') +
        (rand.chance(0.2) ? 'overflow:hidden;text-overflow:ellipsis;' : '') + style;
      inner = words(rand, 6);
    } else if (kind === 8) {
      tag = 'canvas';
      attributes.push('width="' + rand.between(10, 40) + '" height="' + rand.between(8, 30) + '"');
    } else if (depth < 4) {
      for (let k = 0, m = rand.between(0, 3); k < m; k++) inner += rand.chance(0.3) ? words(rand, 4) : element(rand, depth + 1);
      if (!inner) inner = words(rand, 3);
    } else {
      inner = words(rand, 3);
    }
    if (style) attributes.push('style="' + style + '"');
    return '<' + tag + (attributes.length ? ' ' + attributes.join(' ') : '') + '>' + inner + '</' + tag + '>';
  }

  // An inline SVG icon of a few shapes: strokes of every width (0 and
  // unreadable ones too), paints the canvas cannot read, gradients, groups.
  function svgIcon(rand, attributes) {
    const paintAttributes = (chance) => {
      const out = [];
      if (rand.chance(chance)) out.push('stroke="' + rand.pick(SVG_PAINTS) + '"');
      if (rand.chance(chance)) out.push('fill="' + rand.pick(SVG_PAINTS) + '"');
      if (rand.chance(chance)) out.push('stroke-width="' + rand.pick(SVG_WIDTHS) + '"');
      if (rand.chance(chance / 2)) out.push('stroke-linejoin="' + rand.pick(['round', 'bevel', 'miter']) + '"');
      if (rand.chance(chance / 2)) out.push('stroke-linecap="' + rand.pick(['round', 'square']) + '"');
      return out.length ? ' ' + out.join(' ') : '';
    };
    const shape = () => {
      switch (rand.int(6)) {
        case 0: return '<path d="' + rand.pick(SVG_PATHS) + '"' + paintAttributes(0.6) + '/>';
        case 1: return '<circle cx="' + rand.between(4, 20) + '" cy="' + rand.between(4, 20) + '" r="' + rand.between(0, 10) + '"' + paintAttributes(0.6) + '/>';
        case 2: return '<rect x="' + rand.between(0, 10) + '" y="' + rand.between(0, 10) + '" width="' + rand.between(0, 16) + '" height="' +
          rand.between(2, 16) + '" rx="' + rand.between(0, 4) + '"' + paintAttributes(0.6) + '/>';
        case 3: return '<polyline points="' + [rand.int(24), rand.int(24), rand.int(24), rand.int(24), rand.int(24), rand.int(24)].join(' ') + '"' +
          paintAttributes(0.7) + '/>';
        case 4: return '<line x1="' + rand.int(24) + '" y1="' + rand.int(24) + '" x2="' + rand.int(24) + '" y2="' + rand.int(24) + '"' + paintAttributes(0.6) + '/>';
        default: return '<g' + paintAttributes(0.8) + (rand.chance(0.3) ? ' opacity="0.5"' : '') + '><path d="' + rand.pick(SVG_PATHS) + '"' +
          paintAttributes(0.3) + '/></g>';
      }
    };
    let inner = rand.chance(0.3) ? '<defs><linearGradient id="g1" x2="0" y2="1"><stop offset="0" stop-color="' + colour(rand) +
      '"/><stop offset="100%" stop-color="' + rand.pick(['bogus', '#33a', '#fc0']) + '"/></linearGradient></defs>' : '';
    for (let k = 0, m = rand.between(1, 3); k < m; k++) inner += shape();
    const size = rand.between(10, 48);
    const viewBox = rand.pick([' viewBox="0 0 24 24"', ' viewBox="0 0 48 48"', ' viewBox="-4 -4 32 32"', '']);
    return '<svg' + (attributes.length ? ' ' + attributes.join(' ') : '') + viewBox + paintAttributes(0.5) + ' style="width:' + size +
      'px;height:' + size + 'px;color:' + colour(rand) + (rand.chance(0.3) ? ';' + declarations(rand, 2) : '') + '">' + inner + '</svg>';
  }

  // A positioned box: absolute or fixed, with offsets, a size and a colour.
  function positioned(rand, tag) {
    const fixed = rand.chance(0.3);
    const side = rand.chance(0.5) ? 'left:' + rand.between(0, 200) + 'px' : 'right:' + rand.between(0, 60) + 'px';
    const end = rand.chance(0.6) ? 'top:' + rand.between(0, 120) + 'px' : 'bottom:' + rand.between(0, 40) + 'px';
    const extra = rand.chance(0.3) ? ';' + declarations(rand, 2) : '';
    const classes = rand.chance(0.4) ? ' class="' + cls(rand) + '"' : '';
    const text = rand.chance(0.3) ? words(rand, 2) : '';
    return '<' + tag + classes + ' style="position:' + (fixed ? 'fixed' : 'absolute') + ';' + side + ';' + end + ';width:' +
      rand.between(6, 50) + 'px;height:' + rand.between(6, 30) + 'px;background:' + colour(rand) + extra + '">' + text + '</' + tag + '>';
  }

  // A top-level panel: a HUD bar, an inventory, a column of entries, a
  // chat in flow, a centred menu, or anything.
  function panel(rand, width, height) {
    const at = 'left:' + rand.between(0, width - 60) + 'px;top:' + rand.between(0, height - 40) + 'px';
    const font = 'font:' + rand.between(10, 16) + 'px/' + rand.between(13, 20) + 'px sans-serif;color:' + rand.pick(['#fff', '#eee', '#ff8']);
    const kids = (n, depth) => {
      let out = '';
      for (let k = 0; k < n; k++) out += element(rand, depth);
      return out;
    };
    const classes = rand.chance(0.6) ? ' class="' + cls(rand) + '"' : '';
    const canvas = () => '<canvas width="' + rand.between(10, 40) + '" height="' + rand.between(8, 30) + '" style="width:' +
      rand.between(10, 60) + 'px"></canvas>';
    switch (rand.int(10)) {
      case 0:
        return '<div' + classes + ' style="position:absolute;left:0;top:0;right:0;display:flex;justify-content:space-between;' +
          'align-items:center;padding:4px 8px;background:rgba(0,0,0,.5);' + font + '">' + kids(rand.between(2, 5), 2) + '</div>';
      case 1: {
        let slots = '';
        for (let k = 0, m = rand.between(4, 12); k < m; k++) {
          slots += '<div class="' + cls(rand) + '" style="height:' + rand.between(16, 30) + 'px;background:#333;position:relative">' +
            '<div class="' + cls(rand) + '" style="margin:3px;height:10px;background:' + colour(rand) + '"></div>' +
            (rand.chance(0.5) ? '<span style="position:absolute;right:1px;bottom:0;font-size:9px">' + rand.int(99) + '</span>' : '') + '</div>';
        }
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(120, 220) + 'px;padding:6px;' +
          'background:#223;border:1px solid #556;border-radius:6px;' + font + '"><div>' + words(rand, 2) + '</div>' +
          '<div style="display:grid;grid-template-columns:repeat(' + rand.between(3, 5) + ', 1fr);gap:2px">' + slots + '</div>' +
          kids(1, 2) + '</div>';
      }
      case 2:
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(120, 240) + 'px;display:flex;' +
          'flex-direction:column;gap:3px;' + font + '">' + kids(rand.between(2, 5), 2) + '</div>';
      case 3: {
        let lines = '';
        for (let k = 0, m = rand.between(2, 6); k < m; k++) {
          lines += '<div><b>' + rand.pick(WORDS) + ':</b> ' + words(rand, 3) + ' ' + element(rand, 3) + ' ' + words(rand, 2) + '</div>';
        }
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(140, 260) + 'px;background:#111;' +
          font + '">' + lines + '</div>';
      }
      case 4:
        return '<div' + classes + ' style="position:absolute;left:50%;top:' + rand.between(20, 120) + 'px;transform:translate(-50%, 0);' +
          'padding:6px 10px;background:#335;border-radius:4px;' + font + '">' + kids(rand.between(1, 4), 2) + '</div>';
      case 5: {
        // Scaled or rotated, with what it holds.
        const transform = rand.pick(['scale(1.25)', 'rotate(4deg)', 'scale(0.8) rotate(-6deg)', 'translate(10px, 4px) scale(1.1)',
          'rotate(-12deg)']);
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(100, 200) + 'px;padding:4px;' +
          'background:#244;transform:' + transform + ';' + font + '">' + kids(rand.between(1, 3), 2) + canvas() + '</div>';
      }
      case 6: {
        // Content scrolled inside a box that clips it.
        const scrolled = rand.pick(['margin-top:-' + rand.between(4, 40) + 'px', 'position:relative;top:-' + rand.between(4, 40) + 'px',
          'position:relative;left:-' + rand.between(4, 30) + 'px', 'transform:translateY(-' + rand.between(4, 30) + 'px)']);
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(80, 180) + 'px;height:' +
          rand.between(30, 90) + 'px;overflow:hidden;background:#322;' + (rand.chance(0.4) ? 'border-radius:8px;' : '') + font + '">' +
          '<div style="' + scrolled + '">' + kids(rand.between(2, 4), 2) + canvas() + '</div></div>';
      }
      case 7: {
        // Overlapping boxes in a z-index stack, some faded.
        let boxes = '';
        for (let k = 0, m = rand.between(2, 5); k < m; k++) {
          boxes += '<div class="' + cls(rand) + '" style="position:absolute;left:' + rand.between(0, 60) + 'px;top:' + rand.between(0, 40) +
            'px;width:' + rand.between(20, 80) + 'px;height:' + rand.between(14, 50) + 'px;z-index:' + rand.between(0, 4) +
            ';background:' + colour(rand) + (rand.chance(0.5) ? ';opacity:' + rand.pick(['0.4', '0.7', '0.9']) : '') + '">' +
            (rand.chance(0.6) ? words(rand, 2) : '') + (rand.chance(0.3) ? element(rand, 3) : '') + '</div>';
        }
        return '<div' + classes + ' style="position:absolute;' + at + ';width:' + rand.between(80, 160) + 'px;height:' +
          rand.between(40, 100) + 'px;' + (rand.chance(0.5) ? 'opacity:0.8;' : '') + font + '">' + boxes + '</div>';
      }
      case 8:
        // Lengths in em all the way down.
        return '<div' + classes + ' style="position:absolute;' + at + ';font-size:' + rand.pick(['0.9em', '1.1em', '1em']) +
          ';padding:0.4em;width:' + rand.between(8, 16) + 'em;background:#123;color:#fff">' + kids(rand.between(1, 3), 2) + '</div>';
      default:
        return element(rand, 1);
    }
  }

  function makePage(seed) {
    const rand = generator(seed * 7919 + 13);
    const [width, height] = rand.pick(SIZES);
    const ratio = rand.chance(0.2) ? rand.pick(RATIOS) : 1;
    const css = rules(rand, rand.between(6, 14));
    let html = '';
    for (let k = 0, m = rand.between(2, 5); k < m; k++) html += panel(rand, width, height);
    const steps = [];
    for (let k = 0; k < CHANGES; k++) {
      const step = [];
      for (let n = 0, m = rand.chance(0.3) ? rand.between(2, 3) : 1; n < m; n++) step.push(rand.int(2 ** 31));
      steps.push(step);
    }
    // The classes that the rules name.
    const classes = Array.from(new Set(css.match(/\{p\}c\d/g) || [])).sort();
    return { seed, width, height, ratio, css, html, steps, classes };
  }

  // ---------------------------------------------------------------
  // Changes: each is drawn from its own seed when it is made, so that both
  // builds of a page (identical trees) get the same change. Answers what
  // it did.
  const elementsBelow = (root) => {
    const out = [];
    const stack = [root];
    while (stack.length) {
      const node = stack.pop();
      if (node.tagName === '#TEXT' || node.tagName === 'STYLE') continue;
      out.push(node);
      for (let k = node.childNodes.length - 1; k >= 0; k--) stack.push(node.childNodes[k]);
    }
    return out;
  };
  const isInline = (el) => ['SPAN', 'B', 'I', 'A'].includes(el.tagName);
  const pathOf = (el, root) => {
    if (!el) return 'null';
    let path = '';
    for (let up = el; up && up !== root && up.parentNode; up = up.parentNode) {
      path = '/' + up.tagName.toLowerCase() + up.parentNode.childNodes.indexOf(up) + path;
    }
    return path || '/';
  };

  function change(seed, page, root, prefix, sizes) {
    const rand = generator(seed);
    const all = elementsBelow(root);
    // An element of the page; with `preferInline`, often an inline one,
    // most often one that holds a positioned box.
    const some = (preferInline) => {
      if (preferInline && rand.chance(0.6)) {
        const inline = all.filter(isInline);
        const holders = inline.filter((el) => el.children.some((kid) => /absolute|fixed/.test(kid.style.position)));
        if (holders.length && rand.chance(0.5)) return rand.pick(holders);
        if (inline.length) return rand.pick(inline);
      }
      return rand.chance(0.05) ? root : rand.pick(all);
    };
    const inPage = (text) => text.replace(/\{p\}/g, prefix);
    const kind = rand.int(160);
    if (kind >= 124) return widerChange(kind - 124, rand, root, all, some, inPage);
    if (kind >= 100) return laterChange(kind - 100, rand, root, all, some, inPage, sizes);
    if (kind < 16) {
      const el = some(false);
      const texts = el.childNodes.filter((node) => node.tagName === '#TEXT');
      const text = words(rand, 5);
      if (el === root || el.children.length) {
        if (texts.length) {
          rand.pick(texts).data = text;
          return 'text node of ' + pathOf(el, root) + ' = ' + text;
        }
        el.appendChild(document.createTextNode(text));
        return 'text appended to ' + pathOf(el, root);
      }
      el.textContent = text;
      return 'textContent of ' + pathOf(el, root) + ' = ' + text;
    }
    if (kind < 32) {
      // Mostly classes that the rules name, now and then on a panel or on
      // the root, where they reach far.
      const named = page.classes;
      const name = inPage(named.length && rand.chance(0.8) ? rand.pick(named) : cls(rand));
      const panels = root.children;
      const el = rand.chance(0.15) ? (rand.chance(0.4) || !panels.length ? root : rand.pick(panels)) : some(true);
      const on = el.classList.toggle(name);
      return 'class ' + name + (on ? ' on ' : ' off ') + pathOf(el, root);
    }
    if (kind < 48) {
      const el = some(true);
      const way = rand.int(4);
      if (way === 0) {
        const text = inPage(declarations(rand, 3));
        el.setAttribute('style', text);
        return 'style of ' + pathOf(el, root) + ' = ' + text;
      }
      if (way === 1) {
        el.style.cssText = '';
        return 'style of ' + pathOf(el, root) + ' cleared';
      }
      const text = declaration(rand).split(';')[0];
      const colon = text.indexOf(':');
      const name = text.slice(0, colon).replace(/-([a-z])/g, (m, c) => c.toUpperCase());
      const value = way === 3 ? '' : text.slice(colon + 1);
      el.style[name] = value;
      return 'style.' + name + ' of ' + pathOf(el, root) + " = '" + value + "'";
    }
    if (kind < 62) {
      // A positioned box (an empty one most often) back in the flow.
      const placed = all.filter((el) => /absolute|fixed/.test(el.style.position));
      if (placed.length && rand.chance(0.25)) {
        const empty = placed.filter((el) => !el.childNodes.length);
        const el = rand.pick(empty.length && rand.chance(0.7) ? empty : placed);
        const value = rand.pick(['', 'static']);
        el.style.position = value;
        return "style.position of " + pathOf(el, root) + " = '" + value + "'";
      }
      const el = some(true);
      if (rand.chance(0.35)) {
        el.hidden = !el.hidden;
        return 'hidden ' + el.hidden + ' on ' + pathOf(el, root);
      }
      const value = rand.pick(['none', 'none', '', '', 'inline', 'block', 'inline-block', 'flex']);
      el.style.display = value;
      return "style.display of " + pathOf(el, root) + " = '" + value + "'";
    }
    if (kind < 70) {
      const parent = some(false);
      const markup = inPage(rand.chance(0.4) ? positioned(rand, rand.pick(['i', 'div', 'span'])) : element(rand, 3));
      const kids = parent.childNodes;
      if (rand.chance(0.3)) {
        const where = rand.pick(['beforeend', 'afterbegin']);
        parent.insertAdjacentHTML(where, markup);
        return 'markup ' + where + ' ' + pathOf(parent, root) + ': ' + markup;
      }
      const holder = document.createElement('div');
      holder.innerHTML = markup;
      const node = holder.firstChild;
      parent.insertBefore(node, kids.length ? kids[rand.int(kids.length + 1)] || null : null);
      return 'inserted into ' + pathOf(parent, root) + ': ' + markup;
    }
    if (kind < 76) {
      const el = some(true);
      if (el === root) return 'nothing removed';
      const where = pathOf(el, root);
      el.remove();
      return 'removed ' + where;
    }
    if (kind < 82) {
      const el = some(true);
      const target = some(false);
      if (el === root) return 'nothing moved';
      for (let up = target; up; up = up.parentNode) if (up === el) return 'nothing moved';
      const where = pathOf(el, root);
      const kids = target.childNodes;
      target.insertBefore(el, kids.length ? kids[rand.int(kids.length + 1)] || null : null);
      return 'moved ' + where + ' into ' + pathOf(target, root);
    }
    if (kind < 84) {
      const el = some(false);
      if (el.hasAttribute('data-on')) el.removeAttribute('data-on');
      else el.setAttribute('data-on', '1');
      return 'data-on toggled on ' + pathOf(el, root);
    }
    if (kind < 88) {
      const el = some(false);
      if (el === root || el.tagName === 'CANVAS') return 'no innerHTML';
      const markup = inPage(element(rand, 3));
      el.innerHTML = markup;
      return 'innerHTML of ' + pathOf(el, root) + ' = ' + markup;
    }
    if (kind < 92) {
      const text = inPage(rules(rand, rand.between(1, 2)));
      if (rand.chance(0.5)) {
        __cssAdd(text);
        return 'style sheet added: ' + text;
      }
      // STYLE elements stay in the page: they sit beside the root, which
      // the next page replaces alone.
      const sheet = document.createElement('style');
      sheet.textContent = text;
      document.body.appendChild(sheet);
      return 'STYLE element appended: ' + text;
    }
    if (kind < 95) {
      const canvases = all.filter((el) => el.tagName === 'CANVAS');
      if (!canvases.length) return 'no canvas';
      const canvas = rand.pick(canvases);
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = colour(rand);
      ctx.fillRect(rand.int(20), rand.int(10), rand.between(2, 20), rand.between(2, 10));
      return 'canvas ' + pathOf(canvas, root) + ' drew';
    }
    return resize(rand, sizes, 0.5);
  }

  // The window resized: back to the page's first size with the chance
  // `back`, else to one of the others at a random pixel ratio.
  function resize(rand, sizes, back) {
    const [w, h, ratio] = rand.chance(back) ? sizes.start : [...rand.pick(SIZES), rand.pick(RATIOS)];
    __resize(Math.round(w * ratio), Math.round(h * ratio), ratio);
    return 'resized to ' + w + 'x' + h + ' at ' + ratio;
  }

  // The changes of the kinds added last: STYLE elements inside the page
  // put in, rewritten and taken out (alone or with their parent), the
  // page's font size under lengths in em, moves into flex and grid
  // containers, line breaks (with children too) in flex items, and window
  // sizes.
  function laterChange(kind, rand, root, all, some, inPage, sizes) {
    if (kind < 6) {
      const sheets = root.querySelectorAll('style');
      const way = sheets.length ? rand.int(4) : 0;
      if (way === 0) {
        const parent = some(false);
        if (parent.tagName === 'CANVAS' || parent.tagName === 'BR') return 'no STYLE element put in';
        const sheet = document.createElement('style');
        sheet.textContent = inPage(rules(rand, rand.between(1, 3)));
        const kids = parent.childNodes;
        parent.insertBefore(sheet, kids[rand.int(kids.length + 1)] || null);
        return 'STYLE element put into ' + pathOf(parent, root) + ': ' + sheet.textContent;
      }
      const sheet = rand.pick(sheets);
      const where = pathOf(sheet.parentNode, root);
      if (way === 1) {
        sheet.textContent = inPage(rules(rand, rand.between(1, 3)));
        return 'STYLE element in ' + where + ' rewritten: ' + sheet.textContent;
      }
      if (way === 2 || sheet.parentNode === root) {
        sheet.remove();
        return 'STYLE element in ' + where + ' taken out';
      }
      sheet.parentNode.remove();
      return 'STYLE element taken out with its parent ' + where;
    }
    if (kind < 10) {
      const value = rand.pick(['', '12px', '19px', '1.3em', '80%', '10px']);
      root.style.fontSize = value;
      return "style.fontSize of the root = '" + value + "'";
    }
    if (kind < 14) {
      const containers = all.filter((el) => el._c && /flex|grid/.test(el._c.display));
      const el = some(true);
      if (!containers.length || el === root) return 'nothing moved into a flex or grid container';
      const target = rand.pick(containers);
      for (let up = target; up; up = up.parentNode) if (up === el) return 'nothing moved into a flex or grid container';
      const where = pathOf(el, root);
      const kids = target.childNodes;
      target.insertBefore(el, kids[rand.int(kids.length + 1)] || null);
      return 'moved ' + where + ' into the ' + target._c.display + ' container ' + pathOf(target, root);
    }
    if (kind < 18) {
      const breaks = all.filter((el) => el.tagName === 'BR');
      if (breaks.length && rand.chance(0.5)) {
        const br = rand.pick(breaks);
        const markup = inPage(rand.chance(0.5) ? element(rand, 3) : '<div class="' + cls(rand) + '" style="' + declarations(rand, 2) +
          '"></div> and <b>' + words(rand, 1) + '</b>');
        br.innerHTML = markup;
        return 'innerHTML of the BR ' + pathOf(br, root) + ' = ' + markup;
      }
      const flexes = all.filter((el) => el._c && /flex/.test(el._c.display));
      const parent = flexes.length && rand.chance(0.7) ? rand.pick(flexes) : some(false);
      if (parent.tagName === 'CANVAS') return 'no line break';
      const markup = inPage(rand.pick(['<br>', '<br>', '<span>' + words(rand, 2) + '<br><b>' + words(rand, 1) + '</b></span>',
        words(rand, 2) + ' <i>' + words(rand, 1) + '</i>']));
      const holder = document.createElement('div');
      holder.innerHTML = markup;
      const kids = parent.childNodes;
      const before = kids[rand.int(kids.length + 1)] || null;
      for (const node of Array.from(holder.childNodes)) parent.insertBefore(node, before);
      return 'put into ' + pathOf(parent, root) + ': ' + markup;
    }
    if (kind < 21) {
      // A text that clamped boxes grow or shrink to their limits with.
      const clamped = all.filter((el) => /min-|max-/.test(el.getAttribute('style') || ''));
      const el = clamped.length ? rand.pick(clamped) : some(false);
      const text = rand.chance(0.5) ? words(rand, 1) : words(rand, 12);
      el.textContent = text;
      return 'textContent of ' + pathOf(el, root) + ' = ' + text;
    }
    return resize(rand, sizes, 0.3);
  }

  // The changes of the kinds added next: pointer-events on inline chains,
  // text properties, values the canvas cannot read and values of 0, SVG
  // attributes, pictures, attributes that selectors test, grid templates
  // and alignment, and changes undone within the same frame.
  const SVG_SHAPES = ['PATH', 'CIRCLE', 'RECT', 'POLYLINE', 'LINE', 'G', 'SVG', 'STOP'];
  function widerChange(kind, rand, root, all, some, inPage) {
    if (kind < 5) {
      const inline = all.filter(isInline);
      if (!inline.length) return 'no inline element';
      let el = rand.pick(inline);
      if (rand.chance(0.4) && isInline(el.parentNode)) el = el.parentNode;
      const value = rand.pick(['none', 'auto', '', 'none']);
      el.style.pointerEvents = value;
      return "style.pointerEvents of " + pathOf(el, root) + " = '" + value + "'";
    }
    if (kind < 9) {
      const el = some(true);
      const [name, value] = rand.pick([
        ['letterSpacing', rand.pick(SPACINGS)], ['textTransform', rand.pick(['uppercase', 'lowercase', 'none'])],
        ['wordBreak', rand.pick(['break-all', 'normal'])], ['whiteSpace', rand.pick(['nowrap', 'pre-wrap', ''])],
        ['textContent', words(rand, 3) + ' ' + rand.pick(WORDS.slice(-5))],
      ]);
      if (name === 'textContent') {
        if (el === root || el.tagName === 'CANVAS') return 'no text';
        el.textContent = value;
      } else {
        el.style[name] = value;
      }
      return name + ' of ' + pathOf(el, root) + " = '" + value + "'";
    }
    if (kind < 13) {
      const el = some(true);
      const text = rand.pick(rand.chance(0.7) ? UNREADABLE : ZEROS);
      const colon = text.indexOf(':');
      const name = text.slice(0, colon).replace(/-([a-z])/g, (m, c) => c.toUpperCase());
      el.style[name] = text.slice(colon + 1);
      return 'style.' + name + ' of ' + pathOf(el, root) + " = '" + text.slice(colon + 1) + "'";
    }
    if (kind < 19) {
      const nodes = all.filter((el) => SVG_SHAPES.includes(el.tagName));
      if (!nodes.length) {
        const parent = some(false);
        if (parent.tagName === 'CANVAS') return 'no SVG icon';
        const markup = inPage(svgIcon(rand, []));
        parent.insertAdjacentHTML('beforeend', markup);
        return 'SVG icon put into ' + pathOf(parent, root) + ': ' + markup;
      }
      const node = rand.pick(nodes);
      const [name, value] = rand.pick([
        ['stroke', rand.pick(SVG_PAINTS)], ['fill', rand.pick(SVG_PAINTS)], ['stroke-width', rand.pick(SVG_WIDTHS)],
        ['stroke-linejoin', 'round'], ['d', rand.pick(SVG_PATHS)], ['points', [rand.int(24), rand.int(24), rand.int(30), rand.int(30)].join(' ')],
        ['r', String(rand.between(0, 12))], ['opacity', rand.pick(['0.5', '1', '0'])], ['stop-color', rand.pick(['#f0f', 'bogus'])],
        ['viewBox', rand.pick(['0 0 24 24', '0 0 12 12', '-6 -6 36 36'])],
      ]);
      if (rand.chance(0.15)) {
        node.removeAttribute(name);
        return 'attribute ' + name + ' removed from ' + pathOf(node, root);
      }
      node.setAttribute(name, value);
      return 'attribute ' + name + ' of ' + pathOf(node, root) + ' = ' + value;
    }
    if (kind < 22) {
      const images = all.filter((el) => el.tagName === 'IMG');
      if (images.length && rand.chance(0.6)) {
        const img = rand.pick(images);
        if (rand.chance(0.5)) {
          const url = rand.pick(PICTURES);
          img.setAttribute('src', url);
          return 'src of ' + pathOf(img, root) + ' = ' + url.slice(0, 30);
        }
        const value = length(rand, 4, 50);
        img.style[rand.pick(['width', 'height'])] = value;
        return 'size of ' + pathOf(img, root) + ' = ' + value;
      }
      const el = some(false);
      const url = rand.pick(PICTURES);
      el.style.backgroundImage = rand.chance(0.8) ? 'url(' + url + ')' : '';
      return 'background image of ' + pathOf(el, root) + ' = ' + url.slice(0, 30);
    }
    if (kind < 25) {
      const el = some(false);
      const name = rand.pick(['data-k', 'data-k', 'title']);
      if (el.hasAttribute(name) && rand.chance(0.4)) {
        el.removeAttribute(name);
        return name + ' removed from ' + pathOf(el, root);
      }
      const value = name === 'title' ? rand.pick(['north', 'old', 'ab', 'x']) : rand.pick(['a', 'b', 'c', 'ab', 'a c']);
      el.setAttribute(name, value);
      return name + ' of ' + pathOf(el, root) + ' = ' + value;
    }
    if (kind < 28) {
      const grids = all.filter((el) => el._c && /grid/.test(el._c.display));
      const el = grids.length && rand.chance(0.8) ? rand.pick(grids) : some(false);
      const [name, value] = rand.pick([
        ['display', 'grid'], ['gridTemplateColumns', rand.pick(GRID_TEMPLATES)], ['justifyItems', rand.pick(['center', 'start', 'end', ''])],
        ['alignItems', rand.pick(['center', 'end', ''])], ['gap', length(rand, 0, 6) + ' ' + length(rand, 0, 12)],
        ['columnGap', length(rand, 0, 12)], ['rowGap', length(rand, 0, 12)], ['placeItems', 'center'],
      ]);
      el.style[name] = value;
      return 'style.' + name + ' of ' + pathOf(el, root) + " = '" + value + "'";
    }
    return undoneChange(rand, root, all, some, inPage);
  }

  // A change undone before the frame ends: the page is as it was, though
  // its nodes were touched.
  function undoneChange(rand, root, all, some, inPage) {
    const el = some(true);
    const parent = el.parentNode;
    switch (rand.int(7)) {
      case 0: {
        const text = declaration(rand).split(';')[0];
        const colon = text.indexOf(':');
        const name = text.slice(0, colon).replace(/-([a-z])/g, (m, c) => c.toUpperCase());
        const old = el.style[name];
        el.style[name] = text.slice(colon + 1);
        el.style[name] = old;
        return 'style.' + name + ' of ' + pathOf(el, root) + ' set and put back';
      }
      case 1: {
        const name = inPage(cls(rand));
        el.classList.toggle(name);
        el.classList.toggle(name);
        return 'class ' + name + ' toggled twice on ' + pathOf(el, root);
      }
      case 2: {
        if (el === root) return 'nothing taken out';
        const next = el.nextSibling;
        el.remove();
        parent.insertBefore(el, next);
        return pathOf(el, root) + ' taken out and put back';
      }
      case 3: {
        if (el.tagName === 'CANVAS') return 'no text';
        const kids = Array.from(el.childNodes);
        el.textContent = words(rand, 4);
        el.replaceChildren(...kids);
        return 'text of ' + pathOf(el, root) + ' set and its children put back';
      }
      case 4:
        el.hidden = !el.hidden;
        el.hidden = !el.hidden;
        return 'hidden toggled twice on ' + pathOf(el, root);
      case 5: {
        const target = some(false);
        if (el === root) return 'nothing moved';
        for (let up = target; up; up = up.parentNode) if (up === el) return 'nothing moved';
        const next = el.nextSibling;
        target.appendChild(el);
        parent.insertBefore(el, next);
        return pathOf(el, root) + ' moved into ' + pathOf(target, root) + ' and back';
      }
      default: {
        const old = el.getAttribute('style');
        el.setAttribute('style', inPage(declarations(rand, 3)));
        if (old === null) el.removeAttribute('style');
        else el.setAttribute('style', old);
        return 'style attribute of ' + pathOf(el, root) + ' set and put back';
      }
    }
  }

  // ---------------------------------------------------------------
  // What the two ways are compared on: the boxes and line items of every
  // element of the page as numbers (`starts`: where each element's
  // begin) with the texts of the items apart, the hit list and the
  // element under each point of a grid (elements by their place in a walk
  // of the page), the layer list and the pixels of the UI canvas.
  let lastHits = [];
  const pageUpdate = globalThis.__pageUpdate;
  globalThis.__pageUpdate = function (...args) {
    lastHits = pageUpdate.apply(this, args);
    return lastHits;
  };
  const snapshot = (root) => {
    const nums = [];
    const texts = [];
    const starts = [];
    const elements = [];
    const order = new Map();
    const stack = [root];
    while (stack.length) {
      const el = stack.pop();
      order.set(el, elements.length);
      elements.push(el);
      starts.push(nums.length);
      const b = el._box;
      if (b) nums.push(b.x, b.y, b.w, b.h);
      else nums.push(NaN);
      nums.push(el._lines ? el._lines.length : -1);
      if (el._lines) {
        for (const line of el._lines) {
          nums.push(line.y, line.h, line.w, line.items.length);
          for (const item of line.items) {
            nums.push(item.t === 'text' ? 1 : 2, item.x, item.y, item.w, item.h);
            if (item.t === 'text') texts.push(item.s);
          }
        }
      }
      nums.push(el._anons ? el._anons.length : -1);
      if (el._anons) for (const anon of el._anons) nums.push(anon._box.x, anon._box.y, anon._box.w, anon._box.h);
      for (let k = el.childNodes.length - 1; k >= 0; k--) if (el.childNodes[k].tagName !== '#TEXT') stack.push(el.childNodes[k]);
    }
    const placeOf = (el) => (el ? (order.has(el) ? order.get(el) : -2) : -1);
    const hits = [];
    const flat = (list) => {
      for (const item of list) {
        if (Array.isArray(item)) flat(item);
        else hits.push(placeOf(item.el), item.x, item.y, item.w, item.h, item.proxy ? 1 : 0);
      }
    };
    flat(lastHits);
    const points = [];
    for (let y = 5; y < innerHeight; y += 20) for (let x = 5; x < innerWidth; x += 20) points.push(placeOf(__domHit(x, y)));
    const n = QZN.layers[0];
    const layers = Array.from(QZN.layers.slice(0, 1 + 6 * n)).join(',');
    const w = Math.round(innerWidth * devicePixelRatio);
    const h = Math.round(innerHeight * devicePixelRatio);
    const bytes = n ? QZN.c2dGet(QZN.layers[1 + 6 * (n - 1)], 0, 0, w, h) : null;
    const pixels = !bytes ? new Uint8Array(0) : bytes instanceof Uint8Array && bytes.byteOffset % 4 === 0 ? bytes : new Uint8Array(bytes);
    return { nums, texts, starts, elements, hits, points, layers, w, pixels };
  };
  const same = (x, y) => x === y || (x !== x && y !== y);
  const firstDifference = (a, b) => {
    const n = Math.min(a.length, b.length);
    for (let i = 0; i < n; i++) if (!same(a[i], b[i])) return i;
    return a.length === b.length ? -1 : n;
  };
  // The first difference of a snapshot of the changed-parts path (`b`,
  // taken from the page as it is now) from one of the whole path (`a`).
  const difference = (a, b, root) => {
    const nameOf = (place) => (place >= 0 && b.elements[place] ? pathOf(b.elements[place], root) : String(place));
    let at = firstDifference(a.nums, b.nums);
    if (at >= 0) {
      let k = 0;
      while (k + 1 < b.starts.length && b.starts[k + 1] <= at) k++;
      return `boxes of ${nameOf(k)}: ${a.nums.slice(b.starts[k], b.starts[k + 1])} against ${b.nums.slice(b.starts[k], b.starts[k + 1])}`;
    }
    at = firstDifference(a.texts, b.texts);
    if (at >= 0) return `line texts: ${a.texts[at]} against ${b.texts[at]}`;
    at = firstDifference(a.hits, b.hits);
    if (at >= 0) {
      const entry = (list) => list.slice(at - (at % 6), at - (at % 6) + 6);
      const ea = entry(a.hits);
      const eb = entry(b.hits);
      const text = (entry) => (entry.length ? nameOf(entry[0]) + ' ' + entry.slice(1) : 'none');
      return `hit list entry ${Math.floor(at / 6)}: ${text(ea)} against ${text(eb)}`;
    }
    at = firstDifference(a.points, b.points);
    if (at >= 0) return `element under point ${at}: ${nameOf(a.points[at])} against ${nameOf(b.points[at])}`;
    if (a.layers !== b.layers) return `layers ${a.layers} against ${b.layers}`;
    return pixelDifference(a, b);
  };
  const pixelDifference = (a, b) => {
    const pa = a.pixels;
    const pb = b.pixels;
    if (pa.length !== pb.length) return `canvas of ${pa.length} bytes against ${pb.length}`;
    let count = 0;
    let firstAt = -1;
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -1;
    let y1 = -1;
    // Pixel by pixel, four bytes at a time.
    const wa = new Uint32Array(pa.buffer, pa.byteOffset, pa.length >> 2);
    const wb = new Uint32Array(pb.buffer, pb.byteOffset, pb.length >> 2);
    for (let p = 0; p < wa.length; p++) {
      if (wa[p] === wb[p]) continue;
      if (firstAt < 0) firstAt = p;
      count++;
      const x = p % a.w;
      const y = Math.floor(p / a.w);
      x0 = Math.min(x0, x);
      y0 = Math.min(y0, y);
      x1 = Math.max(x1, x);
      y1 = Math.max(y1, y);
    }
    if (!count) return null;
    const at = firstAt * 4;
    return `${count} pixels differ within (${x0}, ${y0}) to (${x1}, ${y1}), first at (${firstAt % a.w}, ${Math.floor(firstAt / a.w)}): ` +
      `${Array.from(pa.slice(at, at + 4))} against ${Array.from(pb.slice(at, at + 4))}`;
  };
  const wayOf = __layoutProbe.paintWay;

  // ---------------------------------------------------------------
  const mismatches = [];
  const ways = { rects: 0, paint: 0, layout: 0, none: 0 };
  let steps = 0;
  let oldRoot = null;
  for (let seed = first; seed < first + count; seed++) {
    const page = makePage(seed);
    const start = [page.width, page.height, page.ratio];
    let wholeRun = null;
    for (const whole of [true, false]) {
      const prefix = 'g' + seed + (whole ? 'w' : 'p') + '-';
      const inPage = (text) => text.replace(/\{p\}/g, prefix);
      globalThis.__pageFull = whole;
      __resize(Math.round(page.width * page.ratio), Math.round(page.height * page.ratio), page.ratio);
      __cssAdd(inPage(page.css));
      const root = document.createElement('div');
      root.style.height = '100%';
      root.innerHTML = inPage(page.html);
      if (oldRoot) oldRoot.replaceWith(root);
      else document.body.appendChild(root);
      oldRoot = root;
      const run = [];
      const history = [];
      for (let k = 0; k <= page.steps.length; k++) {
        const before = __layoutProbe.paintCounts();
        const done = k === 0 ? ['first paint'] : page.steps[k - 1].map((seedOfChange) => {
          try {
            return change(seedOfChange, page, root, prefix, { start });
          } catch (e) {
            return 'threw ' + e;
          }
        });
        __flushCanvases();
        __layers();
        const shot = snapshot(root);
        if (whole) {
          run.push(shot);
          continue;
        }
        const way = wayOf(before);
        steps++;
        if (k > 0) ways[way]++;
        history.push(done.join('; ') + ' [' + way + ']');
        const found = difference(wholeRun[k], shot, root);
        if (found) {
          mismatches.push({ seed, step: k, found, history });
          break;
        }
      }
      wholeRun = run;
    }
    globalThis.__pageFull = false;
  }
  if (oldRoot) oldRoot.remove();
  check('mismatches', mismatches.concat(__qzTest.errors));
  check('pages', count);
  check('steps', steps);
  check('ways', ways);
  done();
})();
