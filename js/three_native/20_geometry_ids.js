// ---------------------------------------------------------------------
// Geometry ids and change detection
// ---------------------------------------------------------------------
let nextGeometryId = 1;

function attributeVersion(a) {
  return a.isInterleavedBufferAttribute ? a.data.version : a.version;
}

function sameAttribute(a, sent, version) {
  return (a || null) === sent && (!a || attributeVersion(a) === version);
}

// The attributes and versions a geometry was last sent with: a replaced
// attribute or a bumped version of any of them (normals included) resends.
function sameAsSent(g, s) {
  const a = g.attributes;
  return !!s && sameAttribute(a.position, s.position, s.positionVersion) &&
    sameAttribute(a.normal, s.normal, s.normalVersion) && sameAttribute(a.color, s.color, s.colorVersion) &&
    sameAttribute(a.uv, s.uv, s.uvVersion) && sameAttribute(a.tint, s.tint, s.tintVersion) &&
    sameAttribute(a.lamp, s.lamp, s.lampVersion) && sameAttribute(g.index, s.index, s.indexVersion);
}

function sentRecord(g) {
  const a = g.attributes;
  const version = (x) => (x ? attributeVersion(x) : 0);
  return {
    position: a.position || null, positionVersion: version(a.position),
    normal: a.normal || null, normalVersion: version(a.normal),
    color: a.color || null, colorVersion: version(a.color),
    uv: a.uv || null, uvVersion: version(a.uv),
    tint: a.tint || null, tintVersion: version(a.tint),
    lamp: a.lamp || null, lampVersion: version(a.lamp),
    index: g.index || null, indexVersion: version(g.index),
  };
}

function plainFloats(a, size) {
  return !a.isInterleavedBufferAttribute && !a.normalized && a.itemSize === size &&
    a.array instanceof Float32Array && a.array.length === a.count * size;
}

// The attribute's floats, unchanged when possible, else copied through its
// accessors (3 components: z = 0 for 2-component attributes).
function floatsOf(a, size) {
  if (!a) return null;
  if (plainFloats(a, size)) return a.array;
  const n = a.count, out = new Float32Array(n * size);
  for (let i = 0; i < n; i++) {
    out[i * size] = a.getX(i);
    if (size > 1) out[i * size + 1] = a.itemSize > 1 ? a.getY(i) : 0;
    if (size > 2) out[i * size + 2] = a.itemSize > 2 ? a.getZ(i) : 0;
  }
  return out;
}

function onGeometryDispose(event) {
  const g = event.target;
  g.removeEventListener('dispose', onGeometryDispose);
  if (g.__qzId) QZN.dropGeo(g.__qzId);
  g.__qzId = 0;
  g.__qzVer = -1;
  g.__qzSent = null;
}

function geoId(g) {
  const attrs = g && g.attributes;
  const pos = attrs && attrs.position;
  if (!pos) return 0;
  const color = attrs.color, uv = attrs.uv, tint = attrs.tint, lamp = attrs.lamp, index = g.index;
  const version = attributeVersion(pos) +
    (color ? 10000 * attributeVersion(color) : 0) +
    (uv ? 1000000 * attributeVersion(uv) : 0) +
    (tint ? 100000 * attributeVersion(tint) : 0) +
    (lamp ? 300000 * attributeVersion(lamp) : 0) +
    (index ? 100000000 * index.version : 0);
  if (g.__qzId && g.__qzVer === version && sameAsSent(g, g.__qzSent)) return g.__qzId;
  if (!g.__qzId) {
    g.__qzId = nextGeometryId++;
    g.addEventListener('dispose', onGeometryDispose);
  }
  let colours = color ? floatsOf(color, 3) : null;
  let tints = null, lamps = null;
  if (tint) {
    colours = null;
    if (plainFloats(tint, 1) && (!lamp || plainFloats(lamp, 1))) {
      tints = tint.array;
      lamps = lamp ? lamp.array : null;
    } else {
      const n = pos.count;
      colours = new Float32Array(n * 3);
      for (let i = 0; i < n; i++) {
        colours[i * 3] = i < tint.count ? tint.getX(i) : 1;
        colours[i * 3 + 1] = lamp && i < lamp.count ? lamp.getX(i) : 0;
      }
    }
  }
  let indices = null;
  if (index) indices = index.array instanceof Uint32Array ? index.array : Uint32Array.from(index.array);
  QZN.geo(g.__qzId, floatsOf(pos, 3), floatsOf(attrs.normal, 3), colours, indices,
    floatsOf(uv, 2), tints, lamps);
  g.__qzVer = version;
  g.__qzSent = sentRecord(g);
  return g.__qzId;
}
