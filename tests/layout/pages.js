// The table of pages whose element boxes the player's layout shares with
// Chromium. Each page is markup put into one 800 x 600 top-level element;
// every element with an id is compared. `text` pages have text widths in
// their boxes (2 px tolerance instead of 0.5). `differs` names elements
// where the player lays out otherwise on purpose: their box is the
// player's own (x, y, w, h), with the reason. `restyle` pages are laid out
// once, then given new style attributes (id: style) and measured after a
// second layout. `sheets` are put into STYLE elements in the head before
// the first layout; `sheetChange` (given those elements) changes them
// before a second layout.
globalThis.LAYOUT_PAGES = [
  // Block flow and the box model.
  { name: 'block sizes', html:
    '<div id="a" style="width:200px;padding:10px;border:2px solid red;height:30px"></div>' +
    '<div id="b" style="width:200px;padding:10px;border:2px solid red;height:30px;box-sizing:border-box"></div>' +
    '<div id="c" style="margin:0 auto;width:300px;height:10px"></div>' +
    '<div id="d" style="margin:5px 10px 15px 20px;height:10px"></div>' +
    '<div id="e" style="min-width:300px;max-width:200px;min-height:30px;max-height:20px"></div>' +
    '<div id="f" style="width:50%;padding:2%;height:10px"></div>' +
    '<div id="g" style="width:calc(100% - 120px);height:calc(10px + 1em)"></div>' +
    '<div id="h" style="max-width:250px;padding:0 10px;height:5px"></div>' },
  { name: 'nested blocks', html:
    '<div id="outer" style="width:400px;padding:20px;border:5px solid">' +
    '<div id="in1" style="height:20px;margin-bottom:10px"></div><div id="in2" style="height:20px;margin-top:10px"></div>' +
    '<div id="in3" style="width:50%;margin-left:auto;margin-right:auto;height:10px"></div>' +
    '<div id="in4" style="padding:4px"><div id="deep" style="height:12px;border-left:3px solid"></div></div></div>',
    differs: {
      outer: { box: [0, 0, 450, 140], why: 'vertical margins add up: no margin collapsing' },
      in2: { box: [25, 65, 400, 20], why: 'vertical margins add up: no margin collapsing' },
      in3: { box: [125, 85, 200, 10], why: 'follows the uncollapsed margins above' },
      in4: { box: [25, 95, 400, 20], why: 'follows the uncollapsed margins above' },
      deep: { box: [29, 99, 392, 12], why: 'follows the uncollapsed margins above' },
    } },
  { name: 'percent heights', html:
    '<div id="p" style="height:200px;width:300px"><div id="q" style="height:50%;width:50%"></div><div id="r" style="height:25%"></div></div>' },

  // Inline flow.
  { name: 'wrapping text', text: true, html:
    '<div id="t1" style="width:150px">The quick brown fox jumps over the lazy dog</div>' +
    '<div id="t2" style="width:300px;text-align:center">centred words on a line</div>' +
    '<div id="t3" style="width:300px;text-align:right">right</div>' +
    '<div id="t4" style="width:100px;white-space:nowrap">no wrapping here at all</div>' +
    '<div id="t5" style="width:200px">line one<br>line two<br><br>after an empty line</div>' },
  { name: 'inline elements', text: true, html:
    '<div id="para" style="width:260px">Press <span id="s1">the big red</span> button to <b id="s2">start</b> the game now</div>' +
    '<div id="para2" style="width:400px">A <span id="s3">span holding <i id="s4">an italic</i> run</span> here</div>' },
  { name: 'inline blocks', text: true, html:
    '<div id="row" style="width:300px;line-height:20px">' +
    '<span id="ib1" style="display:inline-block;width:100px;height:20px"></span>' +
    '<span id="ib2" style="display:inline-block;width:100px;height:20px"></span>' +
    '<span id="ib3" style="display:inline-block;width:120px;height:20px"></span></div>' +
    '<div id="row2" style="width:300px;text-align:center"><span id="ib4" style="display:inline-block;width:100px;height:20px;margin:0 auto"></span></div>',
    differs: {
      row: { box: [0, 0, 300, 40], why: 'atomic boxes are centred in their line, not set on the baseline: a line is as high as its highest item' },
      ib3: { box: [0, 20, 120, 20], why: 'atomic boxes are centred in their line, not set on the baseline' },
      row2: { box: [0, 40, 300, 20], why: 'atomic boxes are centred in their line, not set on the baseline' },
      ib4: { box: [100, 40, 100, 20], why: 'follows the lines above' },
    } },
  { name: 'shrink to fit', text: true, html:
    '<div style="position:relative;width:500px;height:100px">' +
    '<div id="abs1" style="position:absolute;left:0;top:0;padding:5px">Menu title</div>' +
    '<div id="abs2" style="position:absolute;right:10px;top:30px">Settings</div></div>' },

  // Positioned boxes and translations.
  { name: 'absolute boxes', html:
    '<div id="panel" style="position:relative;width:400px;height:300px;padding:10px;border:5px solid">' +
    '<div id="fill" style="position:absolute;inset:0"></div>' +
    '<div id="corner" style="position:absolute;right:10px;bottom:20px;width:50px;height:40px"></div>' +
    '<div id="pct" style="position:absolute;left:25%;top:10%;width:50%;height:20%"></div>' +
    '<div id="lr" style="position:absolute;left:30px;right:30px;top:100px;height:10px"></div>' +
    '<div id="tb" style="position:absolute;top:5px;bottom:5px;left:0;width:20px"></div>' +
    '<div id="fixed" style="position:fixed;left:100px;top:50px;width:30px;height:30px"></div></div>' +
    '<div id="moved" style="display:flex;padding:30px"><div id="item" style="width:50px;height:20px">' +
    '<div id="pinned" style="position:fixed;left:5px;top:7px;width:10px;height:10px"></div></div></div>' },
  { name: 'fixed boxes in moved panels', html:
    '<div id="panel1" style="position:absolute;left:100px;top:100px;width:200px;height:100px">' +
    '<div id="fx1" style="position:fixed;left:0;top:0;width:50px;height:50px"></div></div>' +
    '<div id="panel2" style="position:absolute;left:300px;top:300px;width:200px;height:100px">' +
    '<div id="fx2" style="position:fixed;right:0;bottom:0;width:50px;height:50px"></div></div>' +
    '<div id="panel3" style="position:absolute;left:150px;top:50px;padding:10px"><div id="wrap3" style="width:100px;height:30px">' +
    '<div id="fx3" style="position:fixed;left:20px;top:30px;width:10px;height:10px"></div></div></div>' +
    '<div id="panel4" style="position:absolute;right:100px;bottom:100px;width:150px;height:80px">' +
    '<div id="abs4" style="position:absolute;left:10px;top:10px;width:50px;height:50px">' +
    '<div id="fx4" style="position:fixed;right:10px;top:10px;width:20px;height:20px"></div></div></div>' +
    '<div id="panel5" style="position:absolute;left:200px;top:400px;width:100px;height:50px;transform:translate(10px, 20px)">' +
    '<div id="fx5" style="position:fixed;left:5px;top:5px;width:10px;height:10px"></div></div>',
    differs: {
      fx5: { box: [15, 25, 10, 10], why: 'a fixed box is placed against the viewport and then moved by its ancestors\' translations; in a browser a transformed ancestor is the containing block of its fixed descendants' },
    } },
  { name: 'translations', html:
    '<div id="box" style="position:relative;width:600px;height:400px">' +
    '<div id="centre" style="position:absolute;left:50%;top:50%;width:200px;height:100px;transform:translate(-50%, -50%)"></div>' +
    '<div id="tx" style="width:100px;height:20px;transform:translateX(30px) translateY(10px)"></div>' +
    '<div id="nest" style="width:100px;height:20px;transform:translate(10px, 5px)"><div id="inner" style="width:50px;height:10px;transform:translate(50%)"></div></div>' +
    '</div>' },

  // Flex rows.
  { name: 'flex grow', text: true, html:
    '<div id="fr" style="display:flex;width:600px">' +
    '<div id="g1" style="flex:1;width:100px">a</div><div id="g2" style="flex:1">bb</div><div id="g3" style="flex:1">ccc</div></div>' +
    '<div id="fr2" style="display:flex;width:600px;gap:10px">' +
    '<div id="h1" style="flex:auto;width:100px"></div><div id="h2" style="flex-grow:2;width:100px"></div><div id="h3" style="width:50px"></div></div>' +
    '<div id="fr3" style="display:flex;width:600px"><div id="k1" style="flex:0 0 120px">x</div><div id="k2" style="flex:1 1 0%">y</div></div>' },
  { name: 'flex justify', html:
    ['flex-start', 'center', 'flex-end', 'space-between', 'space-around', 'space-evenly'].map((j, i) =>
      '<div id="j' + i + '" style="display:flex;width:600px;height:10px;justify-content:' + j + '">' +
      '<div id="j' + i + 'a" style="width:100px"></div><div id="j' + i + 'b" style="width:100px"></div><div id="j' + i + 'c" style="width:100px"></div></div>').join('') },
  { name: 'flex shrink', text: true, html:
    '<div id="sr" style="display:flex;width:300px">' +
    '<div id="s1" style="width:200px;flex-shrink:0">keep</div><div id="s2" style="width:200px">shrinks</div><div id="s3" style="width:100px">too</div></div>' +
    '<div id="sr2" style="display:flex;width:200px"><div id="s4" style="width:150px">one</div><div id="s5" style="width:150px;min-width:120px">two</div></div>' },
  { name: 'flex wrap', html:
    '<div id="w" style="display:flex;flex-wrap:wrap;width:350px;gap:10px 20px">' +
    '<div id="w1" style="width:100px;height:30px"></div><div id="w2" style="width:100px;height:50px"></div><div id="w3" style="width:100px;height:20px"></div>' +
    '<div id="w4" style="width:100px;height:40px"></div><div id="w5" style="width:300px;height:10px"></div></div>' },
  { name: 'flex align', html:
    '<div id="al" style="display:flex;width:400px;align-items:center">' +
    '<div id="a1" style="width:50px;height:40px"></div><div id="a2" style="width:50px;height:20px"></div>' +
    '<div id="a3" style="width:50px;height:10px;align-self:flex-end"></div><div id="a4" style="width:50px;align-self:stretch"></div></div>' +
    '<div id="st" style="display:flex;width:400px;height:60px">' +
    '<div id="b1" style="width:50px"></div><div id="b2" style="width:50px;height:20px"></div><div id="b3" style="width:50px;margin:5px"></div></div>' },
  { name: 'flex margins and padding', html:
    '<div id="mp" style="display:flex;width:500px;padding:10px;border:2px solid;gap:5px">' +
    '<div id="m1" style="width:100px;height:30px;margin:10px"></div><div id="m2" style="flex:1;height:30px;padding:0 20px"></div>' +
    '<div id="m3" style="width:80px;height:30px;border:4px solid;box-sizing:border-box"></div></div>' },

  // Flex columns.
  { name: 'flex columns', html:
    '<div id="col" style="display:flex;flex-direction:column;width:200px;height:300px">' +
    '<div id="c1" style="height:50px"></div><div id="c2" style="height:50px;flex-grow:1"></div></div>' +
    '<div id="col2" style="display:flex;flex-direction:column;width:300px;height:200px;justify-content:center;align-items:center;gap:10px">' +
    '<div id="c3" style="width:100px;height:30px"></div><div id="c4" style="width:50px;height:30px"></div></div>' +
    '<div id="col3" style="display:flex;flex-direction:column;width:300px;gap:8px">' +
    '<div id="c5" style="height:20px"></div><div id="c6" style="height:20px;margin:0 10px"></div><div id="c7" style="height:20px;width:100px;align-self:flex-end"></div></div>' +
    '<div id="col4" style="display:flex;flex-direction:column;height:100px;width:100px;justify-content:space-between">' +
    '<div id="c8" style="height:20px"></div><div id="c9" style="height:20px"></div></div>' },
  { name: 'nested flex', text: true, html:
    '<div id="hud" style="display:flex;width:800px;justify-content:space-between;align-items:center;padding:8px;box-sizing:border-box">' +
    '<div id="left" style="display:flex;gap:6px"><div id="hp" style="width:120px;height:16px"></div><div id="mp2" style="width:80px;height:16px"></div></div>' +
    '<div id="mid" style="display:flex;flex-direction:column;align-items:center"><div id="title">Wave 3</div><div id="sub" style="width:60px;height:4px"></div></div>' +
    '<div id="right" style="display:flex;gap:4px"><div id="slot1" style="width:32px;height:32px"></div><div id="slot2" style="width:32px;height:32px"></div></div></div>' },

  // Grids.
  { name: 'grid fractions', html:
    '<div id="g" style="display:grid;grid-template-columns:repeat(3, minmax(0, 1fr));width:300px">' +
    '<div id="x1" style="height:10px"></div><div id="x2" style="height:20px"></div><div id="x3" style="height:10px"></div><div id="x4" style="height:10px"></div></div>' +
    '<div id="g2" style="display:grid;grid-template-columns:100px 1fr 2fr;width:400px;column-gap:10px;row-gap:4px">' +
    '<div id="y1" style="height:10px"></div><div id="y2" style="height:10px"></div><div id="y3" style="height:10px"></div><div id="y4" style="height:10px"></div></div>',
    differs: {
      x1: { box: [0, 0, 100, 10], why: 'grid items are not stretched to the row\'s height' },
      x3: { box: [200, 0, 100, 10], why: 'grid items are not stretched to the row\'s height' },
    } },
  { name: 'grid auto fill', html:
    '<div id="af" style="display:grid;grid-template-columns:repeat(auto-fill, minmax(120px, 1fr));gap:10px;width:500px">' +
    '<div id="f1" style="height:30px"></div><div id="f2" style="height:30px"></div><div id="f3" style="height:30px"></div><div id="f4" style="height:30px"></div></div>' },
  { name: 'grid rows', html:
    '<div id="two" style="display:grid;grid-template-columns:1fr 1fr;width:200px;gap:6px">' +
    '<div id="r1" style="height:20px"></div><div id="r2" style="height:20px"></div><div id="r3" style="height:20px"></div><div id="r4" style="height:20px"></div><div id="r5" style="height:20px"></div></div>' +
    '<div id="mm" style="display:grid;grid-template-columns:minmax(150px, 1fr) 3fr;width:400px">' +
    '<div id="q1" style="height:10px"></div><div id="q2" style="height:10px"></div></div>' +
    '<div id="pctcols" style="display:grid;grid-template-columns:25% 1fr 50px;width:400px">' +
    '<div id="v1" style="height:10px"></div><div id="v2" style="height:10px"></div><div id="v3" style="height:10px"></div></div>' },
  { name: 'grids of fixed tracks', html:
    '<div id="bag" style="position:absolute;left:10px;top:10px;display:grid;grid-template-columns:repeat(5, 64px);gap:4px;padding:6px">' +
    ['b1', 'b2', 'b3', 'b4', 'b5', 'b6', 'b7'].map((id) => '<div id="' + id + '" style="height:64px"></div>').join('') + '</div>' +
    '<div id="ems" style="position:absolute;left:0;top:200px;display:grid;grid-template-columns:3em calc(10px + 20px) 2em;column-gap:5px;border:2px solid">' +
    '<div id="e1" style="height:10px"></div><div id="e2" style="height:10px"></div><div id="e3" style="height:10px"></div></div>' +
    '<div id="bar" style="position:absolute;left:0;top:300px;display:flex;width:600px">' +
    '<div id="fg" style="display:grid;grid-template-columns:100px 50px;gap:10px"><div id="d1" style="height:5px"></div><div id="d2" style="height:5px"></div></div>' +
    '<div id="after" style="flex:1;height:5px"></div></div>' },
  { name: 'grid centring', html:
    '<div id="gc" style="display:grid;place-items:center;width:300px;height:200px"><div id="one" style="width:80px;height:40px"></div></div>' +
    '<div id="gj" style="display:grid;grid-template-columns:100px 100px;justify-items:center;width:200px">' +
    '<div id="n1" style="width:40px;height:10px"></div><div id="n2" style="width:60px;height:10px"></div></div>' },
  { name: 'inventory grid', html:
    '<div id="inv" style="display:grid;grid-template-columns:repeat(4, 48px);gap:4px;padding:8px;width:max-content">' +
    ['i1', 'i2', 'i3', 'i4', 'i5', 'i6'].map((id) => '<div id="' + id + '" style="height:48px;border:1px solid"></div>').join('') + '</div>',
    differs: {
      inv: { box: [0, 0, 800, 120], why: 'width max-content is not read: the grid takes the available width' },
    } },

  // A game menu: an overlay centring a panel of buttons and text.
  { name: 'menu overlay', text: true, html:
    '<div id="overlay" style="position:absolute;inset:0;display:flex;align-items:center;justify-content:center">' +
    '<div id="menu" style="display:flex;flex-direction:column;gap:12px;padding:24px;width:280px;border:2px solid">' +
    '<h2 id="head" style="margin:0;text-align:center">Main menu</h2>' +
    '<p id="blurb" style="margin:0">Choose a mode and press <b id="kb">Start</b> to begin your run.</p>' +
    '<button id="start" style="padding:8px;border:0;font:16px/20px \'DejaVu Sans\'">Start</button>' +
    '<button id="opts" style="padding:8px;border:0;font:16px/20px \'DejaVu Sans\'">Options</button>' +
    '<div id="foot" style="display:flex;justify-content:space-between"><span id="ver">v1.2</span><a id="credits">Credits</a></div>' +
    '</div></div>' },

  // Buttons, images, icons, inputs and canvases.
  { name: 'replaced and atomic', text: true, html:
    '<div id="bar" style="display:flex;gap:8px;width:600px">' +
    '<button id="b1" style="padding:0 12px;border:0;font:13.33px/20px \'DejaVu Sans\';height:40px"><span id="b1t">Play</span></button>' +
    '<button id="b2" style="padding:4px 8px;border:2px solid;font:13.33px/20px \'DejaVu Sans\'">Settings</button>' +
    '<img id="pic" width="64" height="32"><input id="field" style="width:120px;height:24px;padding:0;border:0">' +
    '<canvas id="map" style="width:100px;height:80px"></canvas></div>' +
    '<div id="icons" style="display:flex;width:600px;align-items:flex-start"><svg id="big" width="48" height="48"></svg>' +
    '<svg id="sized" style="width:32px;height:32px" viewBox="0 0 24 24"></svg></div>' +
    '<div style="display:flex"><svg id="icon" viewBox="0 0 24 24"></svg></div>',
    differs: {
      icon: { box: [0, 128, 24, 24], why: 'an SVG without a width or height is a 24 x 24 icon' },
    } },

  // Letter spacing with its unit, after every character: em of the
  // element's own font size (inherited as that length), % of the font
  // size of each element that inherits it; an unreadable value is dropped.
  { name: 'letter spacing units', text: true, html:
    '<div style="position:relative;font-size:20px">' +
    ['0.2em', '0.25rem', '10%', '0.5vw', 'calc(0.1em + 1px)', '2px', 'normal'].map((v, i) =>
      '<div id="ls' + i + '" style="position:absolute;left:0;top:' + 30 * i + 'px;white-space:nowrap;letter-spacing:' + v +
      '">Spaced text</div>').join('') +
    '<div style="letter-spacing:0.2em"><div id="ls-em-kept" style="position:absolute;left:0;top:210px;white-space:nowrap;' +
    'font-size:40px">Spaced</div></div>' +
    '<div style="letter-spacing:10%"><div id="ls-percent-own" style="position:absolute;left:0;top:270px;white-space:nowrap;' +
    'font-size:40px">Spaced</div></div>' +
    '<div style="letter-spacing:2px"><div id="ls-dropped" style="position:absolute;left:0;top:330px;white-space:nowrap;' +
    'letter-spacing:bogus">Spaced</div><div id="ls-initial" style="position:absolute;left:0;top:360px;white-space:nowrap;' +
    'letter-spacing:initial">Spaced</div></div></div>' },

  // What the porting list names: border width keywords and borders
  // without a style, horizontal margins of inline elements, buttons'
  // box sizing; and what it advises instead (a width in px with a style,
  // inline-block, border-box sizing with a height).
  { name: 'porting differences', text: true, html:
    ['thin solid', 'medium solid', 'thick solid', 'solid', '3px solid', '2px', '2px dashed'].map((b, i) =>
      '<div id="bw' + i + '" style="position:absolute;left:' + 30 * i + 'px;top:0;width:10px;height:10px;border:' + b +
      ' rgb(255, 0, 0)"></div>').join('') +
    '<div id="il" style="position:absolute;left:0;top:100px;width:400px"><span id="il1">Score: 10</span>' +
    '<span id="il2" style="margin-left:40px">Best: 10</span></div>' +
    '<div id="ib" style="position:absolute;left:0;top:150px;width:400px"><span id="ib1">Score: 10</span>' +
    '<span id="ib2" style="margin-left:40px;display:inline-block">Best: 10</span></div>' +
    '<button id="bt1" style="position:absolute;left:0;top:200px;width:100px;padding:10px;border:0;' +
    'font:13.33px/20px \'DejaVu Sans\'">Play</button>' +
    '<button id="bt2" style="position:absolute;left:0;top:300px;width:100px;height:40px;padding:10px;border:0;' +
    'box-sizing:border-box;font:13.33px/20px \'DejaVu Sans\'">Play</button>',
    differs: {
      bw1: { box: [30, 0, 12, 12], why: 'the border width keywords are 1 px: medium is 3 px in a browser' },
      bw2: { box: [60, 0, 12, 12], why: 'the border width keywords are 1 px: thick is 5 px in a browser' },
      bw3: { box: [90, 0, 12, 12], why: 'a style alone is a border of 1 px: medium (3 px) in a browser' },
      bw5: { box: [150, 0, 14, 14], why: 'a border without a style is drawn and takes its room: in a browser it is none' },
      il2: { box: [75.65, 100.72, 66.27, 18.56], why: 'the horizontal margins of an inline element are not laid out' },
      bt1: { box: [0, 200, 120, 40], why: 'a button is sized by its content box: in a browser by its border box' },
    } },

  // Boxes that stop being absolute or centred grid items take their
  // container's width again.
  { name: 'restyled boxes', html:
    '<div id="was-abs" style="position:absolute;left:0;top:0"><div style="width:100px;height:10px"></div></div>' +
    '<div id="rows" style="display:grid;justify-items:center;width:400px">' +
    '<div id="was-centred"><div style="width:100px;height:10px"></div></div></div>' +
    '<div id="one" style="display:grid;justify-items:center;align-items:center;width:400px;height:40px">' +
    '<div id="was-alone"><div style="width:100px;height:10px"></div></div></div>',
    restyle: {
      'was-abs': 'height:20px',
      rows: 'width:400px',
      one: 'display:grid;align-items:center;width:400px;height:40px',
    } },

  // Style sheets taken out and written between layouts: the rules left
  // style the page in their order.
  { name: 'sheets taken out and written', html:
    '<div id="sb1" class="sb1"></div><div id="sb2" class="sb2"></div><div id="sb3" class="sb3"></div>',
    sheets: [
      '.sb1 { width: 300px; height: 20px; padding: 5px } .sb2 { height: 10px }',
      '.sb1 { width: 200px } .sb2 { height: 40px; margin-left: 30px }',
      '.sb1 { padding: 15px } .sb3 { display: none }',
    ],
    sheetChange: (styles) => {
      styles[1].remove();
      styles[2].textContent = '.sb3 { height: 25px; width: 50% }';
    } },
];
