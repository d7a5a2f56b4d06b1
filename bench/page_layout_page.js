// The game interface of page_layout_bench, shared by its two sides (the
// player's script runtime and headless Chromium): the style sheet, the
// markup, and the changes that the benchmark times.
(function () {
  'use strict';
  // The root fills the window, so that the panels set at its bottom are
  // on the screen; it holds the positioned panels in Chromium too (whose
  // headless window is lower than 720).
  const css = `
    .page { position: relative; height: 720px; }
    .hud { position: absolute; left: 0; top: 0; right: 0; display: flex; justify-content: space-between; align-items: center;
           padding: 8px 16px; background: linear-gradient(to bottom, rgba(0,0,0,.7), rgba(0,0,0,0)); color: #fff; font: 16px/20px sans-serif; }
    .bar { width: 160px; height: 14px; border-radius: 7px; background: #333; overflow: hidden; }
    .fill { height: 14px; background: #c33; }
    .side { position: absolute; right: 12px; top: 60px; width: 300px; padding: 10px; background: rgba(20,20,30,.85);
            border: 1px solid #556; border-radius: 8px; color: #ddd; font: 13px/16px sans-serif; }
    .grid { display: grid; grid-template-columns: repeat(6, 1fr); gap: 4px; }
    .slot { height: 40px; border: 1px solid #444; border-radius: 4px; background: #222; position: relative; }
    .icon { width: 28px; height: 28px; margin: 6px; border-radius: 4px; background: linear-gradient(135deg, #fa0, #a50); }
    .count { position: absolute; right: 2px; bottom: 0; font-size: 10px; color: #fff; text-shadow: 1px 1px 1px #000; }
    .quests { position: absolute; left: 12px; top: 60px; width: 260px; display: flex; flex-direction: column; gap: 6px; }
    .quest { padding: 6px 8px; background: rgba(0,0,0,.6); border-radius: 6px; color: #eee; font: 12px/15px sans-serif; }
    .quest h3 { margin: 0; font-size: 13px; color: #fc6; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
    .progress { height: 4px; margin-top: 4px; background: #333; }
    .progress div { height: 4px; background: #6c6; }
    .chat { position: absolute; left: 12px; bottom: 80px; width: 360px; color: #ccc; font: 12px/15px sans-serif; }
    .chat b { color: #8cf; }
    .actions { position: absolute; left: 0; right: 0; bottom: 8px; display: flex; justify-content: center; gap: 6px; }
    .actions button { width: 56px; height: 56px; border: 2px solid #889; border-radius: 8px; background: #223;
                      color: #fff; display: flex; flex-direction: column; align-items: center; justify-content: center; font-size: 10px; }
    .actions svg { width: 24px; height: 24px; color: #fd8; }
    .minimap { position: absolute; right: 12px; bottom: 80px; padding: 6px; background: #111; border-radius: 6px; }
    .compact .slot { height: 30px; }
    .compact .icon { width: 20px; height: 20px; margin: 4px; }
    .compact .quest { padding: 3px 6px; }
    .quest.open { padding: 10px 8px; }
  `;

  function markup() {
    let html = '<div class="hud"><div class="bar"><div class="fill" style="width:70%"></div></div>' +
      '<div id="score">Score 0</div><div id="timer">12:00</div><div class="bar"><div class="fill" style="width:40%;background:#36c"></div></div></div>';
    html += '<div class="side"><div>Inventory</div><div class="grid">';
    for (let i = 0; i < 60; i++) html += `<div class="slot"><div class="icon"></div><span class="count">${i + 1}</span></div>`;
    html += '</div></div><div class="quests">';
    for (let i = 0; i < 24; i++) {
      html += `<div class="quest"><h3>Quest ${i}: the long road to the northern tower</h3>` +
        `<p style="margin:2px 0">Collect ${i + 3} crystals and bring them back to the keeper.</p>` +
        `<div class="progress"><div style="width:${(i * 5) % 100}%"></div></div></div>`;
    }
    html += '</div><div class="chat">';
    for (let i = 0; i < 50; i++) html += `<div><b>player${i}:</b> <span>message number ${i} in the chat</span></div>`;
    html += '</div><div class="actions">';
    for (let i = 0; i < 10; i++) {
      html += `<button><svg viewBox="0 0 24 24"><path d="M4 4h16v16H4z" fill="none" stroke="currentColor" stroke-width="2"/></svg>` +
        `<span>Skill ${i}</span></button>`;
    }
    html += '</div><div class="minimap"><canvas id="map" style="width:120px;height:120px;display:block;border-radius:4px"></canvas></div>';
    return html;
  }

  // The changes, each made with its round number: a HUD text (the score:
  // a flex item whose width changes, so the timer beside it moves), a
  // class on the root that makes the inventory's 60 slots and all 24
  // quests smaller, a class on the fourth quest that moves the 20 below
  // it, and a class on the root that no rule names.
  function changes(root) {
    const score = root.querySelector('#score');
    const quest = root.querySelectorAll('.quest')[3];
    return {
      text: (i) => { score.textContent = 'Score ' + (i + 1) * 10; },
      compact: (i) => { root.classList.toggle('compact', i % 2 === 0); },
      quest: (i) => { quest.classList.toggle('open', i % 2 === 0); },
      night: (i) => { root.classList.toggle('night', i % 2 === 0); },
    };
  }

  // The page's root element, holding the markup.
  function makeRoot() {
    const root = document.createElement('div');
    root.className = 'page';
    root.innerHTML = markup();
    return root;
  }

  globalThis.PAGE_LAYOUT_PAGE = { css, makeRoot, changes };
})();
