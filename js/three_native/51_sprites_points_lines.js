// ---------------------------------------------------------------------
// Sprites, particles, points, lines
// ---------------------------------------------------------------------
const _spritePos = new T.Vector3(), _spriteScale = new T.Vector3(), _spriteMatrix = new T.Matrix4(),
  _centreShift = new T.Matrix4();

function writeSprite(s) {
  const sm = s.material;
  s.matrixWorld.decompose(_spritePos, _q1, _spriteScale);
  if (sm.rotation) _q1.copy(walk.camQuat).multiply(_q2.setFromAxisAngle(_zAxis, sm.rotation));
  else _q1.copy(walk.camQuat);
  _spriteMatrix.compose(_spritePos, _q1, _spriteScale);
  const c = s.center;
  if (c && (c.x !== 0.5 || c.y !== 0.5)) {
    _spriteMatrix.multiply(_centreShift.makeTranslation(0.5 - c.x, 0.5 - c.y, 0));
  }
  const m = derivedMaterial(sm, { alphaTest: sm.alphaTest || 0.01, transparent: true, metalness: 0 });
  const col = sm.color || WHITE;
  const gid = geoId(quadGeometry());
  if (add(gid, m, _spriteMatrix, col.r, col.g, col.b, s)) editFlags(BLEND, FACES);
}

function writeParticles(p, qz) {
  const a = p.geometry && p.geometry.attributes;
  if (!a || !a.position || !a.aColor || !a.aSize || !a.aAlpha) return;
  const src = p.material;
  const m = derivedMaterial(src, {
    opacity: 1, transparent: true, map: partMap(qz.shape | 0), alphaTest: 0.01,
    metalness: 0, depthWrite: false,
  });
  const additive = src.blending === T.AdditiveBlending;
  const gid = geoId(quadGeometry());
  const W = p.matrixWorld.elements;
  const pos = a.position, colour = a.aColor, size = a.aSize, alpha = a.aAlpha;
  for (let i = 0, n = pos.count; i < n; i++) {
    if (walk.n >= MAXD) { walk.full = true; break; }
    const s = size.getX(i), al = alpha.getX(i);
    if (!(s > 0) || !(al >= 0.01)) continue;
    const x = pos.getX(i), y = pos.getY(i), z = pos.getZ(i);
    const wx = W[0] * x + W[4] * y + W[8] * z + W[12];
    const wy = W[1] * x + W[5] * y + W[9] * z + W[13];
    const wz = W[2] * x + W[6] * y + W[10] * z + W[14];
    facingMatrix(_quadMatrix, wx, wy, wz, s);
    if (!add(gid, m, _quadMatrix, srgbToLinear(colour.getX(i)), srgbToLinear(colour.getY(i)),
      srgbToLinear(colour.getZ(i)), p)) break;
    QZN.draws[(walk.n - 1) * DS + 21] = al;
    editFlags(BLEND | NOZWRITE | (additive ? ADDITIVE : 0), SHADOW_BITS | FACES);
  }
}

function writePoints(p) {
  const src = p.material, g = p.geometry;
  const pos = g && g.attributes && g.attributes.position;
  if (!pos) return;
  if (src.isShaderMaterial) { walk.reasons.add('shader'); return; }
  const m = derivedMaterial(src, { alphaTest: src.alphaTest || 0.01 });
  const additive = src.blending === T.AdditiveBlending;
  const colours = src.vertexColors ? g.attributes.color : null;
  const base = src.color || WHITE;
  const th = tanHalfFov(walk.camera, 50);
  const fixedPixels = src.sizeAttenuation === false;
  const pixel = 2 * th / screenHeight();
  const gid = geoId(quadGeometry());
  const W = p.matrixWorld.elements, cam = walk.camPos;
  const start = g.drawRange.start, end = Math.min(pos.count, start + g.drawRange.count);
  for (let i = start; i < end; i++) {
    if (walk.n >= MAXD) { walk.full = true; break; }
    const x = pos.getX(i), y = pos.getY(i), z = pos.getZ(i);
    const wx = W[0] * x + W[4] * y + W[8] * z + W[12];
    const wy = W[1] * x + W[5] * y + W[9] * z + W[13];
    const wz = W[2] * x + W[6] * y + W[10] * z + W[14];
    let size;
    if (fixedPixels) {
      const dist = Math.hypot(wx - cam.x, wy - cam.y, wz - cam.z);
      size = src.size * pixel * Math.max(0.01, dist);
    } else {
      size = src.size * th;
    }
    facingMatrix(_quadMatrix, wx, wy, wz, size);
    let r = base.r, gg = base.g, b = base.b;
    if (colours) { r *= colours.getX(i); gg *= colours.getY(i); b *= colours.getZ(i); }
    if (!add(gid, m, _quadMatrix, r, gg, b, p)) break;
    editFlags(BLEND | (additive ? ADDITIVE : 0), SHADOW_BITS);
  }
}

const _lineMatrix = new Float32Array(16);
function writeLine(l) {
  const src = l.material, g = l.geometry;
  const pos = g && g.attributes && g.attributes.position;
  if (!pos) return;
  const step = l.isLineSegments ? 2 : 1;
  const opacity = src.opacity == null ? 1 : src.opacity;
  const transparent = !!src.transparent || opacity < 1;
  const m = derivedMaterial(src, { opacity: opacity, transparent: transparent, side: T.DoubleSide });
  const col = src.color || WHITE;
  const width = 3 * tanHalfFov(walk.camera, 50) / screenHeight();
  const gid = geoId(quadGeometry());
  const cam = walk.camPos;
  const index = g.index;
  const total = index ? index.count : pos.count;
  const start = g.drawRange.start, end = Math.min(total, start + g.drawRange.count);
  const a = _v1, b = _v2, v = _v3, x = _v4, z = _v5;
  const e = _lineMatrix;
  for (let i = start; i + 1 < end; i += step) {
    if (walk.n >= MAXD) { walk.full = true; break; }
    const ia = index ? index.getX(i) : i, ib = index ? index.getX(i + 1) : i + 1;
    a.fromBufferAttribute(pos, ia).applyMatrix4(l.matrixWorld);
    b.fromBufferAttribute(pos, ib).applyMatrix4(l.matrixWorld);
    b.sub(a);                             // b now holds the segment b - a
    const len = b.length();
    if (len < 0.00001) continue;
    const mx = a.x + b.x * 0.5, my = a.y + b.y * 0.5, mz = a.z + b.z * 0.5;
    v.set(cam.x - mx, cam.y - my, cam.z - mz);
    const w = width * Math.max(0.05, v.length());
    x.crossVectors(b, v);
    if (x.lengthSq() < 1e-10) continue;
    x.normalize().multiplyScalar(w);
    z.crossVectors(x, b).normalize();
    e[0] = x.x; e[1] = x.y; e[2] = x.z; e[3] = 0;
    e[4] = b.x; e[5] = b.y; e[6] = b.z; e[7] = 0;
    e[8] = z.x; e[9] = z.y; e[10] = z.z; e[11] = 0;
    e[12] = mx; e[13] = my; e[14] = mz; e[15] = 1;
    if (!add(gid, m, e, col.r, col.g, col.b, l)) break;
    editFlags(transparent ? BLEND : 0, SHADOW_BITS);
  }
}
