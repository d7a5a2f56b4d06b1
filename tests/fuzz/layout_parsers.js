// Mutation fuzzing of the page's parsers in layout.js (style text, markup
// with entities, selectors, lengths with calc) through the DOM calls a game
// makes, each followed by a frame's update of the UI layer. Reads
// globalThis.__fuzz = { iterations, seed, seeds, seconds } and writes one
// line "QZFUZZ {runs, failures}"; a failure is an exception that reaches
// the caller, or in a timed run one input that takes over a second.
(function () {
  'use strict';
  const fuzz = globalThis.__fuzz;
  let state = (fuzz.seed >>> 0) || 1;
  function random(n) {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state % n;
  }

  const pieces = ['<', '>', '</', '/>', '<!--', '-->', '"', "'", '=', '&', '&#', '&#x', ';', '{', '}', '(', ')', '[',
    ']', ':', '::', ',', '*', '+', '~', '|', '^', '$', '\\', '/*', '*/', '!important', '@media', 'calc(', 'min(',
    'max(', 'clamp(', 'var(', 'env(', ':not(', ':first-child', '#', '.', '%', 'px', 'em', 'rem', 'vw', 'vh', '-',
    '1e308', '-0', 'NaN', '\u0000', '\ud800', '\udfff', '\ufeff', ' ', '\n', '\t', 'div', 'style', 'script', 'svg',
    'class', 'id', 'width', 'font', 'inset', 'place-items', 'url(data:image/png;base64,;)', '0x', '9'.repeat(30)];

  function mutate(text) {
    const rounds = 1 + random(4);
    for (let r = 0; r < rounds; r++) {
      const at = random(text.length + 1);
      switch (random(6)) {
        case 0: text = text.slice(0, at) + pieces[random(pieces.length)] + text.slice(at); break;
        case 1: text = text.slice(0, at) + text.slice(at + 1 + random(8)); break;
        case 2: { const end = at + random(16); text = text.slice(0, end) + text.slice(at, end) + text.slice(end); break; }
        case 3: text = text.slice(0, at) + fuzz.seeds[random(fuzz.seeds.length)] + text.slice(at); break;
        case 4: text = text.slice(0, at) + pieces[random(pieces.length)].repeat(1 + random(200)) + text.slice(at); break;
        default: text = text.slice(0, at) + String.fromCharCode(random(0x10000)) + text.slice(at + 1);
      }
      if (text.length > 100000) text = text.slice(0, 100000);
    }
    return text;
  }

  const holder = document.createElement('div');
  document.body.appendChild(holder);
  const paintCanvas = document.createElement('canvas');
  const paintPage = () => {
    paintCanvas.width = 1;  // drops the commands of the last paint
    __layoutPaint(paintCanvas.getContext('2d'), document.body, 800, 600);
  };
  const LAID_OUT = '<div style="display:flex;gap:4px"><span>a b</span><button>ok</button>' +
    '<div style="display:grid;grid-template-columns:repeat(2, 1fr)"><i>1</i><i>2</i><i>3</i></div>' +
    '<svg viewBox="0 0 24 24"><path d="M1 1L5 5Z"/></svg><p style="position:absolute;inset:0">t</p></div>';
  const actions = [
    (text) => { holder.innerHTML = text; void holder.textContent; },
    (text) => { holder.insertAdjacentHTML('beforeend', text); holder.innerHTML = ''; },
    (text) => { holder.style.cssText = text; void getComputedStyle(holder).width; },
    (text) => { holder.setAttribute('style', text); holder.style.setProperty('width', text); void holder.style.width; },
    (text) => {
      const sheet = document.createElement('style');
      sheet.textContent = text;
      document.head.appendChild(sheet);
      void getComputedStyle(holder).color;
      document.head.removeChild(sheet);
    },
    (text) => { document.querySelectorAll(text); holder.matches(text); holder.closest(text); },
    // The page laid out and painted: mutated markup, then mutated
    // declarations on a flex and grid page.
    (text) => {
      holder.innerHTML = text;
      paintPage();
    },
    (text) => {
      holder.innerHTML = LAID_OUT;
      for (const el of holder.querySelectorAll('*')) el.style.cssText += ';' + text;
      paintPage();
    },
  ];

  // Every seed as it is, and the empty text, through every action; then
  // `iterations` mutated inputs. With `seconds` the mutations stop at that
  // time and an input that takes over a second fails; without it nothing
  // depends on the clock.
  const timed = typeof fuzz.seconds === 'number';
  const started = Date.now();
  const failures = [];
  let runs = 0;
  // Each input is followed by the UI layer's update of a frame, which
  // takes the page's record of changes as every frame of the player does.
  const run = (action, input) => {
    const before = timed ? Date.now() : 0;
    try {
      actions[action](input);
      __layers();
    } catch (e) {
      failures.push('action ' + action + ' ' + JSON.stringify(input.slice(0, 200)) + ': ' + e);
    }
    if (timed && Date.now() - before > 1000) failures.push('action ' + action + ' slow: ' + JSON.stringify(input.slice(0, 200)));
    runs++;
  };
  for (const input of [''].concat(fuzz.seeds)) {
    for (let action = 0; action < actions.length && failures.length < 5; action++) run(action, input);
  }
  for (let mutated = 0; mutated < fuzz.iterations && failures.length < 5; mutated++) {
    if (timed && Date.now() - started >= fuzz.seconds * 1000) break;
    const input = mutate(fuzz.seeds[random(fuzz.seeds.length)]);
    run(random(actions.length), input);
  }
  QZN.log('QZFUZZ ' + JSON.stringify({ runs: runs, failures: failures }));
})();
