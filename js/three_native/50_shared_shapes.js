// ---------------------------------------------------------------------
// Shared quad, derived basic materials, particle shapes
// ---------------------------------------------------------------------
let quad = null;
function quadGeometry() {
  if (!quad) quad = new T.PlaneGeometry(1, 1);
  return quad;
}

// Sprites, points and lines are drawn as quads with a basic material made
// from theirs; one derived material per source material.
const derived = new WeakMap();
function derivedMaterial(src, settings) {
  let entry = derived.get(src);
  if (!entry) { entry = { m: new T.MeshBasicMaterial(), frame: -1 }; derived.set(src, entry); }
  const m = entry.m;
  if (entry.frame === frameNo) return m;  // made already this frame
  entry.frame = frameNo;
  m.color.setRGB(1, 1, 1);
  m.opacity = src.opacity == null ? 1 : src.opacity;
  m.map = src.map || null;
  m.alphaTest = src.alphaTest || 0;
  m.fog = src.fog;
  m.depthWrite = src.depthWrite;
  m.depthTest = src.depthTest;
  m.blending = src.blending;
  m.transparent = !!src.transparent;
  m.side = T.FrontSide;
  m.toneMapped = src.toneMapped;
  m.vertexColors = false;
  Object.assign(m, settings);
  return m;
}

function smoothstep(e0, e1, x) {
  const t = Math.min(Math.max((x - e0) / (e1 - e0), 0), 1);
  return t * t * (3 - 2 * t);
}

function shapeAlpha(k, px, py) {
  const d = Math.sqrt(px * px + py * py);
  if (k === 1) return smoothstep(0.1, 0, Math.abs(px)) * smoothstep(0.5, 0.25, Math.abs(py));
  if (k === 2) {
    const h = Math.sqrt((px + 0.15) * (px + 0.15) + (py + 0.15) * (py + 0.15));
    return Math.min(1, smoothstep(0.5, 0.42, d) * smoothstep(0.28, 0.4, d) + 0.8 * smoothstep(0.2, 0, h));
  }
  if (k === 3) return Math.max(Math.abs(px), 1.6 * Math.abs(py)) <= 0.42 ? 1 : 0;
  return smoothstep(0.5, 0, d);
}

const shapes = [];
function partMap(k) {
  k = (k === 1 || k === 2 || k === 3) ? k : 0;
  if (shapes[k]) return shapes[k];
  const canvas = document.createElement('canvas');
  canvas.width = 32; canvas.height = 32;
  const ctx = canvas.getContext('2d');
  const img = ctx.createImageData(32, 32);
  for (let y = 0; y < 32; y++) {
    for (let x = 0; x < 32; x++) {
      const a = shapeAlpha(k, (x + 0.5) / 32 - 0.5, (y + 0.5) / 32 - 0.5);
      const o = (y * 32 + x) * 4;
      img.data[o] = 255; img.data[o + 1] = 255; img.data[o + 2] = 255;
      img.data[o + 3] = Math.round(255 * a);
    }
  }
  ctx.putImageData(img, 0, 0);
  const tex = new T.CanvasTexture(canvas);
  tex.colorSpace = T.SRGBColorSpace;
  shapes[k] = tex;
  return tex;
}

// Camera-facing quad of the given size at (x, y, z).
function facingMatrix(out, x, y, z, size) {
  const e = out, r = walk.camRight, u = walk.camUp, b = walk.camBack;
  e[0] = r.x * size; e[1] = r.y * size; e[2] = r.z * size; e[3] = 0;
  e[4] = u.x * size; e[5] = u.y * size; e[6] = u.z * size; e[7] = 0;
  e[8] = b.x * size; e[9] = b.y * size; e[10] = b.z * size; e[11] = 0;
  e[12] = x; e[13] = y; e[14] = z; e[15] = 1;
  return out;
}
const _quadMatrix = new Float32Array(16);

function screenHeight() {
  return (QZN.height || 1) / (QZN.scale || 1);
}
