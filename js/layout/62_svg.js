// ---------------------------------------------------------------------
// Inline SVG icons: shapes, groups and linear gradients, painted in the
// element's box through its viewBox (scaled per axis, no aspect ratio).

// An SVG node's attribute, else its style property of the camel-case
// name, else the default.
function svgValue(node, name, fallback) {
  const attribute = node.getAttribute(name);
  if (attribute !== null && attribute !== '') return attribute;
  const styled = node._st ? node._st[camel(name)] : undefined;
  return isSet(styled) ? styled : fallback;
}

// A fill or stroke: the node's own when the canvas can paint it (none,
// currentColor, a url function or a colour it reads), else the one handed
// down, as a browser drops an attribute it cannot read.
function svgPaintValue(node, name, inherited) {
  const value = svgValue(node, name, inherited);
  if (value === inherited) return value;
  return svgPaintReads(value) ? value : inherited;
}

function svgPaintReads(value) {
  const text = String(value).trim();
  return text === 'none' || text.startsWith('url(') || paintableColor(text);
}

// An SVG length in user units: a number, alone or with a CSS length unit
// (read as other lengths are: em of the node's font size, a percentage of
// `ref`), or a calc, min, max or clamp of them. Anything else (`9bx`,
// `9 px`) is not read: null, as a browser drops the attribute.
const SVG_LENGTH = new RegExp('^\\s*' + NUMBER + '(?:px|em|rem|ex|ch|vw|vh|vmin|vmax|cm|mm|q|in|pt|pc|%)?\\s*$', 'i');
const SVG_LENGTH_CALL = /^\s*(?:calc|min|max|clamp)\(/i;

function svgLength(value, ref, node) {
  if (typeof value === 'number') return finiteOrNull(value);
  const text = textOf(value);
  if (!SVG_LENGTH.test(text) && !SVG_LENGTH_CALL.test(text)) return null;
  return px(text.trim(), ref, node._c ? node._c.fontSize : 16);
}

// What percentages of an SVG length refer to, by attribute: the viewBox's
// width, its height, or its diagonal over the square root of 2.
const SVG_LENGTH_AXIS = {
  x: 'w', cx: 'w', x1: 'w', x2: 'w', width: 'w', rx: 'w',
  y: 'h', cy: 'h', y1: 'h', y2: 'h', height: 'h', ry: 'h',
};

function svgPercentRef(name, viewBox) {
  const axis = SVG_LENGTH_AXIS[name];
  if (axis) return viewBox[axis];
  return Math.sqrt((viewBox.w * viewBox.w + viewBox.h * viewBox.h) / 2);
}

// A stroke width: the node's own when it is a length of at least 0 (0
// draws no stroke), else the one handed down.
function svgStrokeWidth(node, inherited, viewBox) {
  const value = svgValue(node, 'stroke-width', inherited);
  if (value === inherited) return inherited;
  const n = svgLength(value, svgPercentRef('stroke-width', viewBox), node);
  return n !== null && n >= 0 ? n : inherited;
}

function svgNumber(node, name, fallback, viewBox) {
  const n = svgLength(svgValue(node, name, fallback), svgPercentRef(name, viewBox), node);
  return n === null ? fallback : n;
}

// A number that may be written as a percentage, as a fraction.
function fractionOf(text, fallback) {
  if (text === null || text === undefined || text === '') return fallback;
  const n = parseFloat(text);
  if (!Number.isFinite(n)) return fallback;
  return String(text).trim().endsWith('%') ? n / 100 : n;
}

// Every linearGradient below the SVG element (not inside another one).
function svgGradients(svg) {
  const table = new Map();
  const walk = (node) => {
    for (const kid of node.childNodes) {
      if (kid.tagName === '#TEXT' || tooDeep(kid)) continue;
      if (kid.tagName === 'LINEARGRADIENT') {
        const stops = [];
        for (const stop of kid.childNodes) {
          if (stop.tagName !== 'STOP') continue;
          const offset = fractionOf(stop.getAttribute('offset'), 0);
          stops.push([Math.min(1, Math.max(0, offset)), String(svgValue(stop, 'stop-color', '#000'))]);
        }
        const id = kid.getAttribute('id') || kid.id;
        if (id) {
          table.set(id, {
            x1: fractionOf(kid.getAttribute('x1'), 0), y1: fractionOf(kid.getAttribute('y1'), 0),
            x2: fractionOf(kid.getAttribute('x2'), 1), y2: fractionOf(kid.getAttribute('y2'), 0),
            stops,
          });
        }
      } else {
        walk(kid);
      }
    }
  };
  walk(svg);
  return table;
}

function svgPaint(ctx, value, node, svg, gradients, shapeBox) {
  const text = String(value).trim();
  if (isCurrentColor(text)) return (node._c || svg._c).color;
  const ref = /^url\(\s*['"]?#([^'")\s]+)['"]?\s*\)/.exec(text);
  if (!ref) return text;
  const g = gradients.get(ref[1]);
  if (!g) return '#000';
  const b = shapeBox;
  const gradient = ctx.createLinearGradient(b.x + g.x1 * b.w, b.y + g.y1 * b.h, b.x + g.x2 * b.w, b.y + g.y2 * b.h);
  for (const [offset, color] of g.stops) gradient.addColorStop(offset, color);
  return gradient;
}

function pointsOf(text) {
  return textOf(text).trim().split(/[\s,]+/).filter(Boolean).map(Number);
}

function addShape(ctx, node, tag, viewBox) {
  const n = (name) => svgNumber(node, name, 0, viewBox);
  switch (tag) {
    case 'PATH':
      addPathData(ctx, textOf(node.getAttribute('d')));
      return true;
    case 'CIRCLE':
      ctx.arc(n('cx'), n('cy'), n('r'), 0, Math.PI * 2);
      return true;
    case 'ELLIPSE':
      ctx.ellipse(n('cx'), n('cy'), n('rx'), n('ry'), 0, 0, Math.PI * 2);
      return true;
    case 'RECT':
      ctx.roundRect(n('x'), n('y'), n('width'), n('height'), n('rx'));
      return true;
    case 'LINE':
      ctx.moveTo(n('x1'), n('y1'));
      ctx.lineTo(n('x2'), n('y2'));
      return true;
    case 'POLYLINE':
    case 'POLYGON': {
      const p = pointsOf(node.getAttribute('points'));
      for (let i = 0; i + 1 < p.length; i += 2) {
        if (i === 0) ctx.moveTo(p[i], p[i + 1]);
        else ctx.lineTo(p[i], p[i + 1]);
      }
      if (tag === 'POLYGON') ctx.closePath();
      return true;
    }
    default:
      return false;
  }
}

// Paints the children of an SVG node with the stroke, fill and stroke
// width handed down by their parent.
function paintSvgKids(ctx, parent, svg, paint0, gradients, viewBox) {
  for (const node of parent.childNodes) {
    const tag = node.tagName;
    if (tag === '#TEXT' || tag === 'DEFS' || tooDeep(node)) continue;
    const own = {
      stroke: svgPaintValue(node, 'stroke', paint0.stroke),
      fill: svgPaintValue(node, 'fill', paint0.fill),
      width: svgStrokeWidth(node, paint0.width, viewBox),
    };
    const alpha = node.getAttribute('opacity');
    const faded = alpha !== null && Number.isFinite(parseFloat(alpha));
    if (faded) {
      ctx.save();
      ctx.globalAlpha = ctx.globalAlpha * Math.min(1, Math.max(0, parseFloat(alpha)));
    }
    if (tag === 'G') {
      paintSvgKids(ctx, node, svg, own, gradients, viewBox);
    } else {
      ctx.beginPath();
      if (addShape(ctx, node, tag, viewBox)) {
        const shapeBox = tag === 'RECT'
          ? { x: svgNumber(node, 'x', 0, viewBox), y: svgNumber(node, 'y', 0, viewBox), w: svgNumber(node, 'width', 0, viewBox),
            h: svgNumber(node, 'height', 0, viewBox) }
          : viewBox;
        if (String(own.fill).trim() !== 'none') {
          ctx.fillStyle = svgPaint(ctx, own.fill, node, svg, gradients, shapeBox);
          ctx.fill('nonzero');
        }
        if (String(own.stroke).trim() !== 'none' && own.width > 0) {
          ctx.strokeStyle = svgPaint(ctx, own.stroke, node, svg, gradients, shapeBox);
          ctx.lineWidth = own.width;
          ctx.lineCap = svgValue(node, 'stroke-linecap', svgValue(svg, 'stroke-linecap', 'butt'));
          ctx.lineJoin = svgValue(node, 'stroke-linejoin', svgValue(svg, 'stroke-linejoin', 'miter'));
          ctx.stroke();
        }
      }
    }
    if (faded) ctx.restore();
  }
}

// Paints an SVG element in its box; answers the device rectangle that its
// shapes may touch.
function paintSvg(ctx, svg, box) {
  const numbers = textOf(svg.getAttribute('viewBox') || '0 0 24 24').trim().split(/[\s,]+/).map(Number);
  const [vx = 0, vy = 0, vw, vh] = numbers;
  const sx = vw > 0 ? box.w / vw : box.w / 24;
  const sy = vh > 0 ? box.h / vh : box.h / 24;
  const shapes = new ShapeBounds(ctx);
  shapes.save();
  shapes.translate(box.x - (vx || 0) * sx, box.y - (vy || 0) * sy);
  shapes.scale(sx, sy);
  const viewBox = { x: vx || 0, y: vy || 0, w: vw > 0 ? vw : 24, h: vh > 0 ? vh : 24 };
  const paint0 = {
    stroke: svgPaintValue(svg, 'stroke', 'none'),
    fill: svgPaintValue(svg, 'fill', 'black'),
    width: svgStrokeWidth(svg, 1, viewBox),
  };
  paintSvgKids(shapes, svg, svg, paint0, svgGradients(svg), viewBox);
  shapes.restore();
  return shapes.box;
}

// A 2D context for the SVG painter that passes every call on and keeps
// the device rectangle of what it fills and strokes: the points of each
// path (curves lie inside their control points, arcs inside their
// circle's square), grown by a stroke's reach (miter joins included).
class ShapeBounds {
  constructor(ctx) {
    this.ctx = ctx;
    this.box = null;
    this.points = [];
  }
  get globalAlpha() { return this.ctx.globalAlpha; }
  set globalAlpha(value) { this.ctx.globalAlpha = value; }
  set fillStyle(value) { this.ctx.fillStyle = value; }
  set strokeStyle(value) { this.ctx.strokeStyle = value; }
  set lineWidth(value) { this.ctx.lineWidth = value; }
  get lineWidth() { return this.ctx.lineWidth; }
  set lineCap(value) { this.ctx.lineCap = value; }
  set lineJoin(value) { this.ctx.lineJoin = value; }
  save() { this.ctx.save(); }
  restore() { this.ctx.restore(); }
  translate(x, y) { this.ctx.translate(x, y); }
  scale(x, y) { this.ctx.scale(x, y); }
  createLinearGradient(x0, y0, x1, y1) { return this.ctx.createLinearGradient(x0, y0, x1, y1); }
  beginPath() {
    this.points = [];
    this.ctx.beginPath();
  }
  closePath() { this.ctx.closePath(); }
  moveTo(x, y) {
    this.points.push(x, y);
    this.ctx.moveTo(x, y);
  }
  lineTo(x, y) {
    this.points.push(x, y);
    this.ctx.lineTo(x, y);
  }
  quadraticCurveTo(cx, cy, x, y) {
    this.points.push(cx, cy, x, y);
    this.ctx.quadraticCurveTo(cx, cy, x, y);
  }
  bezierCurveTo(c1x, c1y, c2x, c2y, x, y) {
    this.points.push(c1x, c1y, c2x, c2y, x, y);
    this.ctx.bezierCurveTo(c1x, c1y, c2x, c2y, x, y);
  }
  arc(x, y, r, start, end, ccw) {
    this.square(x, y, Math.abs(r));
    this.ctx.arc(x, y, r, start, end, ccw);
  }
  ellipse(x, y, rx, ry, rotation, start, end, ccw) {
    this.square(x, y, Math.max(Math.abs(rx), Math.abs(ry)));
    this.ctx.ellipse(x, y, rx, ry, rotation, start, end, ccw);
  }
  roundRect(x, y, w, h, r) {
    this.points.push(x, y, x + w, y + h);
    this.ctx.roundRect(x, y, w, h, r);
  }
  square(x, y, r) {
    this.points.push(x - r, y - r, x + r, y + r, x - r, y + r, x + r, y - r);
  }
  fill(rule) {
    this.take(0);
    this.ctx.fill(rule);
  }
  stroke() {
    this.take(5 * Math.abs(Number(this.ctx.lineWidth)) || 0);
    this.ctx.stroke();
  }
  // The path's points in device pixels, grown by `reach` (in the path's
  // own units) and 2 pixels.
  take(reach) {
    const p = this.points;
    if (!p.length) return;
    const m = this.ctx.getTransform();
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (let i = 0; i < p.length; i += 2) {
      const x = m.a * p[i] + m.c * p[i + 1] + m.e;
      const y = m.b * p[i] + m.d * p[i + 1] + m.f;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
    const stretch = Math.max(Math.hypot(m.a, m.b), Math.hypot(m.c, m.d));
    const grow = reach * stretch + 2;
    if (!(x0 - grow <= x1 + grow) || !(y0 - grow <= y1 + grow)) {
      // Unreadable numbers: the shape may be anywhere.
      this.box = unite(this.box, { x0: -Infinity, y0: -Infinity, x1: Infinity, y1: Infinity });
      return;
    }
    this.box = unite(this.box, { x0: x0 - grow, y0: y0 - grow, x1: x1 + grow, y1: y1 + grow });
  }
}

// ---------------------------------------------------------------------
// SVG path data. Tokens are command letters and numbers; anything else is
// passed over, one character at a time.

const PATH_NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/y;
const PATH_ARGS = { M: 2, L: 2, H: 1, V: 1, C: 6, S: 4, Q: 4, T: 2, A: 7, Z: 0 };

// The commands and numbers of path data. The two flags of an arc's
// arguments are one digit each, so that minified data such as
// "a8 8 0 1116 0" (flags 1 and 1, then 16) reads as the grammar says.
function pathTokens(d) {
  const tokens = [];
  let arc = false;  // reading an arc command's arguments
  let count = 0;    // numbers read since the command letter
  let i = 0;
  while (i < d.length) {
    const ch = d[i];
    if (/[a-zA-Z]/.test(ch)) {
      tokens.push(ch);
      arc = ch === 'A' || ch === 'a';
      count = 0;
      i++;
      continue;
    }
    if (arc && (ch === '0' || ch === '1') && (count % 7 === 3 || count % 7 === 4)) {
      tokens.push(ch === '1' ? 1 : 0);
      count++;
      i++;
      continue;
    }
    if (/[-+.\d]/.test(ch)) {
      PATH_NUMBER.lastIndex = i;
      const m = PATH_NUMBER.exec(d);
      if (m) {
        tokens.push(parseFloat(m[0]));
        count++;
        i = PATH_NUMBER.lastIndex;
        continue;
      }
    }
    i++;
  }
  return tokens;
}

// Endpoint arc (SVG implementation notes) as an ellipse of the context.
function addArc(ctx, x1, y1, rxIn, ryIn, degrees, large, sweep, x2, y2) {
  let rx = Math.abs(rxIn);
  let ry = Math.abs(ryIn);
  if (x1 === x2 && y1 === y2) return;
  if (rx === 0 || ry === 0) {
    ctx.lineTo(x2, y2);
    return;
  }
  const phi = (degrees * Math.PI) / 180;
  const cos = Math.cos(phi);
  const sin = Math.sin(phi);
  const dx = (x1 - x2) / 2;
  const dy = (y1 - y2) / 2;
  const x1p = cos * dx + sin * dy;
  const y1p = -sin * dx + cos * dy;
  const excess = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (excess > 1) {
    rx *= Math.sqrt(excess);
    ry *= Math.sqrt(excess);
  }
  const num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  let k = den === 0 ? 0 : Math.sqrt(Math.max(0, num / den));
  if (large === sweep) k = -k;
  const cxp = (k * rx * y1p) / ry;
  const cyp = (-k * ry * x1p) / rx;
  const cx = cos * cxp - sin * cyp + (x1 + x2) / 2;
  const cy = sin * cxp + cos * cyp + (y1 + y2) / 2;
  const angle = (ux, uy, vx, vy) => {
    const a = Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return a;
  };
  const start = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  let delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (!sweep && delta > 0) delta -= Math.PI * 2;
  else if (sweep && delta < 0) delta += Math.PI * 2;
  ctx.ellipse(cx, cy, rx, ry, phi, start, start + delta, !sweep);
}

function addPathData(ctx, d) {
  const tokens = pathTokens(d);
  let x = 0;
  let y = 0;
  let startX = 0;
  let startY = 0;
  let command = null;
  let previous = null;
  let controlX = 0;
  let controlY = 0;
  let i = 0;
  while (i < tokens.length) {
    const token = tokens[i];
    if (typeof token === 'string') {
      i++;
      const upper = token.toUpperCase();
      if (!(upper in PATH_ARGS)) {
        command = null;
        continue;
      }
      command = token;
      if (upper === 'Z') {
        ctx.closePath();
        x = startX;
        y = startY;
        previous = 'Z';
      }
      continue;
    }
    if (command === null || command.toUpperCase() === 'Z') {
      i++;
      continue;
    }
    const upper = command.toUpperCase();
    const count = PATH_ARGS[upper];
    const a = [];
    while (a.length < count && i + a.length < tokens.length && typeof tokens[i + a.length] === 'number') a.push(tokens[i + a.length]);
    if (a.length < count) {
      i += Math.max(1, a.length);
      continue;
    }
    i += count;
    const relative = command !== upper;
    const ox = relative ? x : 0;
    const oy = relative ? y : 0;
    switch (upper) {
      case 'M':
        x = ox + a[0];
        y = oy + a[1];
        startX = x;
        startY = y;
        ctx.moveTo(x, y);
        command = relative ? 'l' : 'L';
        break;
      case 'L':
        x = ox + a[0];
        y = oy + a[1];
        ctx.lineTo(x, y);
        break;
      case 'H':
        x = ox + a[0];
        ctx.lineTo(x, y);
        break;
      case 'V':
        y = oy + a[0];
        ctx.lineTo(x, y);
        break;
      case 'C':
        ctx.bezierCurveTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3], ox + a[4], oy + a[5]);
        controlX = ox + a[2];
        controlY = oy + a[3];
        x = ox + a[4];
        y = oy + a[5];
        break;
      case 'S': {
        const smooth = previous === 'C' || previous === 'S';
        const c1x = smooth ? 2 * x - controlX : x;
        const c1y = smooth ? 2 * y - controlY : y;
        ctx.bezierCurveTo(c1x, c1y, ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
        controlX = ox + a[0];
        controlY = oy + a[1];
        x = ox + a[2];
        y = oy + a[3];
        break;
      }
      case 'Q':
        ctx.quadraticCurveTo(ox + a[0], oy + a[1], ox + a[2], oy + a[3]);
        controlX = ox + a[0];
        controlY = oy + a[1];
        x = ox + a[2];
        y = oy + a[3];
        break;
      case 'T': {
        const smooth = previous === 'Q' || previous === 'T';
        controlX = smooth ? 2 * x - controlX : x;
        controlY = smooth ? 2 * y - controlY : y;
        x = ox + a[0];
        y = oy + a[1];
        ctx.quadraticCurveTo(controlX, controlY, x, y);
        break;
      }
      case 'A': {
        const x2 = ox + a[5];
        const y2 = oy + a[6];
        addArc(ctx, x, y, a[0], a[1], a[2], a[3] !== 0, a[4] !== 0, x2, y2);
        x = x2;
        y = y2;
        break;
      }
      default:
        break;
    }
    previous = upper;
  }
}
