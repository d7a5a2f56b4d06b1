// Makes the browser reference of colour texts: each text of
// color_text_cases.json is set as a canvas fillStyle in a headless Chromium,
// and what the context then holds is written to reference/color_texts.json
// as [text, [red, green, blue, alpha] in bytes], or [text, null] when
// Chromium drops the text and keeps the style before it. Run by hand when
// the cases change:
//   node tests/canvas/make_color_references.js
// The test suite only reads the JSON file; it never starts Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromiumResults } = require('../support/chromium_results.js');

const texts = JSON.parse(fs.readFileSync(path.join(__dirname, 'color_text_cases.json'), 'utf8'));

const page = `<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
const texts = ${JSON.stringify(texts)};
const ctx = document.createElement('canvas').getContext('2d');
// The style the context holds, in bytes: "#rrggbb" or "rgba(r, g, b, a)".
function bytes(style) {
  if (style[0] === '#') return [1, 3, 5].map((i) => parseInt(style.slice(i, i + 2), 16)).concat(255);
  const [r, g, b, a] = style.slice(style.indexOf('(') + 1, -1).split(',').map(Number);
  return [r, g, b, Math.round(a * 255)];
}
const rows = texts.map((text) => {
  // Two styles before it tell a dropped text from one that reads as either.
  const held = ['#010203', '#040506'].map((before) => {
    ctx.fillStyle = before;
    ctx.fillStyle = text;
    return ctx.fillStyle === before ? null : ctx.fillStyle;
  });
  return [text, held[0] === null && held[1] === null ? null : bytes(held[0] || held[1])];
});
const pre = document.createElement('pre');
pre.id = 'qz-results';
pre.textContent = JSON.stringify(rows);
document.documentElement.replaceChildren(pre);
</script></body></html>`;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qz-color-ref-'));
fs.writeFileSync(path.join(work, 'page.html'), page);
const rows = chromiumResults(work, path.join(work, 'page.html'));
fs.rmSync(work, { recursive: true, force: true });
const out = path.join(__dirname, 'reference', 'color_texts.json');
fs.writeFileSync(out, '[\n' + rows.map((row) => ' ' + JSON.stringify(row).replace(/[\u007f-\uffff]/g,
  (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'))).join(',\n') + '\n]\n');
console.log('wrote ' + path.relative(process.cwd(), out) + ' (' + rows.length + ' texts, ' +
  rows.filter((row) => row[1]).length + ' read)');
