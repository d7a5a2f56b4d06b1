// Translucent drawing over an opaque colour, repeated as a fade trail
// repeats it every frame: each case is a table of cells, one column an
// alpha and a count of drawings (1, 10 and 60 for each alpha), one row a
// colour drawn over itself, then each colour again over another. Every
// cell is first filled with the opaque colour under it; what is then drawn
// over it covers whole pixels only (no anti-aliased edge), so that the
// cells give the 8-bit arithmetic of premultiplying and compositing and
// nothing else. Read after cases.js; adds its cases to
// globalThis.__canvasCases, and their names to
// globalThis.__acceleratedCases: their references are drawn by Chromium's
// accelerated canvas (on SwiftShader), whose blending rounds. Chromium's
// software canvas blends a translucent colour as dst × (256 − alpha) / 256
// rounded down, so that its fills drift down where the accelerated canvas
// keeps the colour (alpha 0.02 over rgb(10, 10, 30) falls to 0, 0, 30 in ten
// fills).
'use strict';

(function () {
  const COLORS = [[10, 10, 30], [200, 120, 60], [255, 255, 255], [0, 128, 255], [77, 33, 190], [1, 254, 127]];
  const ALPHAS = [0.02, 0.05, 0.098, 0.2, 0.35, 0.5];
  const COUNTS = [1, 10, 60];
  const CELL = 4;
  const rgb = (c) => `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
  const rgba = (c, a) => `rgba(${c[0]}, ${c[1]}, ${c[2]}, ${a})`;

  // The colour under each colour's cell in the second half of the rows.
  const other = (c) => [255 - c[0], c[2], c[1]];

  // A case of the whole table: `draw(ctx, x, y, colour, alpha)` draws once
  // over the cell at (x, y). Chromium's accelerated canvas dithers
  // gradients and applies globalAlpha unrounded, in floating point, so
  // that over another colour these come out a few levels away from any
  // 8-bit arithmetic: their tables have only the rows of each colour over
  // itself (`overOther` false).
  function table(draw, overOther = true) {
    const rows = COLORS.map((c) => [c, c]).concat(overOther ? COLORS.map((c) => [c, other(c)]) : []);
    return {
      width: ALPHAS.length * COUNTS.length * CELL,
      height: rows.length * CELL,
      draw(ctx) {
        rows.forEach(([color, under], row) => {
          ALPHAS.forEach((alpha, a) => {
            COUNTS.forEach((count, n) => {
              const x = (a * COUNTS.length + n) * CELL, y = row * CELL;
              ctx.save();
              ctx.fillStyle = rgb(under);
              ctx.fillRect(x, y, CELL, CELL);
              for (let i = 0; i < count; i++) draw(ctx, x, y, color, alpha);
              ctx.restore();
            });
          });
        });
      },
    };
  }

  const sprites = new Map();
  function spriteOf(color) {
    const key = rgb(color);
    if (!sprites.has(key)) {
      const canvas = document.createElement('canvas');
      canvas.width = CELL;
      canvas.height = CELL;
      const s = canvas.getContext('2d');
      s.fillStyle = key;
      s.fillRect(0, 0, CELL, CELL);
      sprites.set(key, canvas);
    }
    return sprites.get(key);
  }

  // A fill of the cell with a gradient that `make(ctx, x, y)` makes, both
  // of its stops the colour.
  function gradientFill(make) {
    return (ctx, x, y, c, a) => {
      const g = make(ctx, x, y);
      g.addColorStop(0, rgba(c, a));
      g.addColorStop(1, rgba(c, a));
      ctx.fillStyle = g;
      ctx.fillRect(x, y, CELL, CELL);
    };
  }

  const cases = {
    fade_fill_rect: table((ctx, x, y, c, a) => {
      ctx.fillStyle = rgba(c, a);
      ctx.fillRect(x, y, CELL, CELL);
    }),
    fade_fill_path: table((ctx, x, y, c, a) => {
      ctx.fillStyle = rgba(c, a);
      ctx.beginPath();
      ctx.rect(x, y, CELL, CELL);
      ctx.fill();
    }),
    fade_global_alpha: table((ctx, x, y, c, a) => {
      ctx.fillStyle = rgb(c);
      ctx.globalAlpha = a;
      ctx.fillRect(x, y, CELL, CELL);
    }, false),
    // A butt-capped line as wide as the cell, along its middle.
    fade_stroke: table((ctx, x, y, c, a) => {
      ctx.strokeStyle = rgba(c, a);
      ctx.lineWidth = CELL;
      ctx.beginPath();
      ctx.moveTo(x, y + CELL / 2);
      ctx.lineTo(x + CELL, y + CELL / 2);
      ctx.stroke();
    }),
    // The middle of a large full-block glyph, clipped to the cell.
    fade_text: table((ctx, x, y, c, a) => {
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, CELL, CELL);
      ctx.clip();
      ctx.font = '40px sans-serif';
      ctx.fillStyle = rgba(c, a);
      ctx.fillText('\u2588', x - 8, y + 14);
      ctx.restore();
    }),
    // The shadow of a rectangle drawn far off the canvas.
    fade_shadow: table((ctx, x, y, c, a) => {
      ctx.shadowColor = rgba(c, a);
      ctx.shadowOffsetX = 1000;
      ctx.fillStyle = '#000';
      ctx.fillRect(x - 1000, y, CELL, CELL);
    }),
    fade_gradient: table(gradientFill((ctx, x, y) => ctx.createLinearGradient(x, y, x + CELL, y)), false),
    fade_radial_gradient: table(gradientFill((ctx, x, y) => ctx.createRadialGradient(x + 1, y + 1, 0, x + 2, y + 2, 2 * CELL)),
      false),
    fade_image: table((ctx, x, y, c, a) => {
      ctx.globalAlpha = a;
      ctx.drawImage(spriteOf(c), x, y);
    }, false),
  };
  Object.assign(globalThis.__canvasCases, cases);
  globalThis.__acceleratedCases = Object.keys(cases);
})();
