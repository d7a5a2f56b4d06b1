// The UI layer after page changes, painted both ways in one run: the whole
// page every time (__pageFull set) and only what changed. Each page of the
// table is built twice, once for each way, and goes through the same
// changes; after its first paint and after every change the boxes and line
// items of every element, the element under each point of a 10-pixel grid
// (what a click finds) and every pixel of the UI canvas must be the same
// both ways. Each change also names the way the changed-parts path must
// have painted it: 'rects' (rectangles of the canvas painted again),
// 'none' (nothing changed on the canvas), 'paint' (the page painted whole
// after a layout of its changes) or 'layout' (laid out and painted whole).
// Reports `mismatches` (empty when all agree), `steps`, and how often
// content kept from an earlier pass was moved by the difference of its
// moves or laid out again.
(function () {
  const q = (root, selector) => root.querySelector(selector);
  const all = (root, selector) => root.querySelectorAll(selector);
  const draw = (canvas, colour, x) => {
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = colour;
    ctx.fillRect(x, 4, 20, 12);
  };

  const PAGES = [
    {
      name: 'hud texts in a flex row',
      css: '.hud1 { position: absolute; left: 0; top: 0; right: 0; display: flex; justify-content: space-between; align-items: center;' +
        ' padding: 8px 16px; background: linear-gradient(to bottom, rgba(0,0,0,.7), rgba(0,0,0,0)); color: #fff; font: 16px/20px sans-serif }' +
        '.hud1 .bar { width: 160px; height: 14px; border-radius: 7px; background: #333; overflow: hidden }' +
        '.hud1 .fill { height: 14px; background: #c33 }' +
        '.big1 .label { font-size: 20px; color: #ff0 }' +
        '.panel1 { position: absolute; left: 30px; top: 70px; width: 301px; padding: 7px; background: #234; color: #ddd; font: 13px/1.2 sans-serif }',
      html: '<div class="hud1"><div class="bar"><div class="fill" style="width:70%"></div></div>' +
        '<div id="score">Score 0</div><div id="timer" class="label">12:00</div><span class="label">Wave 1</span></div>' +
        '<div class="panel1"><div id="status">Ready</div><div id="long">One short line</div><b id="bold">HP 100</b></div>',
      steps: [
        ['same width text', 'rects', (r) => { q(r, '#score').textContent = 'Score 1'; }],
        ['wider text moves its neighbours', 'rects', (r) => { q(r, '#score').textContent = 'Score 123456'; }],
        ['the same text again', 'none', (r) => { q(r, '#score').textContent = 'Score 123456'; }],
        ['colour of one element', 'rects', (r) => { q(r, '#status').style.color = '#f44'; }],
        ['colour inherited by descendants', 'rects', (r) => { q(r, '.panel1').style.color = 'rgb(120, 200, 120)'; }],
        ['font inherited by descendants', 'rects', (r) => { q(r, '.panel1').style.fontSize = '15px'; }],
        ['class on the parent restyles descendants', 'rects', (r) => { q(r, '.hud1').classList.add('big1'); }],
        ['more lines in a box of no set height', 'rects', (r) => {
          q(r, '#long').textContent = 'A much longer line of text that has to wrap onto a second and maybe a third line here';
        }],
        ['fewer lines again', 'rects', (r) => { q(r, '#long').textContent = 'Short'; }],
        ['a text node changed in place', 'rects', (r) => { q(r, '#bold').firstChild ? q(r, '#bold').firstChild.data = 'HP 99' : q(r, '#bold').textContent = 'HP 99'; }],
        ['class removed', 'rects', (r) => { q(r, '.hud1').classList.remove('big1'); }],
        ['width of a fill', 'rects', (r) => { q(r, '.fill').style.width = '33.3%'; }],
        ['a write of __domDirty', 'layout', () => { __domDirty = true; }, { samePicture: true }],
        ['text after a whole paint', 'rects', (r) => { q(r, '#timer').textContent = '11:59'; }],
      ],
    },
    {
      name: 'inventory grid of fractions',
      css: '.side2 { position: absolute; right: 12px; top: 40px; width: 301px; padding: 10px; background: rgba(20,20,30,.85);' +
        ' border: 1px solid #556; border-radius: 8px; color: #ddd; font: 13px/16px sans-serif }' +
        '.grid2 { display: grid; grid-template-columns: repeat(7, 1fr); gap: 3px }' +
        '.slot2 { height: 40px; border: 1px solid #444; border-radius: 4px; background: #222; position: relative }' +
        '.icon2 { width: 28px; height: 28px; margin: 6px; border-radius: 4px; background: linear-gradient(135deg, #fa0, #a50) }' +
        '.count2 { position: absolute; right: 2px; bottom: 0; font-size: 10px; color: #fff; text-shadow: 1px 1px 1px #000 }' +
        '.compact2 .slot2 { height: 30px } .compact2 .icon2 { width: 20px; height: 20px; margin: 4px }' +
        '.picked2 { border-color: #fc0 }',
      html: (() => {
        let html = '<div class="side2"><div id="title">Inventory</div><div class="grid2">';
        for (let i = 0; i < 24; i++) html += '<div class="slot2"><div class="icon2"></div><span class="count2">' + (i + 1) + '</span></div>';
        return html + '</div></div>';
      })(),
      steps: [
        ['count text in one slot', 'rects', (r) => { all(r, '.count2')[5].textContent = '99'; }],
        ['class on one slot', 'rects', (r) => { all(r, '.slot2')[9].classList.add('picked2'); }],
        ['class on the root moves every slot', 'rects', (r) => { r.classList.add('compact2'); }],
        ['a slot inserted', 'rects', (r) => {
          const slot = document.createElement('div');
          slot.className = 'slot2';
          slot.innerHTML = '<div class="icon2"></div><span class="count2">new</span>';
          q(r, '.grid2').insertBefore(slot, all(r, '.slot2')[3]);
        }],
        ['a slot removed', 'rects', (r) => { all(r, '.slot2')[0].remove(); }],
        ['a slot hidden', 'rects', (r) => { all(r, '.slot2')[2].hidden = true; }],
        ['a slot shown again', 'rects', (r) => { all(r, '.slot2')[2].hidden = false; }],
        ['display none on an icon', 'rects', (r) => { all(r, '.icon2')[7].style.display = 'none'; }],
        ['class off the root', 'rects', (r) => { r.classList.remove('compact2'); }],
        ['a slot moved to the end', 'rects', (r) => { q(r, '.grid2').appendChild(all(r, '.slot2')[1]); }],
      ],
    },
    {
      name: 'quest column',
      css: '.quests3 { position: absolute; left: 12px; top: 10px; width: 263px; display: flex; flex-direction: column; gap: 6px }' +
        '.quest3 { padding: 6px 8px; background: rgba(0,0,0,.6); border-radius: 6px; color: #eee; font: 12px/15px sans-serif }' +
        '.quest3 h3 { margin: 0; font-size: 13px; color: #fc6; white-space: nowrap; overflow: hidden; text-overflow: ellipsis }' +
        '.open3 { padding: 10px 8px } .progress3 { height: 4px; margin-top: 4px; background: #333 } .progress3 div { height: 4px; background: #6c6 }' +
        '.badge3 { position: absolute; left: 200px; top: 30px; width: 90px; height: 40px; background: #a33; z-index: 1 }',
      html: (() => {
        let html = '<div class="quests3">';
        for (let i = 0; i < 8; i++) {
          html += '<div class="quest3"><h3>Quest ' + i + ': the long road to the northern tower of the king</h3>' +
            '<p style="margin:2px 0">Collect ' + (i + 3) + ' crystals and bring them back.</p>' +
            '<div class="progress3"><div style="width:' + (i * 13) % 100 + '%"></div></div></div>';
        }
        return html + '</div><div class="badge3" id="badge"></div>';
      })(),
      steps: [
        ['class on one quest moves those below', 'rects', (r) => { all(r, '.quest3')[2].classList.add('open3'); }],
        ['a description grows a line', 'rects', (r) => {
          all(r, '.quest3 p')[1].textContent = 'Collect the seven crystals of the valley and bring every one of them back to the keeper';
        }],
        ['progress width', 'rects', (r) => { all(r, '.progress3 div')[4].style.width = '66.6%'; }],
        ['a quest inserted at the top', 'rects', (r) => {
          q(r, '.quests3').insertAdjacentHTML('afterbegin', '<div class="quest3"><h3>New quest</h3><p>Talk to the smith.</p></div>');
        }],
        ['the last quest removed', 'rects', (r) => { const list = all(r, '.quest3'); list[list.length - 1].remove(); }],
        ['visibility hidden', 'rects', (r) => { all(r, '.quest3')[3].style.visibility = 'hidden'; }],
        ['opacity', 'rects', (r) => { all(r, '.quest3')[3].style.visibility = ''; all(r, '.quest3')[5].style.opacity = '0.5'; }],
        ['z-index among siblings only', 'rects', (r) => { all(r, '.quest3')[1].style.zIndex = '2'; all(r, '.quest3')[1].style.position = 'relative'; },
          { samePicture: true }],
        ['the list over the badge', 'rects', (r) => { q(r, '.quests3').style.zIndex = '2'; }],
        ['the badge moves', 'rects', (r) => { q(r, '#badge').style.top = '120px'; }],
        ['a class taken off and put back', 'none', (r) => { q(r, '.open3').classList.remove('open3'); all(r, '.quest3')[3].classList.add('open3'); }],
        ['a class on another quest', 'rects', (r) => { all(r, '.quest3')[6].classList.add('open3'); }],
      ],
    },
    {
      name: 'shrink to fit and translations',
      css: '.menu4 { position: absolute; left: 50%; top: 40px; transform: translate(-50%, 0); padding: 10px 14px; background: #335;' +
        ' color: #fff; font: 14px/18px sans-serif; border: 2px solid #88a; border-radius: 6px }' +
        '.menu4 button { margin: 4px; padding: 4px 8px } .tip4 { position: absolute; right: 10px; bottom: 10px; background: #222; color: #eee;' +
        ' padding: 3px 6px; font: 11px/14px sans-serif } .row4 { display: flex; gap: 8px } .row4 span { display: inline-block; padding: 2px }' +
        '.center4 { width: 300px; margin: 200px auto 0; background: #131; color: #cfc; text-align: center; font: 13px/16px sans-serif }' +
        '.inner4 { transform: translate(10px, 5px); background: #242 }',
      html: '<div class="menu4"><div id="menuTitle">Paused</div><button id="resume">Resume</button><button>Quit</button>' +
        '<div class="row4"><span id="a4">Alpha</span><span>Beta</span></div></div>' +
        '<div class="tip4" id="tip">Press Esc</div><div class="center4"><div class="inner4" id="inner">centred</div></div>',
      steps: [
        ['a wider title widens the centred panel', 'rects', (r) => { q(r, '#menuTitle').textContent = 'Game paused - press a key'; }],
        ['button text', 'rects', (r) => { q(r, '#resume').textContent = 'Go on'; }],
        ['tip text changes its shrink-to-fit width', 'rects', (r) => { q(r, '#tip').textContent = 'Press Esc to go back'; }],
        ['an inline-block in a flex row', 'rects', (r) => { q(r, '#a4').textContent = 'Alpha and Omega'; }],
        ['text in a translated box', 'rects', (r) => { q(r, '#inner').textContent = 'centred text, now longer'; }],
        ['translation changed', 'rects', (r) => { q(r, '#inner').style.transform = 'translate(-20px, 3px)'; }],
        ['the panel narrower again', 'rects', (r) => { q(r, '#menuTitle').textContent = 'P'; }],
      ],
    },
    {
      name: 'chat flow with inline spans',
      css: '.chat5 { position: absolute; left: 12px; top: 20px; width: 360px; color: #ccc; font: 12px/15px sans-serif; background: #111 }' +
        '.chat5 b { color: #8cf } .chat5 .who { cursor: pointer; color: #fc8 }',
      html: (() => {
        let html = '<div class="chat5">';
        for (let i = 0; i < 12; i++) html += '<div><b>player' + i + ':</b> <span class="who">msg ' + i + '</span> in the chat</div>';
        return html + '</div>';
      })(),
      steps: [
        ['the first line wraps and moves all below', 'rects', (r) => {
          all(r, '.who')[0].textContent = 'a message long enough to wrap onto the next line of the chat window here';
        }],
        ['a message appended', 'rects', (r) => {
          const line = document.createElement('div');
          line.innerHTML = '<b>host:</b> welcome <span class="who">all</span>';
          q(r, '.chat5').appendChild(line);
        }],
        ['the first message removed', 'rects', (r) => { q(r, '.chat5').firstElementChild.remove(); }],
        ['innerHTML of a line', 'rects', (r) => { all(r, '.chat5 > div')[4].innerHTML = '<i>gone</i> &amp; back'; }],
        ['pointer-events none on a span', 'rects', (r) => { all(r, '.who')[2].style.pointerEvents = 'none'; }, { samePicture: true }],
        ['text of the container itself', 'rects', (r) => { all(r, '.chat5 > div')[6].textContent = 'plain'; }],
      ],
    },
    {
      name: 'canvas inside a panel',
      css: '.map6 { position: absolute; left: 420px; top: 300px; padding: 6px; background: #111; border-radius: 6px }' +
        '.label6 { position: absolute; left: 420px; top: 280px; color: #fff; font: 12px/14px sans-serif }',
      html: '<div class="map6" id="panel"><canvas id="map" style="width:120px;height:90px;display:block;border-radius:4px"></canvas>' +
        '<canvas id="strip" width="60" height="10" style="width:60px;display:block"></canvas></div>' +
        '<div class="label6" id="label">Map</div>',
      setup: (r) => {
        const map = q(r, '#map');
        map.width = 120;
        map.height = 90;
        draw(map, '#264', 0);
      },
      steps: [
        ['the canvas draws and the label changes', 'rects', (r) => { draw(q(r, '#map'), '#a33', 30); q(r, '#label').textContent = 'Map (north)'; }],
        ['the panel moves', 'rects', (r) => { q(r, '#panel').style.top = '330px'; }],
        ['the canvas is resized', 'rects', (r) => { const map = q(r, '#map'); map.width = 60; draw(map, '#33a', 10); q(r, '#label').textContent = 'Map'; }],
        ['the canvas draws, nothing else changes', 'rects', (r) => { draw(q(r, '#map'), '#3a3', 50); }],
        ['a height attribute makes a canvas taller', 'rects', (r) => { const strip = q(r, '#strip'); strip.setAttribute('height', '30'); draw(strip, '#aa3', 2); }],
        // A size write clears the canvas, at the same size too.
        ['a width write of the width it has clears the canvas', 'rects', (r) => { const map = q(r, '#map'); map.width = map.width; }],
        ['the canvas draws again', 'rects', (r) => { draw(q(r, '#map'), '#a3a', 20); }],
        ['a height write of the height it has clears it', 'rects', (r) => { const map = q(r, '#map'); map.height = map.height; }],
        ['it draws once more', 'rects', (r) => { draw(q(r, '#map'), '#3aa', 40); }],
        ['a width write of another width clears it', 'rects', (r) => { q(r, '#map').width = 100; }],
      ],
    },
    {
      name: 'svg icons and buttons',
      css: '.bar7 { position: absolute; left: 0; right: 0; bottom: 8px; display: flex; justify-content: center; gap: 6px }' +
        '.bar7 button { width: 56px; height: 56px; border: 2px solid #889; border-radius: 8px; background: #223; color: #fff;' +
        ' display: flex; flex-direction: column; align-items: center; justify-content: center; font-size: 10px }' +
        '.bar7 svg { width: 24px; height: 24px; color: #fd8 } .plain7 { position: absolute; left: 10px; top: 10px; height: 40px; width: 120px }' +
        '.hot7 { color: #f55 }',
      html: (() => {
        let html = '<div class="bar7">';
        for (let i = 0; i < 5; i++) {
          html += '<button><svg viewBox="0 0 24 24"><path d="M4 4h16v16H4z" fill="none" stroke="currentColor" stroke-width="2"/></svg>' +
            '<span>Skill ' + i + '</span></button>';
        }
        return html + '</div><button class="plain7" id="plain">Start</button>';
      })(),
      steps: [
        ['a path changed', 'rects', (r) => { all(r, 'path')[1].setAttribute('d', 'M2 12 L12 2 L22 12 L12 22 Z'); }],
        ['a path reaching out of its icon', 'rects', (r) => { all(r, 'path')[2].setAttribute('d', 'M-20 -20 L44 44'); }],
        ['currentColor through a class on the button', 'rects', (r) => { all(r, '.bar7 button')[3].classList.add('hot7'); }],
        ['a button of set height with new text', 'rects', (r) => { q(r, '#plain').textContent = 'Start again now'; }],
        ['a button inserted in the bar', 'rects', (r) => {
          q(r, '.bar7').insertAdjacentHTML('beforeend', '<button><span>New</span></button>');
        }],
      ],
    },
    {
      name: 'shadows, scale and rotation beside changes',
      css: '.card8 { position: absolute; left: 100px; top: 100px; width: 150px; height: 60px; background: #446; box-shadow: 0px 4px 12px rgba(0,0,0,.8) }' +
        '.spin8 { position: absolute; left: 280px; top: 100px; width: 80px; height: 40px; background: #664; transform: rotate(10deg); color: #fff;' +
        ' font: 12px/14px sans-serif } .grow8 { position: absolute; left: 100px; top: 200px; width: 90px; height: 30px; background: #464;' +
        ' transform: scale(1.3); color: #fff; font: 12px/14px sans-serif } .note8 { position: absolute; left: 120px; top: 170px; color: #ff8;' +
        ' font: 12px/14px sans-serif }',
      html: '<div class="card8"></div><div class="spin8" id="spin">turned</div><div class="grow8" id="grow">grown</div>' +
        '<div class="note8" id="note">note</div>',
      steps: [
        ['text between a shadow and a scaled box', 'rects', (r) => { q(r, '#note').textContent = 'a longer note'; }],
        ['text in a rotated box', 'rects', (r) => { q(r, '#spin').textContent = 'turned!'; }],
        ['text in a scaled box', 'rects', (r) => { q(r, '#grow').textContent = 'grown!'; }],
        ['the rotation changes', 'rects', (r) => { q(r, '#spin').style.transform = 'rotate(-5deg)'; }],
      ],
    },
    {
      name: 'fixed inside positioned, and page-level changes',
      css: '.frame9 { position: absolute; left: 40px; top: 40px; width: 200px; height: 100px; background: #333 }' +
        '.pin9 { position: fixed; right: 5px; top: 5px; width: 30px; height: 30px; background: #c60 }' +
        '.text9 { position: absolute; left: 300px; top: 40px; color: #fff; font: 16px/20px sans-serif }',
      html: '<div class="frame9" id="frame"><div class="pin9"></div><div id="inside">in the frame</div></div><div class="text9" id="t9">text</div>',
      steps: [
        ['text beside a panel with a fixed box', 'rects', (r) => { q(r, '#t9').textContent = 'other text'; }],
        ['the panel moves, its fixed box stays', 'rects', (r) => { q(r, '#frame').style.left = '60px'; }],
        ['a top-level element added', 'rects', () => {
          const extra = document.createElement('div');
          extra.id = 'extra9';
          extra.setAttribute('style', 'position:absolute;left:500px;top:300px;width:50px;height:50px;background:#09c');
          document.body.appendChild(extra);
        }],
        ['the top-level element removed', 'rects', () => { document.getElementById('extra9').remove(); }],
        ['an id that a rule names', 'rects', (r) => { q(r, '#inside').setAttribute('id', 'named9'); }],
        ['the fixed box taken out of its panel', 'rects', (r) => { q(r, '.pin9').remove(); }],
        // The body is laid out as a block whatever it declares, also for
        // the display of its children.
        ['the body declares a flex container', 'none', () => { document.body.style.display = 'flex'; }],
        ['a top-level span under it', 'rects', () => {
          const span = document.createElement('span');
          span.id = 'span9';
          span.setAttribute('style', 'background:#a33;color:#fff;font:14px/18px sans-serif');
          span.textContent = 'a span at the top';
          document.body.appendChild(span);
        }],
        ['the span restyled', 'rects', () => { document.getElementById('span9').style.color = '#ff0'; }],
        ['the span removed and the body a block again', 'rects', () => {
          document.getElementById('span9').remove();
          document.body.style.display = '';
        }],
        ['a resize', 'layout', () => { __resize(700, 500, 1); }],
        ['text after the resize', 'rects', (r) => { q(r, '#t9').textContent = 'text again'; }],
        ['back to the first size', 'layout', () => { __resize(800, 600, 1); }],
      ],
    },
    {
      name: 'pixel ratio 1.5',
      ratio: 1.5,
      css: '.box10 { position: absolute; left: 13px; top: 17px; width: 211px; padding: 5px; background: #345; color: #fff;' +
        ' font: 13px/1.3 sans-serif; border: 1px solid #9ab; border-radius: 5px } .box10 div { width: 33.3%; background: #567; height: 9px; margin-top: 3px }',
      html: '<div class="box10"><span id="t10">Level 1</span><div></div><div id="w10"></div></div>',
      steps: [
        ['text at a fractional ratio', 'rects', (r) => { q(r, '#t10').textContent = 'Level 12'; }],
        ['a width of a third', 'rects', (r) => { q(r, '#w10').style.width = '66.7%'; }],
      ],
    },
    {
      name: 'nested stretched flex and wrapping rows',
      css: '.row11 { position: absolute; left: 10px; top: 10px; width: 500px; display: flex; padding: 4px; background: #222; gap: 5px }' +
        '.col11 { display: flex; flex-direction: column; flex: 1; background: #333; padding: 3px; gap: 2px }' +
        '.col11 > div { background: #454; color: #fff; font: 12px/15px sans-serif; padding: 2px }' +
        '.wrap11 { position: absolute; left: 10px; top: 200px; width: 230px; display: flex; flex-wrap: wrap; gap: 4px 6px; background: #123 }' +
        '.wrap11 span { display: inline-block; padding: 3px 5px; background: #357; color: #fff; font: 12px/14px sans-serif }' +
        '.auto11 { position: absolute; left: 300px; top: 200px; display: grid; grid-template-columns: auto auto 1fr; width: 300px; gap: 3px;' +
        ' background: #311 } .auto11 div { background: #533; color: #fff; font: 11px/13px sans-serif; padding: 2px }',
      html: '<div class="row11"><div class="col11"><div id="c1">one</div><div>two</div></div>' +
        '<div class="col11"><div>three</div><div id="c4">four<br>lines</div><div>five</div></div><div class="col11"><div>six</div></div></div>' +
        '<div class="wrap11"><span>alpha</span><span id="w2">beta</span><span>gamma</span><span>delta</span><span>epsilon</span></div>' +
        '<div class="auto11"><div id="g1">a</div><div>bb</div><div>rest</div><div>ccc</div><div>d</div><div>e</div></div>',
      steps: [
        ['a taller item stretches its row', 'rects', (r) => { q(r, '#c1').innerHTML = 'one<br>and<br>more'; }],
        ['it shrinks again', 'rects', (r) => { q(r, '#c1').textContent = 'one'; }],
        ['a wider item wraps the row', 'rects', (r) => { q(r, '#w2').textContent = 'beta and then some'; }],
        ['an automatic column widens', 'rects', (r) => { q(r, '#g1').textContent = 'a wider cell'; }],
        ['text in a column of a stretched row', 'rects', (r) => { q(r, '#c4').textContent = 'four'; }],
      ],
    },
    {
      name: 'pictures: an image that loads, a canvas as a background',
      css: '.pic12 { position: absolute; left: 20px; top: 20px; padding: 4px; background: #222 } .pic12 img { display: block }' +
        '.bg12 { position: absolute; left: 200px; top: 20px; width: 80px; height: 60px; background-size: cover }' +
        '.txt12 { position: absolute; left: 20px; top: 150px; color: #fff; font: 12px/14px sans-serif }',
      html: '<div class="pic12" id="pic"></div><div class="bg12" id="bg"></div><div class="txt12" id="txt">text</div>',
      setup: (r) => {
        const image = new Image();
        image.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAYAAAAECAYAAACtBE5DAAAAEklEQVR4nGM4oaHxHxtmoJ4EAMT/MilRJ3SoAAAAAElFTkSuQmCC';
        image.style.width = '24px';
        q(r, '#pic').appendChild(image);
        const source = document.createElement('canvas');
        source.width = 20;
        source.height = 20;
        draw(source, '#c80', 0);
        r._source = source;
        q(r, '#bg').style.backgroundImage = 'url(qzcanvas:' + source._id + ')';
      },
      steps: [
        ['the image loads, with a text change elsewhere', 'rects', (r) => { __tick(++ticks); q(r, '#txt').textContent = 'loaded'; }],
        ['the background canvas draws, with a text change elsewhere', 'rects', (r) => { draw(r._source, '#08c', 5); q(r, '#txt').textContent = 'drawn'; }],
      ],
    },
    {
      // A chain of 700 nested squares built by script, each 1 pixel right
      // of its parent, beside a panel: the chain's element k lies k + 3 levels
      // below the body, so those below the depth bound (512) are neither
      // laid out nor painted nor hit, on either path.
      name: 'a tree deeper than the depth bound',
      css: '.side14 { position: absolute; left: 600px; top: 20px; padding: 6px; background: #222; color: #eee; font: 13px/16px sans-serif }',
      html: '<div id="deep"></div><div class="side14" id="side">beside</div>',
      setup: (r) => {
        r._chain = [];
        let up = q(r, '#deep');
        for (let k = 0; k < 700; k++) {
          const square = document.createElement('div');
          square.setAttribute('style', 'position:absolute;left:1px;top:0;width:20px;height:16px;background:' + (k % 2 ? '#468' : '#8a4'));
          up = up.appendChild(square);
          r._chain.push(square);
        }
      },
      steps: [
        ['text beside the deep tree', 'rects', (r) => { q(r, '#side').textContent = 'beside it'; }],
        ['a colour on the chain above the bound', 'rects', (r) => { r._chain[100].style.background = '#f80'; }],
        ['a colour on the chain below the bound', 'none', (r) => { r._chain[650].style.background = '#f00'; }],
        ['part of the chain moved up, above the bound', 'rects', (r) => { q(r, '#deep').appendChild(r._chain[300]); }],
        ['it moves back down, below the bound again', 'rects', (r) => { r._chain[299].appendChild(r._chain[300]); }],
        ['the tree put 20 levels deeper', 'rects', (r) => {
          const deep = q(r, '#deep');
          let wrapper = deep;
          for (let k = 0; k < 20; k++) wrapper = wrapper.appendChild(document.createElement('div'));
          wrapper.appendChild(r._chain[0]);
        }],
        ['text in an element below the bound', 'none', (r) => { r._chain[690].textContent = 'deep'; }],
        ['text beside it again', 'rects', (r) => { q(r, '#side').textContent = 'beside'; }],
      ],
    },
    {
      // Rules of __cssAdd stay for the run: each way of painting names
      // classes of its own.
      name: 'rules added while the page runs',
      css: '.base13 { position: absolute; left: 30px; top: 30px; padding: 6px; background: #234; color: #eee; font: 13px/16px sans-serif }',
      html: (way) => '<div class="base13"><span class="late13-' + way + '">late rule</span><div class="hot13-' + way + '">styled later</div></div>',
      steps: [
        ['a style sheet added', 'rects', (r, way) => {
          __cssAdd('.late13-' + way + ' { color: #f80; font-size: 18px } .hot13-' + way + ' { padding: 10px }');
        }],
        ['a STYLE element appended', 'rects', (r, way) => {
          bodySheets[way] = document.createElement('style');
          bodySheets[way].textContent = '.hot13-' + way + ' { background: #642 }';
          document.body.appendChild(bodySheets[way]);
        }],
        ['a STYLE element in the head', 'rects', (r, way) => {
          headSheets[way] = document.createElement('style');
          headSheets[way].textContent = '.late13-' + way + ' { color: #8cf; padding: 0 9px }';
          document.head.appendChild(headSheets[way]);
        }],
        ['its text written', 'rects', (r, way) => { headSheets[way].textContent = '.hot13-' + way + ' { padding: 3px }'; }],
        ['it goes, and the rules before it style the page again', 'rects', (r, way) => { headSheets[way].remove(); }],
        ['the STYLE element in the body goes', 'rects', (r, way) => { bodySheets[way].remove(); }],
        ['hidden by its attribute', 'rects', (r) => { q(r, '.base13 div').setAttribute('hidden', ''); }],
        ['shown again', 'rects', (r) => { q(r, '.base13 div').removeAttribute('hidden'); }],
        ['a paint of the page by another context', 'layout', (r) => {
          __layoutPaint(document.createElement('canvas').getContext('2d'), document.body, innerWidth, innerHeight);
          q(r, 'span').textContent = 'after';
        }],
        ['safe-area insets change, with a text', 'layout', (r) => {
          globalThis.__safeInset = { top: 4, right: 0, bottom: 0, left: 0 };
          q(r, 'span').textContent = 'inset';
        }],
      ],
      teardown: () => { delete globalThis.__safeInset; },
    },
    {
      // A STYLE element inside a subtree leaves with it, however the
      // subtree leaves, and comes back with it in its place among the
      // sheets. Each way of painting names classes of its own.
      name: 'style sheets inside subtrees that leave',
      css: '.card19 { position: absolute; left: 40px; top: 40px; width: 240px; padding: 6px; background: #333; color: #eee;' +
        ' font: 13px/16px sans-serif }',
      html: (way) => '<div class="card19"><span class="tint19-' + way + '">tinted</span><div class="pad19-' + way + '">padded</div>' +
        '</div><div id="holder"><div id="wrap"></div></div>',
      setup: (r) => {
        const way = r.querySelector('.card19 span').className.slice('tint19-'.length);
        const panel = document.createElement('div');
        const style = document.createElement('style');
        style.textContent = '.tint19-' + way + ' { color: #f80; font-size: 20px } .pad19-' + way + ' { padding: 12px 20px }';
        panel.appendChild(style);
        panel.appendChild(document.createTextNode('panel'));
        r._panel = panel;
        r._way = way;
      },
      steps: [
        ['a panel with a STYLE element comes in', 'rects', (r) => { q(r, '#wrap').appendChild(r._panel); }],
        ['its grandparent taken out', 'rects', (r) => {
          r._holder = q(r, '#holder');
          r._holder.remove();
        }],
        ['the grandparent put back', 'rects', (r) => { r.appendChild(r._holder); }],
        ['an ancestor emptied with replaceChildren', 'rects', (r) => { r._holder.replaceChildren(); }],
        ['the panel back, after a head sheet that it overrides', 'rects', (r) => {
          r._headSheet = document.createElement('style');
          r._headSheet.textContent = '.tint19-' + r._way + ' { color: #0cf }';
          document.head.appendChild(r._headSheet);
          r._holder.appendChild(r._panel);
        }],
        ['an ancestor given text', 'rects', (r) => { r._holder.textContent = 'text'; }],
        ['the panel back', 'rects', (r) => { r._holder.appendChild(r._panel); }],
        ['an ancestor given markup', 'rects', (r) => { r._holder.innerHTML = '<b>markup</b>'; }],
      ],
      teardown: (r) => { r._headSheet.remove(); },
    },
    {
      // Positioned boxes that an inline element holds are placed by its
      // block and moved with it, also when the block's content is kept.
      name: 'positioned boxes inside inline elements',
      css: '.moved15 { position: absolute; left: 100px; top: 300px; width: 300px; height: 60px; transform: translate(40px, 10px);' +
        ' background: #243; color: #fff; font: 13px/16px sans-serif } .pin15 { position: fixed; right: 8px; bottom: 8px; width: 30px;' +
        ' height: 20px; background: #0c6 }',
      html: '<div id="panel" style="position:absolute;left:100px;top:100px;width:300px;height:80px;background:#234;color:#fff">a ' +
        '<span><i id="badge" style="position:absolute;left:150px;top:20px;width:30px;height:20px;background:#f00"></i></span> b</div>' +
        '<div id="other" style="position:absolute;left:500px;top:100px;color:#fff">x</div>' +
        '<div class="moved15" id="moved">c <span><i class="pin15"></i></span> d</div>',
      steps: [
        ['text elsewhere on the page', 'rects', (r) => { q(r, '#other').textContent = 'xx'; }],
        ['text of the block that holds them', 'rects', (r) => { q(r, '#panel').firstChild.data = 'a longer '; }],
        ['the translation changes', 'rects', (r) => { q(r, '#moved').style.transform = 'translate(-30px, 20px)'; }],
        ['text elsewhere again', 'rects', (r) => { q(r, '#other').textContent = 'x'; }],
      ],
    },
    {
      // An empty inline element changes no line of its block: what it
      // painted as a box must still leave the canvas and the hit boxes.
      name: 'boxes that become inline',
      css: '.badge16 { position: fixed; right: 8px; top: 8px; width: 40px; height: 30px; background: #c60 }' +
        '.abs16 { position: absolute; left: 300px; top: 200px; width: 40px; height: 30px; background: #06c }' +
        '.hud16 { position: absolute; left: 20px; top: 300px; width: 200px; height: 60px; background: #222; color: #fff; font: 13px/16px sans-serif }',
      html: '<div id="hud"><span id="b" class="badge16"></span><span id="a" class="abs16"></span></div>' +
        '<div class="hud16">text<span id="blk" style="display:block;width:50px;height:20px;background:#0a0"></span></div>' +
        '<div><span id="pos" style="position:absolute;left:400px;top:100px;width:30px;height:30px;background:#a0a"></span></div>',
      steps: [
        ['a fixed box loses the class that placed it', 'rects', (r) => { q(r, '#b').classList.remove('badge16'); }],
        ['an absolute box loses the class that placed it', 'rects', (r) => { q(r, '#a').classList.remove('abs16'); }],
        ['a block becomes inline', 'rects', (r) => { q(r, '#blk').style.display = ''; }],
        ['a positioned inline element gets another style', 'rects', (r) => { q(r, '#pos').setAttribute('style', 'color:#fff'); }],
        ['it is positioned again', 'rects', (r) => { q(r, '#pos').style.cssText = 'position:absolute;left:420px;top:90px;width:30px;height:30px;background:#a0a'; }],
      ],
    },
    {
      // Hiding an inline element hides the positioned boxes inside it.
      name: 'inline elements hidden with positioned boxes inside',
      css: '.gone17 { display: none } .panel17 { position: absolute; left: 100px; width: 300px; height: 60px; background: #234;' +
        ' color: #fff; font: 13px/16px sans-serif } .panel17 i { position: absolute; left: 150px; top: 20px; width: 30px; height: 20px;' +
        ' background: #f00 } .panel17 b { position: fixed; right: 10px; width: 20px; height: 20px; background: #fc0 }',
      html: [100, 200, 300].map((top, k) => '<div class="panel17" style="top:' + top + 'px">a <span id="s' + k + '"><i></i>' +
        '<b style="top:' + top + 'px"></b></span> b</div>').join(''),
      steps: [
        ['display none on the inline element', 'rects', (r) => { q(r, '#s0').style.display = 'none'; }],
        ['it is shown again', 'rects', (r) => { q(r, '#s0').style.display = ''; }],
        ['the hidden flag', 'rects', (r) => { q(r, '#s1').hidden = true; }],
        ['a class whose rule says display none', 'rects', (r) => { q(r, '#s2').classList.add('gone17'); }],
        ['the class taken off again', 'rects', (r) => { q(r, '#s2').classList.remove('gone17'); }],
        ['an inline element moved to another panel', 'rects', (r) => { all(r, '.panel17')[1].appendChild(q(r, '#s2')); }],
        ['an inline element removed', 'rects', (r) => { q(r, '#s0').remove(); }],
      ],
    },
    {
      // Two rectangles painted again at once, each under a clip of its own
      // (under one clip of both, the edge of a box that reaches into both
      // comes out a few levels apart at half a pixel).
      name: 'two rectangles over one box at a fractional pixel ratio',
      ratio: 1.5,
      css: '.text18 { position: absolute; color: #ff8; font: 11px/15px sans-serif }' +
        '.under18 { position: absolute; width: 160px; height: 164px; background: #111 }',
      html: '<div class="text18" id="a18" style="left:79px;top:87px">long</div><div class="under18" style="left:83px;top:99px"></div>' +
        '<div class="text18" id="b18" style="left:100px;top:200px">far</div>',
      steps: [
        ['two texts over the box, apart', 'rects', (r) => { q(r, '#a18').textContent = 'long jog'; q(r, '#b18').textContent = 'far away'; }],
      ],
    },
    {
      // A canvas lays out and paints no children: one moved into it is
      // gone from the page, however the canvas moves.
      name: 'an element moved into a canvas',
      css: '.holder19 { position: absolute; left: 50px; top: 40px; padding: 4px; background: #234; color: #fff; font: 13px/16px sans-serif }',
      html: '<div class="holder19"><canvas id="cv19" width="30" height="20"></canvas></div><b id="b19" style="color:#fff">bold</b>' +
        '<div id="t19" style="position:absolute;left:300px;top:40px;color:#fff">text</div>',
      steps: [
        ['it goes into the canvas', 'paint', (r) => { q(r, '#cv19').appendChild(q(r, '#b19')); }],
        ['text elsewhere', 'rects', (r) => { q(r, '#t19').textContent = 'more text'; }],
        ['the canvas moves', 'rects', (r) => { q(r, '.holder19').style.left = '70px'; }],
      ],
    },
    {
      // A z-index on an inline element moves the boxes it holds in the
      // painting order of its block: over a later sibling, and back.
      name: 'z-index on an inline element',
      css: '.block20 { position: absolute; left: 40px; top: 40px; width: 200px; height: 60px; background: #234; color: #fff;' +
        ' font: 13px/16px sans-serif } .pin20 { position: absolute; left: 60px; top: 10px; width: 40px; height: 30px; background: #c33 }' +
        '.over20 { position: absolute; left: 80px; top: 20px; width: 60px; height: 30px; background: #36c }',
      html: '<div class="block20">a <span id="s20"><i class="pin20"></i>held</span> b<div class="over20"></div></div>',
      steps: [
        ['the inline element over its sibling', 'rects', (r) => { q(r, '#s20').style.zIndex = '2'; }],
        ['its z-index taken off', 'rects', (r) => { q(r, '#s20').style.zIndex = ''; }],
      ],
    },
    {
      // An element moved into a canvas is its fallback content: it is not
      // painted, nor hit.
      name: 'a box moved into a canvas',
      css: '.holder21 { position: absolute; left: 50px; top: 40px; padding: 4px; background: #234 }',
      html: '<div class="holder21"><canvas id="cv21" width="30" height="20"></canvas></div>' +
        '<div id="box21" style="position:absolute;left:200px;top:100px;width:60px;height:30px;background:#c33"></div>',
      steps: [
        ['it is hidden', 'rects', (r) => { q(r, '#box21').style.display = 'none'; }],
        ['a whole paint', 'layout', () => { __domDirty = true; }, { samePicture: true }],
        ['shown inside the canvas', 'none', (r) => { q(r, '#cv21').appendChild(q(r, '#box21')); q(r, '#box21').style.display = ''; }],
        ['the canvas moves', 'rects', (r) => { q(r, '.holder21').style.left = '70px'; }],
      ],
    },
    {
      // A flex item that its neighbour squeezes keeps its padding and
      // borders, whose paint moves with it.
      name: 'a squeezed flex item with borders',
      css: '.row22 { position: absolute; left: 20px; top: 20px; width: 200px; display: flex; background: #222 }' +
        '.wide22 { flex-shrink: 0; width: 260px; height: 10px; background: #fc0 }' +
        '.thin22 { overflow: hidden; padding: 0 5px; border: 2px solid #c33; height: 30px }',
      html: '<div class="row22"><div class="wide22" id="wide"></div><div class="thin22">squeezed</div></div>',
      steps: [
        ['the neighbour narrower', 'rects', (r) => { q(r, '#wide').style.width = '150px'; }],
        ['wider again', 'rects', (r) => { q(r, '#wide').style.width = '240px'; }],
      ],
    },
    {
      // A STYLE element beside the page's elements shows nothing: once
      // they are all hidden, there is nothing to paint.
      name: 'a STYLE element in the body beside a hidden page',
      css: '.page23 { position: absolute; left: 20px; top: 20px; width: 100px; height: 40px; background: #353 }',
      html: '<div class="page23"></div>',
      setup: (r) => {
        const sheet = document.createElement('style');
        sheet.textContent = '.none23 { color: #fff }';
        document.body.appendChild(sheet);
      },
      steps: [
        ['the page hidden', 'none', (r) => { r.style.display = 'none'; }],
        ['shown again', 'layout', (r) => { r.style.display = ''; }],
      ],
    },
    {
      // An inline element that becomes a box that clips: what the
      // positioned boxes it holds painted outside that box goes.
      name: 'an inline element becomes a box that clips',
      css: '.panel24 { position: absolute; left: 40px; top: 40px; width: 200px; height: 60px; background: #234; color: #fff;' +
        ' font: 13px/16px sans-serif } .pin24 { position: fixed; left: 300px; top: 100px; width: 30px; height: 20px; background: #fc0 }',
      html: '<div class="panel24">a <span id="s24"><i class="pin24"></i></span> b</div>',
      steps: [
        ['a clipping box', 'rects', (r) => { q(r, '#s24').style.cssText = 'position:absolute;left:0;top:0;width:20px;height:10px;overflow:hidden'; }],
        ['inline again', 'rects', (r) => { q(r, '#s24').style.cssText = ''; }],
      ],
    },
    {
      // A BR shows none of its children and, once its paragraph is no
      // longer a flex container, is a line break without a box: no layout
      // moves a box it had as a flex item.
      name: 'a line break given children in a flex paragraph',
      css: '.row25 { display: flex; gap: 5px; align-items: center } .tf25 { transform: translate(6px, 4px) }' +
        '.on25 { background: #484; border: 1px solid #fc0; min-height: 10px } .card25 { width: 30%; min-width: 60px; padding: 0.5em; background: #345 }',
      html: '<p id="p25" class="row25" style="position:absolute;left:329px;top:203px;max-width:298px;min-height:30px;color:#fff;' +
        'background:#223;font: 13px/16px sans-serif">100</p><div id="t25" style="position:absolute;left:20px;top:20px;color:#fff">text</div>',
      steps: [
        ['a BR in the flex paragraph', 'rects', (r) => { q(r, '#p25').appendChild(document.createElement('br')); }],
        ['the BR gets children', 'none', (r) => { q(r, '#p25 br').innerHTML = '<div class="on25 tf25" style="left:2em"></div> and <b>bold</b>'; }],
        ['more boxes inside them', 'none', (r) => {
          q(r, '#p25 br b').innerHTML = '<div style="opacity:.6"><span class="card25"></span><canvas class="tf25" width="20" height="30"></canvas></div>';
        }],
        ['the paragraph is no longer flex', 'rects', (r) => { q(r, '#p25').removeAttribute('class'); }],
        ['text elsewhere', 'rects', (r) => { q(r, '#t25').textContent = 'more text'; }],
        ['a whole layout of the same tree', 'layout', () => { __domDirty = true; }, { samePicture: true }],
        ['text elsewhere again', 'rects', (r) => { q(r, '#t25').textContent = 'text'; }],
      ],
    },
    {
      // A cut text keeps at least one letter before its ellipsis, which
      // can reach past the piece of text it replaces.
      name: 'an ellipsis on inline text that overflows its box',
      css: '.fx26 { position: fixed; left: 30px; top: 8px; width: 40px; height: 30px; background: #c60; color: #000; font: 16px/18px sans-serif }',
      html: '<div><div class="fx26" id="fx26"><b>Gold: 4,210<b>x</b></b><div></div></div></div>',
      steps: [
        ['text-overflow ellipsis', 'rects', (r) => { q(r, '#fx26').style.textOverflow = 'ellipsis'; }],
        ['and back', 'rects', (r) => { q(r, '#fx26').style.textOverflow = ''; }],
      ],
    },
    {
      // Boxes under a clip off whole pixels that a repaint's rectangle cuts
      // keep the pixels of a whole paint: here a default button at the
      // clip's edge, which a canvas's repaint reaches.
      name: 'a default button under a clip off whole pixels',
      css: '.menu27 { position: absolute; left: 9.5px; top: 30px; width: 782px; height: 80px; overflow: hidden;' +
        ' background: #335; color: #fff; font: 13px/15.5px sans-serif } .menu27 button { display: block; width: 100% }' +
        '.label27 { position: absolute; left: 20px; top: 300px; color: #fff; font: 12px/14px sans-serif }',
      html: '<div class="menu27"><button>Resume</button><canvas id="cv27" width="40" height="8"' +
        ' style="display:block;width:120px;height:8px;margin-left:100px"></canvas></div><div class="label27" id="label27">Paused</div>',
      setup: (r) => { draw(q(r, '#cv27'), '#3a3', 4); },
      steps: [
        // With a change elsewhere, so that the other way paints the page whole.
        ['a canvas width change under the button', 'rects', (r) => {
          const canvas = q(r, '#cv27');
          canvas.width = 30;
          draw(canvas, '#a33', 2);
          q(r, '#label27').textContent = 'Paused!';
        }],
      ],
    },
    {
      // The same for a flex row and a bar along the clip's edge, and for a
      // button and its border in a round clip.
      name: 'flex items and bars under clips off whole pixels',
      css: '.panel28 { position: absolute; left: 40.5px; top: 150px; width: 300.5px; height: 60px; overflow: hidden;' +
        ' background: #223; color: #fff; font: 12px/14.5px sans-serif } .row28 { display: flex; gap: 2px; background: #445 }' +
        '.row28 div { background: #c63 } .bar28 { height: 3.5px; background: #fc0 } .round28 { position: absolute; left: 400.5px;' +
        ' top: 300.5px; width: 201px; height: 90px; border-radius: 9px; overflow: hidden; background: #322; color: #ff8;' +
        ' font: 12px/17px sans-serif } .round28 button { position: absolute; left: 0; top: 0; width: 99.88px; height: 38px;' +
        ' border: 2px solid rgba(40,80,160,.7) }',
      html: '<div class="panel28"><div class="row28"><div style="width:50px">HP</div><div id="f28">MP</div>' +
        '<div style="width:40px">x3</div></div><div class="bar28"></div><div id="t28" style="margin-left:100px;width:60px">text</div></div>' +
        '<div class="round28"><button>OK</button><div id="n28" style="margin:40px 0 0 60px;width:40px">note</div></div>',
      steps: [
        ['flex: 1 on an item', 'rects', (r) => { q(r, '#f28').style.flex = '1'; }],
        ['text under a bar', 'rects', (r) => { q(r, '#t28').textContent = 'more text'; }],
        ['text under a button in a round clip', 'rects', (r) => { q(r, '#n28').textContent = 'notes'; }],
      ],
    },
    {
      // A box moved into a panel that moves in the same change was painted
      // outside that panel: its old place is painted again too.
      name: 'a box moved into a panel that moves too',
      css: '.panel29 { position: absolute; width: 100px; height: 60px }',
      html: '<div class="panel29" id="a29" style="left:20px;top:20px;background:#234"><div id="in29" style="height:10px"></div></div>' +
        '<div class="panel29" style="left:200px;top:20px;background:#432"><span id="s29">b</span></div>' +
        '<div class="panel29" style="left:20px;top:150px;background:#353"><div id="x29" style="margin:3px;height:10px;background:#fc0"></div></div>',
      steps: [
        ['the panel moves, then the box into it', 'rects', (r) => { q(r, '#s29').appendChild(q(r, '#a29')); q(r, '#in29').appendChild(q(r, '#x29')); }],
      ],
    },
    {
      // Letter-spaced text is drawn where its width puts each character:
      // with a negative spacing its ink stays inside what it was measured
      // to take, so that a repaint of its place takes all of it.
      name: 'negative letter spacing',
      css: '.hud30 { position: absolute; left: 20px; top: 300px; width: 150px; white-space: nowrap; font: bold 16px/20px sans-serif;' +
        ' color: #ff8; letter-spacing: -0.5px }',
      html: '<div id="d30" style="max-width:320px;white-space:nowrap;color:#fff;font:16px/20px sans-serif;background:#123">short</div>' +
        '<div style="position:absolute;left:20px;top:100px;color:#fff;font:14px/18px sans-serif">a <span id="s30"' +
        ' style="letter-spacing:-1px">twenty-four characters!!</span> b</div>' +
        '<div class="hud30" id="h30">Gold 4,210 - Crystals 99 - Wave 12</div>',
      setup: () => { document.body.style.letterSpacing = '-1px'; },
      steps: [
        ['a longer text in a box that does not wrap', 'rects', (r) => {
          q(r, '#d30').textContent = 'a longer line of text that wraps in narrow boxes';
        }],
        ['a letter-spaced span hidden', 'rects', (r) => { q(r, '#s30').hidden = true; }],
        ['shown again', 'rects', (r) => { q(r, '#s30').hidden = false; }],
        ['an overflowing label shortened', 'rects', (r) => { q(r, '#h30').textContent = 'Gold 4,210'; }],
        ['a spacing so negative that letters go back', 'rects', (r) => { q(r, '#s30').style.cssText = 'letter-spacing:-12px'; }],
        ['a positive spacing', 'rects', (r) => { q(r, '#h30').style.letterSpacing = '3px'; }],
        ['a shadow on the spaced label', 'rects', (r) => { q(r, '#h30').style.textShadow = '-3px 2px 3px rgba(0,0,0,.8)'; }],
        ['the shadowed label shortened', 'rects', (r) => { q(r, '#h30').textContent = 'Gold 4,2'; }],
        ['marks, emoji and flags in a spaced text', 'rects', (r) => {
          q(r, '#s30').textContent = 'cafe\u0301 \u{1F44D}\u{1F3FD} \u{1F1E9}\u{1F1EA} \u{1F468}\u200D\u{1F469}\u200D\u{1F467}';
        }],
      ],
      teardown: () => { document.body.style.letterSpacing = ''; },
    },
    {
      // An inline element inherits pointer-events through the inline
      // elements around it: its words take input as they do.
      name: 'pointer-events on inline chains',
      css: '.line31 { position: absolute; left: 40px; width: 300px; color: #fff; font: 16px/20px sans-serif; background: #222 }',
      html: '<div class="line31" style="top:40px">Quest <i style="pointer-events:none"><a id="a31">Tower Gate</a></i> north</div>' +
        '<div class="line31" style="top:100px">Go <b style="pointer-events:none"><b id="b31" style="pointer-events:none">to the' +
        ' keep</b></b> now</div><div class="line31" style="top:160px;pointer-events:none">Take <span id="s31"' +
        ' style="pointer-events:auto">the sword</span> here</div>',
      steps: [
        ['none on an element under an inline ancestor with none', 'none', (r) => { q(r, '#a31').style.pointerEvents = 'none'; }],
        ['none cleared on an inner one of two', 'none', (r) => { q(r, '#b31').style.pointerEvents = ''; }],
        ['the outer one cleared', 'rects', (r) => { q(r, '#b31').parentNode.style.pointerEvents = ''; }, { samePicture: true }],
        ['auto under a block with none taken off', 'rects', (r) => { q(r, '#s31').style.pointerEvents = ''; }, { samePicture: true }],
        ['the ancestor of the first one cleared', 'none', (r) => { q(r, '#a31').parentNode.style.pointerEvents = ''; }],
      ],
    },
    {
      // A colour that the canvas cannot read is dropped as a browser drops
      // the declaration: what is painted never depends on what was painted
      // before.
      name: 'colours the canvas cannot read',
      css: '.box32 { position: absolute; top: 40px; width: 60px; height: 40px } .t32 { position: absolute; left: 20px; top: 200px;' +
        ' font: 14px/18px sans-serif }',
      html: '<div class="box32" id="g32" style="left:20px;background:rgb(51,204,51)"></div>' +
        '<div class="box32" id="b32" style="left:100px;background:#36c"></div>' +
        '<button id="btn32" style="position:absolute;left:200px;top:40px;width:80px;height:30px">Go</button>' +
        '<div class="box32" id="d32" style="left:300px;background:#c33"></div>' +
        '<div class="box32" id="h32" style="left:380px;top:100px;background:#fc0"></div>' +
        '<div class="t32" style="color:#fc0">gold <span id="sp32">text</span> here</div>' +
        '<div id="e32" style="position:absolute;left:400px;top:40px;width:60px;height:40px;border:9px solid #a0a"></div>' +
        '<svg id="svg32" style="position:absolute;left:20px;top:300px;width:96px;height:96px" viewBox="0 0 24 24">' +
        '<polyline id="p32" points="2 2 22 2 22 22" fill="none" stroke="#fc0" stroke-width="3"/></svg>',
      steps: [
        ['an unreadable background', 'rects', (r) => { q(r, '#b32').style.background = 'bogus'; }],
        ['a background of five hexadecimal digits', 'rects', (r) => { q(r, '#h32').style.background = '#12345'; }],
        ['the box before it changes colour', 'rects', (r) => { q(r, '#g32').style.background = '#33c'; }],
        ['a variable, which is not read', 'rects', (r) => { q(r, '#g32').style.background = 'var(--panel)'; }],
        ['a length as a background after a button', 'rects', (r) => { q(r, '#d32').style.background = '4px'; }],
        ['an unreadable text colour takes the inherited one', 'none', (r) => { q(r, '#sp32').style.color = 'bogus'; }],
        ['the inherited colour changes', 'rects', (r) => { q(r, '#sp32').parentNode.style.color = '#0cf'; }],
        ['a stroke width of 0 after a wide border', 'rects', (r) => { q(r, '#p32').setAttribute('stroke-width', '0'); }],
        ['the stroke back', 'rects', (r) => { q(r, '#p32').setAttribute('stroke-width', '2'); }],
        ['an unreadable stroke', 'rects', (r) => { q(r, '#p32').setAttribute('stroke', 'bogus'); }],
        ['an unreadable border colour', 'rects', (r) => { q(r, '#e32').style.borderColor = 'bogus'; }, { samePicture: true }],
        ['an unreadable border', 'rects', (r) => { q(r, '#e32').style.border = '9px solid bogus'; }],
        ['the button given an unreadable background', 'rects', (r) => { q(r, '#btn32').style.background = '#1234x'; }, { samePicture: true }],
      ],
    },
    {
      // Elements whose children a browser does not show: none of them is
      // painted or hit, however they come in.
      name: 'children of elements that show none',
      css: '.cell33 { position: absolute; top: 40px; width: 120px; height: 80px; background: #222 }' +
        '.kid33 { width: 60px; height: 30px; background: #f0f }',
      html: ['video', 'textarea', 'iframe', 'select', 'hr'].map((tag, k) => '<' + tag + ' class="cell33" id="' + tag + '33" style="left:' +
        (20 + 140 * k) + 'px"></' + tag + '>').join('') + '<div id="t33" style="position:absolute;left:20px;top:200px;color:#fff">text</div>',
      steps: [
        ['a box and a button in each', 'rects', (r) => {
          for (const tag of ['video', 'textarea', 'iframe', 'select', 'hr']) {
            q(r, '#' + tag + '33').insertAdjacentHTML('beforeend', '<div class="kid33"></div><button>press</button>');
          }
        }],
        ['text elsewhere', 'rects', (r) => { q(r, '#t33').textContent = 'more text'; }],
        ['the boxes move', 'rects', (r) => { for (const kid of all(r, '.kid33')) kid.style.width = '90px'; }],
      ],
    },
  ];
  // The STYLE elements of the page of rules added while it runs, by way.
  const bodySheets = {};
  const headSheets = {};
  let ticks = 0;
  // Rules that the pages above name.
  __cssAdd('#named9 { color: #f0f; font-size: 20px }');

  const uiId = () => QZN.layers[0] > 0 ? QZN.layers[1 + 6 * (QZN.layers[0] - 1)] : 0;
  const pixels = () => {
    const ratio = devicePixelRatio;
    const w = Math.round(innerWidth * ratio);
    const h = Math.round(innerHeight * ratio);
    const bytes = QZN.c2dGet(uiId(), 0, 0, w, h);
    return { w, h, bytes: bytes ? new Uint8Array(bytes) : new Uint8Array(0) };
  };
  // Every element below the body by its place in the tree, with its box
  // and its line items.
  const boxes = () => {
    const out = [];
    const walk = (el, path) => {
      el.childNodes.forEach((kid, i) => {
        if (kid.tagName === '#TEXT') return;
        const where = path + '/' + kid.tagName.toLowerCase() + i;
        const b = kid._box;
        out.push(where + ' ' + (b ? [b.x, b.y, b.w, b.h].join(',') : '-'));
        if (kid._lines) {
          for (const line of kid._lines) {
            out.push('  line ' + [line.y, line.h, line.w].join(',') + ': ' + line.items.map((item) =>
              [item.t === 'text' ? JSON.stringify(item.s) : 'box', item.x, item.y, item.w, item.h].join(',')).join(' '));
          }
        }
        if (kid._anons) for (const anon of kid._anons) out.push('  anon ' + [anon._box.x, anon._box.y, anon._box.w, anon._box.h].join(','));
        walk(kid, where);
      });
    };
    walk(document.body, '');
    return out;
  };
  const pathOf = (el) => {
    if (!el) return 'null';
    let path = '';
    for (let up = el; up && up !== document.body; up = up.parentNode) {
      path = '/' + up.tagName.toLowerCase() + (up.parentNode ? up.parentNode.childNodes.indexOf(up) : '') + path;
    }
    return path;
  };
  const hits = () => {
    const out = [];
    for (let y = 5; y < innerHeight; y += 10) {
      for (let x = 5; x < innerWidth; x += 10) out.push(pathOf(__domHit(x, y)));
    }
    return out;
  };
  const snapshot = () => ({ boxes: boxes(), hits: hits(), pixels: pixels() });
  const wayOf = __layoutProbe.paintWay;

  const mismatches = [];
  let steps = 0;
  const differences = (what, a, b) => {
    if (a.length !== b.length) return `${what}: ${a.length} against ${b.length}`;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return `${what}: ${a[i]} against ${b[i]}`;
    return null;
  };
  const pixelDifference = (a, b) => {
    if (a.w !== b.w || a.h !== b.h || a.bytes.length !== b.bytes.length) return `canvas ${a.w}x${a.h} against ${b.w}x${b.h}`;
    let count = 0;
    let first = null;
    for (let i = 0; i < a.bytes.length; i += 4) {
      if (a.bytes[i] !== b.bytes[i] || a.bytes[i + 1] !== b.bytes[i + 1] || a.bytes[i + 2] !== b.bytes[i + 2] || a.bytes[i + 3] !== b.bytes[i + 3]) {
        count++;
        if (!first) {
          const p = i / 4;
          first = `(${p % a.w}, ${Math.floor(p / a.w)}): ${Array.from(a.bytes.slice(i, i + 4))} against ${Array.from(b.bytes.slice(i, i + 4))}`;
        }
      }
    }
    return count ? `${count} pixels differ, first at ${first}` : null;
  };

  for (const page of PAGES) {
    __cssAdd(page.css);
    const runs = [];
    for (const whole of [true, false]) {
      globalThis.__pageFull = whole;
      if (page.ratio) __resize(800 * page.ratio, 600 * page.ratio, page.ratio);
      const way = whole ? 'whole' : 'changed';
      const root = document.createElement('div');
      root.style.height = '600px';
      root.innerHTML = typeof page.html === 'function' ? page.html(way) : page.html;
      document.body.replaceChildren(root);
      if (page.setup) page.setup(root);
      const run = [];
      const paintStep = (name, change) => {
        const before = __layoutProbe.paintCounts();
        if (change) change(root, way);
        __flushCanvases();
        __layers();
        run.push({ name, way: wayOf(before), shot: snapshot(), damaged: globalThis.__lastDamaged });
        globalThis.__lastDamaged = null;
      };
      paintStep('first paint', null);
      for (const [name, , change] of page.steps) paintStep(name, change);
      runs.push(run);
      if (page.ratio) __resize(800, 600, 1);
      if (page.teardown) page.teardown(root);
    }
    globalThis.__pageFull = false;
    const [wholeRun, changedRun] = runs;
    page.steps.forEach(([name, way, , options], i) => {
      const got = changedRun[i + 1].way;
      if (got !== way) mismatches.push(`${page.name} / ${name}: painted as '${got}', not '${way}' ` + JSON.stringify(changedRun[i + 1].damaged));
      // A change that the table says paints must show on the canvas.
      if (way !== 'none' && !(options && options.samePicture) && !pixelDifference(wholeRun[i].shot.pixels, wholeRun[i + 1].shot.pixels)) {
        mismatches.push(`${page.name} / ${name}: changes no pixel`);
      }
    });
    wholeRun.forEach((step, i) => {
      steps++;
      const other = changedRun[i].shot;
      const where = `${page.name} / ${step.name}`;
      const found = differences('boxes', step.shot.boxes, other.boxes) || differences('hits', step.shot.hits, other.hits) ||
        pixelDifference(step.shot.pixels, other.pixels);
      if (found) mismatches.push(`${where}: ${found}`);
    });
  }
  check('mismatches', mismatches.concat(__qzTest.errors));
  check('steps', steps);
  const counts = __layoutProbe.paintCounts();
  check('kept content moved', { exactly: counts.exactMoves, laidOut: counts.movesLaidOut });
  done();
})();
