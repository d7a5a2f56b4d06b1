// 2D canvas drawings run in the player (through the recorder and the
// native raster) and in headless Chromium's software canvas, whose pixels
// are committed in reference/ (make_references.js). Defines
// globalThis.__canvasCases: name to { width, height, draw(ctx) }.
'use strict';

(function () {
  const TAU = Math.PI * 2;

  function canvasOf(width, height, draw) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    draw(canvas.getContext('2d'));
    return canvas;
  }

  function star(ctx, cx, cy, r) {
    ctx.beginPath();
    for (let i = 0; i < 5; i++) {
      const a = -Math.PI / 2 + i * 4 * Math.PI / 5;
      if (i === 0) ctx.moveTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
      else ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
    }
    ctx.closePath();
  }

  // Base and shape of one composite tile: a red square, then a blue disc.
  function compositeTile(ctx, x, y, op) {
    ctx.globalCompositeOperation = 'source-over';
    ctx.fillStyle = 'rgba(220, 40, 40, 0.9)';
    ctx.fillRect(x + 2, y + 2, 16, 16);
    ctx.globalCompositeOperation = op;
    ctx.fillStyle = 'rgba(40, 80, 230, 0.8)';
    ctx.beginPath();
    ctx.arc(x + 18, y + 18, 10, 0, TAU);
    ctx.fill();
    ctx.globalCompositeOperation = 'source-over';
  }

  const cases = {
    rects: { width: 64, height: 64, draw(ctx) {
      ctx.fillStyle = '#3060c0';
      ctx.fillRect(0, 0, 64, 64);
      ctx.clearRect(8, 8, 20, 12);
      ctx.fillStyle = 'rgb(250, 200, 40)';
      ctx.fillRect(30, 4, 30, 20);
      ctx.strokeStyle = 'hsl(120, 80%, 40%)';
      ctx.lineWidth = 4;
      ctx.strokeRect(10, 30, 40, 26);
      ctx.fillStyle = 'rgba(255, 255, 255, 0.5)';
      ctx.fillRect(20, 20, 30, 30);
    } },

    rects_fractional: { width: 48, height: 48, draw(ctx) {
      ctx.fillStyle = '#e04020';
      ctx.fillRect(4.5, 4.5, 20.3, 15.6);
      ctx.fillRect(28.25, 10.75, 13.5, 30.5);
    } },

    paths: { width: 96, height: 64, draw(ctx) {
      ctx.fillStyle = '#20a060';
      ctx.beginPath();
      ctx.arc(16, 16, 12, 0, TAU);
      ctx.fill();
      ctx.beginPath();
      ctx.ellipse(48, 16, 14, 8, 0.5, 0, TAU);
      ctx.fillStyle = '#c03080';
      ctx.fill();
      ctx.beginPath();
      ctx.moveTo(66, 4);
      ctx.quadraticCurveTo(94, 4, 90, 28);
      ctx.bezierCurveTo(80, 30, 70, 20, 66, 4);
      ctx.fillStyle = '#3040d0';
      ctx.fill();
      star(ctx, 20, 46, 16);
      ctx.fillStyle = '#f0a000';
      ctx.fill('evenodd');
      star(ctx, 56, 46, 16);
      ctx.fill('nonzero');
      ctx.beginPath();
      ctx.moveTo(76, 36);
      ctx.arc(84, 50, 10, -Math.PI / 2, Math.PI, false);
      ctx.closePath();
      ctx.fillStyle = '#808080';
      ctx.fill();
    } },

    // Whole turns written against the drawing direction draw the whole
    // circle, as the usual arc(x, y, r, 0, 2 * Math.PI, true) does.
    arcs_whole_turns: { width: 96, height: 64, draw(ctx) {
      ctx.fillStyle = '#20a060';
      ctx.beginPath();
      ctx.arc(16, 16, 12, 0, TAU, true);
      ctx.fill();
      ctx.beginPath();
      ctx.arc(48, 16, 12, 0, -TAU, false);
      ctx.fill();
      ctx.fillStyle = '#c03080';
      ctx.beginPath();
      ctx.ellipse(80, 16, 14, 8, 0.5, 0, TAU, true);
      ctx.fill();
      ctx.strokeStyle = '#3040d0';
      ctx.lineWidth = 3;
      ctx.beginPath();
      ctx.arc(16, 46, 12, 0, TAU, true);
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(48, 46, 12, 0, Math.PI, true);
      ctx.closePath();
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(80, 46, 12, 1, 1, true);
      ctx.stroke();
    } },

    strokes: { width: 96, height: 64, draw(ctx) {
      ctx.strokeStyle = '#204080';
      const caps = ['butt', 'round', 'square'];
      for (let i = 0; i < 3; i++) {
        ctx.lineCap = caps[i];
        ctx.lineWidth = 6;
        ctx.beginPath();
        ctx.moveTo(10, 8 + i * 12);
        ctx.lineTo(40, 8 + i * 12);
        ctx.stroke();
      }
      ctx.lineCap = 'butt';
      const joins = ['round', 'bevel', 'miter'];
      for (let i = 0; i < 3; i++) {
        ctx.lineJoin = joins[i];
        ctx.lineWidth = 5;
        ctx.beginPath();
        ctx.moveTo(50 + i * 15, 30);
        ctx.lineTo(56 + i * 15, 8);
        ctx.lineTo(62 + i * 15, 30);
        ctx.stroke();
      }
      ctx.lineJoin = 'miter';
      ctx.setLineDash([6, 4]);
      ctx.lineWidth = 2;
      ctx.strokeStyle = '#c02020';
      ctx.beginPath();
      ctx.moveTo(4, 48);
      ctx.lineTo(92, 48);
      ctx.stroke();
      ctx.setLineDash([]);
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.arc(70, 50, 10, 0, TAU);
      ctx.stroke();
      ctx.lineWidth = 3;
      ctx.strokeStyle = 'rgba(0, 150, 0, 0.6)';
      ctx.beginPath();
      ctx.moveTo(4, 58);
      ctx.bezierCurveTo(30, 40, 60, 70, 92, 56);
      ctx.stroke();
    } },

    dashes: { width: 240, height: 96, draw(ctx) {
      ctx.strokeStyle = '#204080';
      // Half-unit dashes with square caps under a scale of 2, 118 pixels long.
      ctx.setTransform(2, 0, 0, 2, 0, 0);
      ctx.setLineDash([0.5, 1.5]);
      ctx.lineCap = 'square';
      ctx.lineWidth = 0.75;
      ctx.beginPath();
      ctx.moveTo(64, 5);
      ctx.lineTo(5, 6);
      ctx.stroke();
      // Dots of zero length with round caps under a scale of 1.5.
      ctx.setTransform(1.5, 0, 0, 1.5, 0, 0);
      ctx.setLineDash([0, 4]);
      ctx.lineCap = 'round';
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(4, 14);
      ctx.lineTo(150, 16);
      ctx.stroke();
      // Four entries along a diagonal, and a short dash line of 40 pixels.
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.setLineDash([6, 3, 1, 3]);
      ctx.lineCap = 'butt';
      ctx.lineWidth = 3;
      ctx.beginPath();
      ctx.moveTo(4, 40);
      ctx.lineTo(150, 60);
      ctx.stroke();
      ctx.setLineDash([4, 2]);
      ctx.lineWidth = 2;
      ctx.beginPath();
      ctx.moveTo(170, 40);
      ctx.lineTo(210, 44);
      ctx.stroke();
      // Many thin parallel lines in one path.
      ctx.setLineDash([]);
      ctx.lineWidth = 1;
      ctx.lineCap = 'round';
      ctx.strokeStyle = '#c02020';
      ctx.beginPath();
      for (let i = 0; i < 40; i++) {
        ctx.moveTo(8.5 + i * 2.25, 70);
        ctx.lineTo(10.5 + i * 2.25, 90);
      }
      ctx.stroke();
    } },

    miter_sharp: { width: 64, height: 32, draw(ctx) {
      ctx.strokeStyle = '#000000';
      ctx.lineWidth = 4;
      ctx.beginPath();
      ctx.moveTo(4, 10);
      ctx.lineTo(34, 16);
      ctx.lineTo(4, 22);
      ctx.stroke();
    } },

    gradients: { width: 96, height: 48, draw(ctx) {
      const linear = ctx.createLinearGradient(0, 0, 48, 48);
      linear.addColorStop(0, '#ff0000');
      linear.addColorStop(0.5, 'rgba(0, 255, 0, 0.5)');
      linear.addColorStop(1, '#0000ff');
      ctx.fillStyle = linear;
      ctx.fillRect(0, 0, 48, 48);
      const radial = ctx.createRadialGradient(72, 24, 2, 70, 22, 22);
      radial.addColorStop(0, '#ffffff');
      radial.addColorStop(0.6, '#ffa000');
      radial.addColorStop(1, 'rgba(255, 0, 0, 0)');
      ctx.fillStyle = radial;
      ctx.fillRect(48, 0, 48, 48);
      ctx.globalAlpha = 0.5;
      ctx.fillStyle = linear;
      ctx.fillRect(30, 30, 40, 14);
    } },

    // Gradients that cannot paint paint transparent black: under copy over
    // the whole canvas they clear it, under source-over they change nothing.
    gradients_degenerate: { width: 64, height: 32, draw(ctx) {
      const stops = (gradient) => {
        gradient.addColorStop(0, '#ff0000');
        gradient.addColorStop(1, '#0000ff');
        return gradient;
      };
      ctx.fillStyle = '#20a060';
      ctx.fillRect(0, 0, 64, 32);
      ctx.globalCompositeOperation = 'copy';
      ctx.fillStyle = stops(ctx.createLinearGradient(10, 10, 10, 10));
      ctx.fillRect(0, 0, 64, 32);
      ctx.globalCompositeOperation = 'source-over';
      ctx.fillStyle = '#3040d0';
      ctx.fillRect(4, 4, 24, 24);
      ctx.fillStyle = stops(ctx.createRadialGradient(40, 16, 6, 40, 16, 6));
      ctx.fillRect(0, 0, 64, 32);
      ctx.strokeStyle = stops(ctx.createLinearGradient(50, 16, 50, 16));
      ctx.lineWidth = 4;
      ctx.strokeRect(36, 8, 20, 16);
    } },

    transforms: { width: 64, height: 64, draw(ctx) {
      ctx.translate(32, 32);
      ctx.rotate(0.5);
      ctx.fillStyle = '#2080c0';
      ctx.fillRect(-20, -10, 40, 20);
      ctx.scale(1.5, 0.5);
      ctx.beginPath();
      ctx.arc(0, 30, 10, 0, TAU);
      ctx.fillStyle = '#c08020';
      ctx.fill();
      ctx.setTransform(1, 0.3, -0.2, 1, 4, 4);
      ctx.strokeStyle = '#303030';
      ctx.lineWidth = 2;
      ctx.strokeRect(4, 4, 20, 14);
    } },

    composites: { width: 96, height: 72, draw(ctx) {
      const ops = ['source-over', 'destination-over', 'destination-out', 'source-atop', 'lighter', 'xor',
        'multiply', 'screen', 'overlay', 'darken', 'lighten', 'difference'];
      ops.forEach((op, i) => compositeTile(ctx, (i % 4) * 24, Math.floor(i / 4) * 24, op));
    } },

    composite_source_in: { width: 48, height: 48, draw(ctx) {
      ctx.fillStyle = '#c03030';
      ctx.fillRect(4, 4, 28, 28);
      ctx.globalCompositeOperation = 'source-in';
      ctx.fillStyle = '#3030c0';
      ctx.fillRect(16, 16, 28, 28);
    } },

    clips: { width: 64, height: 64, draw(ctx) {
      ctx.save();
      ctx.beginPath();
      ctx.arc(24, 24, 20, 0, TAU);
      ctx.clip();
      ctx.fillStyle = '#40a040';
      ctx.fillRect(0, 0, 64, 64);
      ctx.beginPath();
      ctx.rect(20, 0, 40, 40);
      ctx.clip();
      ctx.fillStyle = '#a04040';
      ctx.fillRect(0, 0, 64, 64);
      ctx.restore();
      ctx.fillStyle = '#4040a0';
      ctx.fillRect(40, 44, 20, 16);
    } },

    shadow_offset: { width: 64, height: 48, draw(ctx) {
      ctx.shadowColor = 'rgba(0, 0, 0, 0.6)';
      ctx.shadowOffsetX = 6;
      ctx.shadowOffsetY = 4;
      ctx.fillStyle = '#e0c020';
      ctx.fillRect(6, 6, 24, 20);
      ctx.beginPath();
      ctx.arc(46, 26, 10, 0, TAU);
      ctx.fill();
    } },

    shadow_blurred: { width: 64, height: 48, draw(ctx) {
      ctx.shadowColor = '#000000';
      ctx.shadowBlur = 8;
      ctx.fillStyle = '#e0c020';
      ctx.fillRect(16, 12, 32, 24);
    } },

    images: { width: 96, height: 48, draw(ctx) {
      const sprite = canvasOf(8, 8, (s) => {
        s.fillStyle = '#ff0000'; s.fillRect(0, 0, 4, 4);
        s.fillStyle = '#00ff00'; s.fillRect(4, 0, 4, 4);
        s.fillStyle = '#0000ff'; s.fillRect(0, 4, 4, 4);
        s.fillStyle = 'rgba(255, 255, 255, 0.5)'; s.fillRect(4, 4, 4, 4);
      });
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(sprite, 0, 0, 32, 32);
      ctx.imageSmoothingEnabled = true;
      ctx.drawImage(sprite, 2, 2, 4, 4, 36, 0, 24, 24);
      ctx.globalAlpha = 0.5;
      ctx.drawImage(sprite, 64, 4);
      ctx.globalAlpha = 1;
      const data = ctx.createImageData(8, 4);
      for (let i = 0; i < data.data.length; i += 4) {
        data.data[i] = 255; data.data[i + 1] = (i * 8) % 256; data.data[i + 2] = 0; data.data[i + 3] = 128 + (i % 64);
      }
      ctx.putImageData(data, 70, 30);
      ctx.drawImage(ctx.canvas, 0, 0, 48, 24, 0, 36, 24, 12);
    } },
  };

  // Capped dashes of length zero, dashes that start where a line ends, and
  // square-capped dashes whose caps close their gaps: one small canvas
  // each, named dash_<name>. Each row: name, canvas width and height, line
  // width, cap, dash list, and the path (with its transform).
  const line = (x0, y0, x1, y1) => (ctx) => { ctx.moveTo(x0, y0); ctx.lineTo(x1, y1); };
  const dashRows = [
    ['first_zero_w15', 48, 48, 15, 'square', [0, 15], line(20, 24, 30, 24)],
    ['first_zero_w16', 48, 48, 16, 'square', [0, 15], line(20, 24, 30, 24)],
    ['first_zero_w72', 96, 96, 72, 'square', [0, 70], line(44, 48, 54, 48)],
    ['zero_beside_long_line', 280, 40, 16, 'square', [0, 15], (ctx) => {
      line(10, 20, 18, 20)(ctx);
      line(40, 20, 260, 20)(ctx);
    }],
    ['middle_zero', 80, 48, 10, 'square', [5, 15, 0, 15], line(20, 24, 60, 24)],
    ['middle_zero_round', 80, 48, 10, 'round', [5, 15, 0, 15], line(20, 24, 60, 24)],
    ['middle_zero_sloped', 80, 56, 10, 'square', [5, 15, 0, 15], line(20, 14, 60, 39)],
    ['middle_zero_arc', 100, 100, 6, 'round', [5, 10, 0, 10], (ctx) => ctx.arc(50, 50, 30, 0, Math.PI * 1.5)],
    ['middle_zero_scaled', 104, 48, 4, 'square', [3, 7, 0, 7], (ctx) => {
      ctx.setTransform(2, 0, 0, 2, 0, 0);
      line(8, 12, 45, 12)(ctx);
    }],
    ['middle_zero_long_w15', 280, 40, 15, 'square', [5, 15, 0, 15], line(20, 20, 250, 20)],
    ['middle_zero_long_w16', 280, 40, 16, 'square', [5, 15, 0, 15], line(20, 20, 250, 20)],
    ['zero_at_end', 64, 48, 6, 'square', [5, 15, 0, 15], line(20, 24, 40, 24)],
    ['first_zero_at_end', 64, 48, 6, 'square', [0, 10], line(20, 24, 40, 24)],
    ['first_zero_at_end_round', 64, 48, 6, 'round', [0, 10], line(20, 24, 40, 24)],
    ['starting_at_end', 64, 48, 6, 'square', [5, 15], line(20, 24, 40, 24)],
    ['zero_just_before_end', 64, 48, 6, 'square', [5, 15, 0, 15], line(20, 24, 40.001, 24)],
    ['zero_at_corner', 64, 64, 6, 'square', [4, 16, 0, 20], (ctx) => {
      line(20, 15, 40, 15)(ctx);
      ctx.lineTo(40, 50);
    }],
    ['closed_first_zero', 100, 80, 6, 'square', [0, 15], (ctx) => ctx.rect(20, 20, 60, 40)],
    ['closed_middle_zero', 100, 80, 6, 'square', [4, 11, 0, 15], (ctx) => ctx.rect(20, 20, 60, 40)],
    ['short_fine_sloped', 72, 64, 12, 'square', [0.5, 1.5], line(20.3, 30.2, 50.7, 40.9)],
    ['long_fine_sloped', 280, 128, 12, 'square', [0.5, 1.5], line(25.3, 30.2, 245.7, 105.9)],
  ];
  for (const [name, width, height, lineWidth, cap, dash, path] of dashRows) {
    cases['dash_' + name] = { width, height, draw(ctx) {
      ctx.strokeStyle = '#204080';
      ctx.lineWidth = lineWidth;
      ctx.lineCap = cap;
      ctx.setLineDash(dash);
      ctx.beginPath();
      path(ctx);
      ctx.stroke();
    } };
  }

  globalThis.__canvasCases = cases;
})();
