// Style values and style sheets a hostile page may write: numbers of a
// million digits, and a million characters of unclosed url functions and
// comments. Each is read in one pass; the patterns that read them before
// tried every split of the digits (or every unclosed opening), which would
// take hours at this size. The results are what the same values give in
// short form. Inline values that cannot become a text at all leave the
// rest of the page to be laid out.
(function () {
  const N = 1000000;
  const zeros = '0'.repeat(N);
  const nines = '9'.repeat(N);
  QZN.measure = (font, text) => String(text).length * 6;

  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d');
  const picture = document.createElement('canvas');
  picture.width = 4;
  picture.height = 4;
  const paintOne = (style, text) => {
    const el = document.createElement('div');
    el.setAttribute('style', style);
    if (text) el.textContent = text;
    document.body.replaceChildren(el);
    canvas._cmds = [];
    __layoutPaint(ctx, document.body, 800, 600);
    return { el, box: [el._box.x, el._box.y, el._box.w, el._box.h], cmds: canvas._cmds };
  };
  // The value of the first command of that op, or null.
  const first = (cmds, op) => {
    const found = cmds.find((c) => c[0] === op);
    return found ? found[1] : null;
  };
  // The destination rectangles of the pictures drawn.
  const drawn = (cmds) => cmds.filter((c) => c[0] === 'di').map((c) => c.slice(6));

  check('a width and height with a million leading zeros', paintOne('width:' + zeros + '12px;height:' + zeros + '3.5px').box);
  check('a margin with a million leading zeros', paintOne('margin:' + zeros + '7px ' + zeros + '8px;width:10px;height:10px').box);
  check('em, percentage and calc lengths', [
    paintOne('width:' + zeros + '2em;height:1px').box[2],
    paintOne('width:' + zeros + '50%;height:1px').box[2],
    paintOne('width:calc(' + zeros + '5px + ' + zeros + '1em);height:1px').box[2],
  ]);
  check('a million nines before an unknown unit: not a finite length', paintOne('width:' + nines + 'q;height:1px').box[2]);
  check('border widths', [
    paintOne('border:' + zeros + '3px solid red;width:10px;height:10px').box[2],
    paintOne('border:' + nines + ' solid red;width:10px;height:10px').box[2],
  ]);
  check('font sizes', [
    paintOne('font:bold ' + zeros + '20px serif').el._c.fontSize,
    paintOne('font:' + nines + 'pt serif').el._c.fontSize,
  ]);
  const lettered = paintOne('text-shadow:' + zeros + '1px ' + zeros + '2px red', 'hi').cmds;
  check('a text shadow', [first(lettered, 'sx'), first(lettered, 'sy')]);
  const shadowed = paintOne('box-shadow:' + zeros + '3px 4px 5px #000;background:red;width:10px;height:10px').cmds;
  check('a box shadow', [first(shadowed, 'sx'), first(shadowed, 'sy'), first(shadowed, 'sb')]);
  check('no box shadow from a number without px', first(paintOne('box-shadow:' + nines + ' 1px;background:red;width:10px;height:10px').cmds, 'sb'));
  check('a background colour after a slash and a million nines', first(paintOne('background:teal / ' + nines + ';width:10px;height:10px').cmds, 'fs'));
  const image = 'url(' + picture.toDataURL() + ')';
  check('a background size after a million nines',
    drawn(paintOne('background-image:' + image + ';background-size:' + nines + ' ' + zeros + '20px;width:40px;height:40px').cmds));
  check('a background with a million characters of unclosed url functions',
    drawn(paintOne('background:' + 'url('.repeat(N / 4) + ';width:10px;height:10px').cmds));
  check('a background image with a million blanks in an unclosed url function',
    drawn(paintOne('background-image:url(' + ' '.repeat(N) + 'x;width:10px;height:10px').cmds));

  const grid = document.createElement('div');
  grid.setAttribute('style', 'display:grid;width:400px;grid-template-columns:' + zeros + '1fr ' + zeros + '3fr ' + nines + 'frx');
  grid.innerHTML = '<div style="height:5px"></div><div style="height:5px"></div><div style="height:5px"></div>';
  document.body.replaceChildren(grid);
  __layoutPaint(ctx, document.body, 800, 600);
  check('grid fractions with a million leading zeros, and a column of a million nines', Array.from(grid.children).map((kid) => kid._box.w));

  const other = document.createElement('canvas').getContext('2d');
  other.font = zeros + '1x' + 'px serif';
  const ignored = other.font;
  other.font = zeros + '12px serif';
  check('canvas fonts', [ignored, other.font === zeros + '12px serif']);

  __cssAdd('.sheet-ok { color: rgb(1, 2, 3) }' + '/* '.repeat(N));
  const styled = document.createElement('i');
  styled.className = 'sheet-ok';
  check('a rule before a million unclosed comments', styled.style.color);

  // Inline values are stored as assigned; those that cannot become a text
  // count as unset, and the page around them is laid out.
  const panel = document.createElement('div');
  panel.setAttribute('style', 'position:absolute;left:10px;top:20px;width:30px;height:40px');
  const symbolic = document.createElement('span');
  symbolic.textContent = 'x';
  symbolic.style.fontFamily = Symbol('oops');
  const throwing = document.createElement('div');
  throwing.style.display = { toString() { throw new Error('boom'); } };
  throwing.style.width = '7px';
  document.body.replaceChildren(panel, symbolic, throwing);
  __layoutPaint(ctx, document.body, 800, 600);
  check('values that cannot become a text', [[panel._box.x, panel._box.y, panel._box.w, panel._box.h],
    throwing._c.display, throwing._box.w]);

  // Huge lengths saturate: a flex item padded by 1e308 px has a finite box,
  // and the box after its row is laid out below it.
  const row = document.createElement('div');
  row.style.display = 'flex';
  row.innerHTML = '<span style="padding:1e308px">x</span><span style="margin:1e308px">y</span>';
  const after = document.createElement('div');
  after.textContent = 'after';
  const holder = document.createElement('div');
  holder.append(row, after);
  document.body.replaceChildren(holder);
  __layoutPaint(ctx, document.body, 800, 600);
  const boxes = [row, row.firstChild, row.lastChild, after].map((el) => [el._box.x, el._box.y, el._box.w, el._box.h]);
  check('huge lengths in a flex row', [boxes.every((b) => b.every(Number.isFinite)), after._box.y >= row._box.y + row._box.h,
    row.firstChild._box.w]);
  done();
})();
