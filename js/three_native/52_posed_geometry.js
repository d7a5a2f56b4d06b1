// ---------------------------------------------------------------------
// Posed, animated and split geometry
// ---------------------------------------------------------------------
const posedCopies = new WeakMap();
const waterCopies = new WeakMap();
const groupCache = new WeakMap();

function copyGroups(dst, src) {
  dst.clearGroups();
  for (const gr of src.groups) dst.addGroup(gr.start, gr.count, gr.materialIndex);
}

function hasMorphPose(obj) {
  const g = obj.geometry, inf = obj.morphTargetInfluences;
  if (!g || !g.morphAttributes || !g.morphAttributes.position || !inf) return false;
  for (let i = 0; i < inf.length; i++) if (Math.abs(inf[i]) > 0.001) return true;
  return false;
}

// A copy with its own positions and normals; everything else is shared.
function ownCopy(src, shared) {
  const g = new T.BufferGeometry();
  const pos = src.attributes.position;
  g.setAttribute('position', new T.BufferAttribute(new Float32Array(pos.count * 3), 3));
  for (const name of shared) if (src.attributes[name]) g.setAttribute(name, src.attributes[name]);
  g.setIndex(src.index);
  copyGroups(g, src);
  return g;
}

function posedGeo(obj) {
  const src = obj.geometry;
  let entry = posedCopies.get(obj);
  if (!entry || entry.src !== src || entry.position !== src.attributes.position ||
      entry.index !== src.index) {
    if (entry) entry.geo.dispose();
    entry = { src: src, position: src.attributes.position, index: src.index,
      geo: ownCopy(src, ['uv', 'color']) };
    posedCopies.set(obj, entry);
  }
  const g = entry.geo, out = g.attributes.position;
  const arr = out.array;
  for (let i = 0, n = out.count; i < n; i++) {
    obj.getVertexPosition(i, _v1);
    arr[i * 3] = _v1.x; arr[i * 3 + 1] = _v1.y; arr[i * 3 + 2] = _v1.z;
  }
  out.needsUpdate = true;
  g.computeVertexNormals();
  return g;
}

function waterGeo(obj, u) {
  const src = obj.geometry;
  let entry = waterCopies.get(obj);
  if (!entry || entry.src !== src || entry.position !== src.attributes.position) {
    if (entry) entry.geo.dispose();
    const g = ownCopy(src, ['uv']);
    g.attributes.position.array.set(floatsOf(src.attributes.position, 3));
    if (src.attributes.normal) g.setAttribute('normal', src.attributes.normal.clone());
    entry = { src: src, position: src.attributes.position, geo: g, t: NaN };
    waterCopies.set(obj, entry);
  }
  const t = +valueOf(u.uT) || 0, amp = +valueOf(u.uA) || 0;
  if (t !== entry.t && amp !== 0) {
    entry.t = t;
    const from = src.attributes.position, to = entry.geo.attributes.position, arr = to.array;
    for (let i = 0, n = from.count; i < n; i++) {
      const x = from.getX(i), y = from.getY(i), z = from.getZ(i);
      arr[i * 3] = x; arr[i * 3 + 1] = y;
      arr[i * 3 + 2] = z + (Math.sin(0.35 * x + 1.6 * t) * 0.55 + Math.cos(0.3 * y + 1.2 * t) * 0.45) * amp;
    }
    to.needsUpdate = true;
    entry.geo.computeVertexNormals();
  }
  return entry.geo;
}

// One sub-geometry per group, each with its own slice of the index.
function groupGeos(g) {
  const pos = g.attributes.position, index = g.index;
  let entry = groupCache.get(g);
  if (entry && entry.count === g.groups.length && entry.position === pos && entry.index === index &&
      entry.indexVersion === (index ? index.version : -1)) return entry.parts;
  if (entry) for (const part of entry.parts) part.geo.dispose();
  const total = index ? index.count : pos.count;
  const parts = [];
  for (const gr of g.groups) {
    const start = Math.max(0, gr.start), end = Math.min(total, start + gr.count);
    const n = Math.max(0, end - start);
    const slice = new Uint32Array(n);
    for (let i = 0; i < n; i++) slice[i] = index ? index.getX(start + i) : start + i;
    const sub = new T.BufferGeometry();
    for (const name of Object.keys(g.attributes)) sub.setAttribute(name, g.attributes[name]);
    sub.setIndex(new T.BufferAttribute(slice, 1));
    parts.push({ geo: sub, mi: gr.materialIndex || 0 });
  }
  entry = { count: g.groups.length, position: pos, index: index,
    indexVersion: index ? index.version : -1, parts: parts };
  groupCache.set(g, entry);
  return parts;
}
