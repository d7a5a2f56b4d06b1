// ---------------------------------------------------------------------
// Record writers
// ---------------------------------------------------------------------
// Per-frame state of the walk.
const walk = {
  n: 0, instances: 0, skipped: 0, full: false, reasons: new Set(),
  camera: null, camPos: new T.Vector3(), camRight: new T.Vector3(), camUp: new T.Vector3(),
  camBack: new T.Vector3(), camQuat: new T.Quaternion(),
  frustum: new T.Frustum(), shadowFrustum: new T.Frustum(), shadows: false,
};

function shadowBits(o) {
  return (o.castShadow ? CAST : 0) | (o.receiveShadow ? RECV : 0);
}

function writeTail(d, o, tail) {
  for (let i = 0; i < TAIL; i++) d[o + 21 + i] = tail[i];
}

// One record with the world matrix given as 16 column-major floats.
function add(gid, m, world, r, g, b, obj) {
  if (walk.n >= MAXD) { walk.full = true; return false; }
  const d = QZN.draws, o = walk.n * DS, e = world.elements || world;
  d[o] = gid;
  for (let i = 0; i < 16; i++) d[o + 2 + i] = e[i];
  const c = prep(m);
  if (c.vox) { addVox(o, m, e, obj); walk.n++; return true; }
  d[o + 1] = c.flags | shadowBits(obj) | faceBits(c.side, e);
  d[o + 18] = r; d[o + 19] = g; d[o + 20] = b;
  writeTail(d, o, c.tail);
  d[o + 35] = obj.renderOrder || 0;
  walk.n++;
  return true;
}

// Engine blocks: the tail carries the day light, night factor, alpha cut
// and window tiles of the voxel material.
function addVox(o, m, e, obj) {
  const d = QZN.draws, u = m.uniforms || {};
  const map = valueOf(u.map) || null;
  const tid = texId(map);
  let f = shadowBits(obj) | VOXEL | NOTONE | VCOL | faceBits(m.side || 0, e);
  if (m.transparent) f |= BLEND;
  if (tid !== 0) {
    if (map.colorSpace === T.SRGBColorSpace) f |= SRGB;
    if (map.flipY !== false) f |= FLIPY;
  }
  d[o + 1] = f;
  d[o + 18] = 1; d[o + 19] = 1; d[o + 20] = 1; d[o + 21] = 1;
  d[o + 22] = +valueOf(u.uDay) || 0;
  d[o + 23] = +valueOf(u.uNight) || 0;
  d[o + 24] = +valueOf(u.uCut) || 0;
  d[o + 25] = 0;
  d[o + 26] = tid;
  d[o + 27] = 0;
  const win = valueOf(u.uWin);
  d[o + 28] = win ? win.x || 0 : 0; d[o + 29] = win ? win.y || 0 : 0;
  d[o + 30] = win ? win.z || 0 : 0; d[o + 31] = win ? win.w || 0 : 0;
  d[o + 32] = 0; d[o + 33] = 0; d[o + 34] = 0;
  d[o + 35] = obj.renderOrder || 0;
  d[o + 36] = 1; d[o + 37] = 0; d[o + 38] = 0; d[o + 39] = 0;
}

// One instance: world = W x I, element by element; bits holds the mesh's
// shadow and face bits (instance matrices never change the faces).
function addI(gid, c, W, I, io, r, g, b, bits, order) {
  if (walk.n >= MAXD) { walk.full = true; return false; }
  const d = QZN.draws, o = walk.n * DS;
  d[o] = gid;
  d[o + 1] = c.flags | bits;
  for (let col = 0; col < 4; col++) {
    const i0 = I[io + col * 4], i1 = I[io + col * 4 + 1], i2 = I[io + col * 4 + 2], i3 = I[io + col * 4 + 3];
    for (let row = 0; row < 4; row++) {
      d[o + 2 + col * 4 + row] = W[row] * i0 + W[4 + row] * i1 + W[8 + row] * i2 + W[12 + row] * i3;
    }
  }
  d[o + 18] = r; d[o + 19] = g; d[o + 20] = b;
  writeTail(d, o, c.tail);
  d[o + 35] = order;
  walk.n++;
  return true;
}

function editFlags(set, clear) {
  const o = (walk.n - 1) * DS + 1, d = QZN.draws;
  d[o] = (d[o] | set) & ~clear;
}

// ---------------------------------------------------------------------
// Culling
// ---------------------------------------------------------------------
function seen(obj, g) {
  if (obj.frustumCulled === false) return true;
  if (!g || !g.attributes || !g.attributes.position) return true;
  if (g.boundingSphere === null || g.boundingSphere === undefined) g.computeBoundingSphere();
  _sphere.copy(g.boundingSphere).applyMatrix4(obj.matrixWorld);
  if (walk.frustum.intersectsSphere(_sphere)) return true;
  return walk.shadows && !!obj.castShadow && walk.shadowFrustum.intersectsSphere(_sphere);
}
