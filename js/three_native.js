// three_native.js: replaces three.js's WebGL renderer. On every render the
// scene is written into the shared arrays (frame header, lamps, draw records)
// and new geometry goes to the native side through QZN.geo; the native
// renderer draws from there. Post-processing passes only carry the bloom and
// colour-grade settings to the native bloom.
(function () {
  'use strict';
  if (typeof THREE === 'undefined' || typeof QZN === 'undefined') return;

  // The library's namespace object is read-only: work on a plain copy.
  const T = {};
  for (const key of Object.keys(THREE)) T[key] = THREE[key];
  globalThis.THREE = T;

  // ---------------------------------------------------------------------
  // Array formats
  // ---------------------------------------------------------------------
  const DS = 40;                                   // floats per draw record
  const MAXD = Math.floor(QZN.draws.length / DS);  // 65536 records
  const LS = 16;                                   // floats per lamp record
  const MAXL = Math.floor(QZN.lamps.length / LS);  // 1024 lamps
  const HEAD_LAMPS = 8;
  const CASC = 3;
  const CMAP = 2048;

  const LIT = 1, VCOL = 2, CAST = 4, RECV = 8, BLEND = 16, SRGB = 64, FLIPY = 128,
    VOXEL = 256, NOTONE = 512, ADDITIVE = 1024, FRONT = 8192, BACK = 16384,
    NOFOG = 32768, NOZWRITE = 65536, NOZTEST = 131072, ZBIAS = 262144,
    NEAREST = 524288, WATER = 1048576, GRASS = 2097152, MULTIPLY = 4194304,
    CLAMP = 8388608;
  const FACES = FRONT | BACK;
  const SHADOW_BITS = CAST | RECV;

  // Header slots.
  const H_COUNT = 0, H_VP = 1, H_LIGHT_PROJ = 17, H_SUN_DIR = 33, H_SHADOWS = 36,
    H_SUN_COL = 37, H_SKY = 41, H_GROUND = 45, H_AMBIENT = 49, H_FOG_COL = 53,
    H_FOG_KIND = 56, H_FOG_A = 57, H_FOG_B = 58, H_EXPOSURE = 59, H_CAM = 61,
    H_TONE = 64, H_INV_VP = 72, H_SKY_TOP = 88, H_HAS_SKY = 91, H_SKY_MID = 92,
    H_SKY_MODE = 95, H_SKY_BOT = 96, H_SKY_K = 99, H_ENV = 100, H_ENV_COLS = 101,
    H_ENV_TOP = 104, H_ENV_BOT = 108, H_ENV_GND = 112, H_BACKGROUND = 116,
    H_LIGHTS = 120, H_LIGHT_COUNT = 248, H_BLOOM = 249, H_GRADE = 252,
    H_CASC = 256, H_CSPLIT = 304, H_CASC_COUNT = 307, H_CTEXEL = 308,
    H_SSAO = 311, H_LAMP_COUNT = 312;

  // three.js clip depth -1..1 to the GPU's 0..1.
  const zfix = new T.Matrix4().set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 1);

  const WHITE = new T.Color(1, 1, 1);
  const _m1 = new T.Matrix4(), _m2 = new T.Matrix4(), _m3 = new T.Matrix4();
  const _v1 = new T.Vector3(), _v2 = new T.Vector3(), _v3 = new T.Vector3(),
    _v4 = new T.Vector3(), _v5 = new T.Vector3();
  const _q1 = new T.Quaternion(), _q2 = new T.Quaternion();
  const _sphere = new T.Sphere();
  const _zAxis = new T.Vector3(0, 0, 1);

  function qzOf(o) { return (o && o.userData && o.userData.qz) || null; }
  function kindOf(o) { const q = qzOf(o); return q ? q.kind : undefined; }

  // A number given either plainly or as a shader uniform { value }.
  function valueOf(v) {
    return (v !== null && typeof v === 'object' && 'value' in v) ? v.value : v;
  }

  // Writes a colour given as a three.js Color, a vector or an [r, g, b] list.
  function writeRgb(arr, at, c) {
    c = valueOf(c);
    if (!c) { arr[at] = 0; arr[at + 1] = 0; arr[at + 2] = 0; return; }
    if (c.isColor) { arr[at] = c.r; arr[at + 1] = c.g; arr[at + 2] = c.b; return; }
    if (c.isVector3 || c.isVector4) { arr[at] = c.x; arr[at + 1] = c.y; arr[at + 2] = c.z; return; }
    if (typeof c.length === 'number') { arr[at] = +c[0] || 0; arr[at + 1] = +c[1] || 0; arr[at + 2] = +c[2] || 0; return; }
    if (typeof c === 'number' || typeof c === 'string') {
      const col = new T.Color(c);
      arr[at] = col.r; arr[at + 1] = col.g; arr[at + 2] = col.b;
    }
  }

  function writeMatrix(arr, at, m) {
    const e = m.elements;
    for (let i = 0; i < 16; i++) arr[at + i] = e[i];
  }

  // Sign of the determinant of the upper 3 x 3 of a column-major matrix.
  function mirrored(e, o) {
    o = o || 0;
    const a = e[o], b = e[o + 1], c = e[o + 2], d = e[o + 4], f = e[o + 5], g = e[o + 6],
      h = e[o + 8], i = e[o + 9], j = e[o + 10];
    return a * (f * j - g * i) - d * (b * j - c * i) + h * (b * g - c * f) < 0;
  }

  function faceBits(side, e) {
    if (side === 2) return 0;
    return ((side === 1) !== mirrored(e)) ? BACK : FRONT;
  }

  function tanHalfFov(camera, fallback) {
    const fov = (camera && camera.fov) || fallback;
    return Math.tan(fov * Math.PI / 360);
  }

  function srgbToLinear(c) {
    return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  }

  function placeholder() {
    return typeof __dummy === 'function' ? __dummy() : undefined;
  }

  function lowGfx() {
    const s = typeof __QZ_SETTINGS !== 'undefined' ? __QZ_SETTINGS : null;
    return !!(s && s.quality === 'low') || !!QZN.touch;
  }

  function clock() { return typeof QZN.clock === 'function' ? QZN.clock() : Date.now(); }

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

  // ---------------------------------------------------------------------
  // Texture ids
  // ---------------------------------------------------------------------
  // Textures still alive per canvas or image: the native copy is released
  // only when the last of them is disposed and the element is not shown in
  // the page.
  const imageUsers = new WeakMap();

  function inPage(el) {
    if (typeof document === 'undefined') return false;
    let top = el;
    while (top && top.parentNode) top = top.parentNode;
    return top !== el && (top === document || top === document.documentElement);
  }

  // The texture lets go of its element, which is released when nothing
  // else holds it.
  function releaseImage(t) {
    t.removeEventListener('dispose', onTextureDispose);
    const img = t.__qzImage;
    t.__qzDrop = false;
    t.__qzImage = null;
    if (!img) return;
    const users = imageUsers.get(img);
    if (users) users.delete(t);
    if (!users || users.size === 0) {
      imageUsers.delete(img);
      if (!inPage(img) && typeof img._drop === 'function') img._drop();
    }
  }

  function onTextureDispose(event) { releaseImage(event.target); }

  function texId(t) {
    const img = t && t.image;
    if (!img) return 0;
    if (t.__qzDrop && t.__qzImage !== img) releaseImage(t);  // it shows another element now
    if (typeof img._drop === 'function' && !t.__qzDrop) {
      t.__qzDrop = true;
      t.__qzImage = img;
      let users = imageUsers.get(img);
      if (!users) { users = new Set(); imageUsers.set(img, users); }
      users.add(t);
      t.addEventListener('dispose', onTextureDispose);
    }
    return img._id || 0;
  }

  // ---------------------------------------------------------------------
  // Material cache: flag word and record tail, once per frame
  // ---------------------------------------------------------------------
  const TAIL = 19;  // draw record slots 21-39
  let frameNo = 0;

  function isBasic(m) {
    return !!(m.isMeshBasicMaterial || m.isLineBasicMaterial || m.isPointsMaterial || m.isSpriteMaterial);
  }

  function prep(m) {
    let c = m.__qzc;
    if (c && c.frame === frameNo) return c;
    if (!c) { c = { frame: 0, flags: 0, side: 0, vox: false, tail: new Float32Array(TAIL) }; m.__qzc = c; }
    c.frame = frameNo;
    c.side = m.side || 0;
    const tail = c.tail;
    const qz = qzOf(m);
    if (qz && qz.kind === 'voxel') { c.vox = true; c.flags = 0; return c; }
    c.vox = false;
    const map = m.map || null;
    const tid = texId(map);
    let f = isBasic(m) ? 0 : LIT;
    if (m.vertexColors) f |= VCOL;
    if (m.transparent && ((m.opacity != null && m.opacity < 1) || tid !== 0)) f |= BLEND;
    if (m.fog === false) f |= NOFOG;
    if (m.depthWrite === false) f |= NOZWRITE;
    if (m.depthTest === false) f |= NOZTEST;
    if (m.polygonOffset && (m.polygonOffsetFactor || 0) <= 0 && (m.polygonOffsetUnits || 0) <= 0) f |= ZBIAS;
    if (map) {
      if (map.magFilter === T.NearestFilter) f |= NEAREST;
      if (map.wrapS === T.ClampToEdgeWrapping || map.wrapT === T.ClampToEdgeWrapping) f |= CLAMP;
    }
    if (m.blending === T.AdditiveBlending) f |= BLEND | ADDITIVE;
    else if (m.blending === T.MultiplyBlending ||
      (m.blending === T.CustomBlending && m.blendSrc === T.DstColorFactor && m.blendDst === T.ZeroFactor)) f |= BLEND | MULTIPLY;
    if (m.toneMapped === false) f |= NOTONE;

    tail[0] = m.opacity == null ? 1 : m.opacity;
    if (m.emissive) {
      const k = m.emissiveIntensity == null ? 1 : m.emissiveIntensity;
      tail[1] = m.emissive.r * k; tail[2] = m.emissive.g * k; tail[3] = m.emissive.b * k;
    } else {
      tail[1] = 0; tail[2] = 0; tail[3] = 0;
    }
    tail[4] = m.metalness || 0;
    tail[5] = tid;
    tail[6] = m.alphaTest || 0;
    if (tid !== 0) {
      if (map.matrixAutoUpdate) map.updateMatrix();
      const e = map.matrix.elements;
      tail[7] = e[0]; tail[8] = e[1]; tail[9] = e[3]; tail[10] = e[4]; tail[11] = e[6]; tail[12] = e[7];
      if (map.colorSpace === T.SRGBColorSpace) f |= SRGB;
      if (map.flipY !== false) f |= FLIPY;
    } else {
      tail[7] = 1; tail[8] = 0; tail[9] = 0; tail[10] = 1; tail[11] = 0; tail[12] = 0;
    }
    if (qz && qz.kind === 'grass') {
      f |= GRASS;
      tail[7] = qz.t || 0;
      tail[8] = qz.wind == null ? 1 : qz.wind;
    }
    tail[13] = m.envMapIntensity == null ? 1 : m.envMapIntensity;
    tail[14] = 0;
    if (m.isMeshStandardMaterial) {
      tail[15] = Math.max(m.roughness == null ? 1 : m.roughness, 0.0525);
      tail[16] = m.clearcoat || 0;
      tail[17] = Math.max(m.clearcoatRoughness || 0, 0.0525);
    } else {
      tail[15] = 1; tail[16] = 0; tail[17] = 0;
    }
    tail[18] = 0;
    c.flags = f;
    return c;
  }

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

  // ---------------------------------------------------------------------
  // Meshes
  // ---------------------------------------------------------------------
  const _instanceWorld = new T.Matrix4();

  function isSky(m) {
    return kindOf(m) === 'sky' || !!(m.uniforms && m.uniforms.top);
  }

  function writeMesh(obj) {
    const list = Array.isArray(obj.material) ? obj.material : null;
    const first = list ? list[0] : obj.material;
    if (!first || first.visible === false) return;
    const firstKind = kindOf(first);
    if (first.isShaderMaterial && firstKind !== 'voxel') {
      if (!isSky(first)) { walk.skipped++; walk.reasons.add('shader'); }
      return;
    }
    if (first.map && texId(first.map) === 0) {
      walk.skipped++;
      if (first.map.isDataTexture) walk.reasons.add('datatexture');
    }
    if (!qzOf(first) && first.onBeforeCompile !== T.Material.prototype.onBeforeCompile) {
      walk.reasons.add('onBeforeCompile');
    }
    if (first.clippingPlanes && first.clippingPlanes.length) walk.reasons.add('clipping');
    if (!obj.isInstancedMesh && !obj.isSkinnedMesh && !seen(obj, obj.geometry)) return;

    const water = firstKind === 'water' ? qzOf(first).u : null;
    let g;
    if (water) g = waterGeo(obj, water);
    else if (obj.isSkinnedMesh || hasMorphPose(obj)) g = posedGeo(obj);
    else g = obj.geometry;
    if (!g) return;

    const parts = list && g.groups && g.groups.length ? groupGeos(g) : null;
    const count = parts ? parts.length : 1;
    for (let p = 0; p < count; p++) {
      const m = parts ? list[parts[p].mi] : (list ? list[0] : obj.material);
      if (!m || m.visible === false) continue;
      if (m.isShaderMaterial && kindOf(m) !== 'voxel') continue;
      const gid = geoId(parts ? parts[p].geo : g);
      if (!gid) continue;
      const col = m.color || WHITE;
      if (obj.isInstancedMesh) writeInstances(obj, m, gid, col);
      else if (add(gid, m, obj.matrixWorld, col.r, col.g, col.b, obj) && water) {
        editFlags(WATER, 0);
        const o = (walk.n - 1) * DS;
        QZN.draws[o + 28] = +valueOf(water.uT) || 0;
        QZN.draws[o + 29] = +valueOf(water.uG) || 0;
      }
      if (walk.full) return;
    }
  }

  function writeInstances(obj, m, gid, col) {
    const count = obj.count | 0;
    walk.instances += count;
    const I = obj.instanceMatrix.array;
    const W = obj.matrixWorld.elements;
    if (kindOf(m) === 'voxel') {
      for (let i = 0; i < count; i++) {
        _instanceWorld.fromArray(I, i * 16).premultiply(obj.matrixWorld);
        if (!add(gid, m, _instanceWorld, 1, 1, 1, obj)) return;
      }
      return;
    }
    const c = prep(m);
    const bits = shadowBits(obj) | faceBits(c.side, W);
    const order = obj.renderOrder || 0;
    const tints = obj.instanceColor ? obj.instanceColor.array : null;
    for (let i = 0; i < count; i++) {
      let r = col.r, g = col.g, b = col.b;
      if (tints) { r *= tints[i * 3]; g *= tints[i * 3 + 1]; b *= tints[i * 3 + 2]; }
      if (!addI(gid, c, W, I, i * 16, r, g, b, bits, order)) return;
    }
  }

  // ---------------------------------------------------------------------
  // The walk
  // ---------------------------------------------------------------------
  function visit(obj) {
    if (walk.full) return;
    if (obj.isLOD && obj.autoUpdate !== false) obj.update(walk.camera);
    const m = obj.material;
    if (obj.isSprite) {
      if (m && m.visible !== false) writeSprite(obj);
    } else if (obj.isPoints) {
      if (!m || m.visible === false) return;
      const qz = qzOf(m);
      if (qz && qz.kind === 'particles') writeParticles(obj, qz);
      else writePoints(obj);
    } else if (obj.isLine) {
      if (m && m.visible !== false && !Array.isArray(m)) writeLine(obj);
    } else if (obj.isMesh) {
      writeMesh(obj);
    }
  }

  function writeScene(scene, camera) {
    walk.n = 0; walk.instances = 0; walk.skipped = 0; walk.full = false;
    walk.reasons.clear();
    walk.camera = camera;
    const ce = camera.matrixWorld.elements;
    walk.camPos.set(ce[12], ce[13], ce[14]);
    walk.camRight.set(ce[0], ce[1], ce[2]).normalize();
    walk.camUp.set(ce[4], ce[5], ce[6]).normalize();
    walk.camBack.set(ce[8], ce[9], ce[10]).normalize();
    camera.matrixWorld.decompose(_v1, walk.camQuat, _v2);
    walk.frustum.setFromProjectionMatrix(_m1.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse));
    scene.traverseVisible(visit);
    return walk.n;
  }

  // ---------------------------------------------------------------------
  // Lamps
  // ---------------------------------------------------------------------
  function collectLights(r, scene) {
    const lc = { scene: scene, children: scene.children.length, frame: frameNo, sun: null,
      lamps: [], packs: [], sky: null, skyMode: 3, skyK: 1 };
    scene.traverseVisible(function (o) {
      if (o.isMesh && o.material && o.material.isShaderMaterial && o.material.uniforms) {
        if (!lc.sky) {
          const m = o.material, qz = qzOf(m);
          if (qz && qz.kind === 'sky') {
            lc.sky = m.uniforms; lc.skyMode = qz.mode === 'h2' ? 2 : 3; lc.skyK = qz.k == null ? 1 : qz.k;
          } else if (m.uniforms.top && m.uniforms.mid && m.uniforms.bot) {
            lc.sky = m.uniforms; lc.skyMode = 3; lc.skyK = 1;
          }
        }
        return;
      }
      const qz = qzOf(o);
      if (qz && qz.kind === 'lights') { lc.packs.push(o); return; }
      if (o.isDirectionalLight) { if (!lc.sun) lc.sun = o; }
      else if (o.isHemisphereLight || o.isAmbientLight || o.isPointLight || o.isSpotLight) lc.lamps.push(o);
    });
    r._lc = lc;
    return lc;
  }

  function writeLamp(arr, o, light) {
    const e = light.matrixWorld.elements, k = light.intensity;
    arr[o] = e[12]; arr[o + 1] = e[13]; arr[o + 2] = e[14];
    arr[o + 3] = light.distance || 0;
    arr[o + 4] = light.color.r * k; arr[o + 5] = light.color.g * k; arr[o + 6] = light.color.b * k;
    arr[o + 7] = light.decay == null ? 2 : light.decay;
    if (light.isSpotLight) {
      light.target.updateMatrixWorld();
      _v1.setFromMatrixPosition(light.target.matrixWorld).sub(_v2.set(e[12], e[13], e[14])).normalize();
      arr[o + 8] = _v1.x; arr[o + 9] = _v1.y; arr[o + 10] = _v1.z;
      arr[o + 11] = Math.cos(light.angle);
      arr[o + 12] = Math.cos(light.angle * (1 - (light.penumbra || 0)));
    } else {
      arr[o + 8] = 0; arr[o + 9] = 0; arr[o + 10] = 0; arr[o + 11] = -2; arr[o + 12] = 0;
    }
  }

  const frameLamps = [];
  function writeLamps(lc, head, camPos) {
    let sr = 0, sg = 0, sb = 0, gr = 0, gg = 0, gb = 0, ar = 0, ag = 0, ab = 0;
    frameLamps.length = 0;
    for (const l of lc.lamps) {
      if (l.visible === false) continue;
      const k = l.intensity;
      if (l.isHemisphereLight) {
        sr += l.color.r * k; sg += l.color.g * k; sb += l.color.b * k;
        gr += l.groundColor.r * k; gg += l.groundColor.g * k; gb += l.groundColor.b * k;
      } else if (l.isAmbientLight) {
        ar += l.color.r * k; ag += l.color.g * k; ab += l.color.b * k;
      } else if (k > 0) {
        frameLamps.push(l);
      }
    }
    if (frameLamps.length > HEAD_LAMPS) {
      for (const l of frameLamps) {
        const e = l.matrixWorld.elements;
        const dx = e[12] - camPos.x, dy = e[13] - camPos.y, dz = e[14] - camPos.z;
        l._qzd = dx * dx + dy * dy + dz * dz;
      }
      frameLamps.sort(function (a, b) { return a._qzd - b._qzd; });
    }
    const nearest = Math.min(HEAD_LAMPS, frameLamps.length);
    for (let i = 0; i < nearest; i++) writeLamp(head, H_LIGHTS + i * LS, frameLamps[i]);
    head[H_LIGHT_COUNT] = nearest;

    const lamps = QZN.lamps;
    let total = 0;
    for (const l of frameLamps) {
      if (total >= MAXL) break;
      writeLamp(lamps, total * LS, l);
      total++;
    }
    for (const pack of lc.packs) {
      const qz = qzOf(pack), list = qz && qz.list;
      if (!list) continue;
      const avail = Math.floor(list.length / 8);
      const count = qz.count == null ? avail : Math.min(qz.count, avail);
      for (let i = 0; i < count && total < MAXL; i++) {
        const s = i * 8;
        if (!(list[s + 4] + list[s + 5] + list[s + 6] > 0)) continue;
        const o = total * LS;
        for (let j = 0; j < 8; j++) lamps[o + j] = list[s + j];
        lamps[o + 8] = 0; lamps[o + 9] = 0; lamps[o + 10] = 0; lamps[o + 11] = -2; lamps[o + 12] = 0;
        total++;
      }
    }
    head[H_LAMP_COUNT] = total;
    head[H_SKY] = sr; head[H_SKY + 1] = sg; head[H_SKY + 2] = sb;
    head[H_GROUND] = gr; head[H_GROUND + 1] = gg; head[H_GROUND + 2] = gb;
    head[H_AMBIENT] = ar; head[H_AMBIENT + 1] = ag; head[H_AMBIENT + 2] = ab;
  }

  // ---------------------------------------------------------------------
  // Sun and shadow cascades
  // ---------------------------------------------------------------------
  const cascadeCameras = [];
  for (let c = 0; c < CASC; c++) cascadeCameras.push(new T.OrthographicCamera());
  const _lightProj = new T.Matrix4();
  const _sunDir = new T.Vector3();
  const _centre = new T.Vector3();

  function writeSun(sun, head, shadows) {
    if (!sun) {
      _lightProj.identity();
      head[H_SUN_DIR] = 0; head[H_SUN_DIR + 1] = 1; head[H_SUN_DIR + 2] = 0;
      head[H_SHADOWS] = 0;
      head[H_SUN_COL] = 0; head[H_SUN_COL + 1] = 0; head[H_SUN_COL + 2] = 0;
    } else {
      sun.target.updateMatrixWorld();
      const cam = sun.shadow.camera;
      cam.updateProjectionMatrix();
      sun.shadow.updateMatrices(sun);
      _lightProj.multiplyMatrices(zfix, cam.projectionMatrix).multiply(cam.matrixWorldInverse);
      _sunDir.setFromMatrixPosition(sun.matrixWorld)
        .sub(_v1.setFromMatrixPosition(sun.target.matrixWorld)).normalize();
      head[H_SUN_DIR] = _sunDir.x; head[H_SUN_DIR + 1] = _sunDir.y; head[H_SUN_DIR + 2] = _sunDir.z;
      head[H_SHADOWS] = shadows ? 1 : 0;
      const k = sun.intensity;
      head[H_SUN_COL] = sun.color.r * k; head[H_SUN_COL + 1] = sun.color.g * k; head[H_SUN_COL + 2] = sun.color.b * k;
    }
    writeMatrix(head, H_LIGHT_PROJ, _lightProj);
  }

  // Cascade cuts between the camera's near plane and at most 200 m.
  function cascadeCuts(camera) {
    const n = Math.max(camera.near || 0.1, 0.05);
    const f = Math.min(camera.far || 200, 200);
    const cuts = [n];
    for (let i = 1; i <= CASC; i++) {
      cuts.push(0.75 * n * Math.pow(f / n, i / CASC) + 0.25 * (n + (f - n) * i / CASC));
    }
    return cuts;
  }

  function writeCascades(camera, head, L) {
    const cuts = cascadeCuts(camera);
    const ty = Math.tan((camera.fov || 60) * Math.PI / 360);
    const tx = ty * (camera.aspect || 1.6);
    for (let c = 0; c < CASC; c++) {
      const a = cuts[c], b = cuts[c + 1], zc = (a + b) / 2;
      let r = Math.max(Math.sqrt((a * tx) * (a * tx) + (a * ty) * (a * ty) + (zc - a) * (zc - a)),
        Math.sqrt((b * tx) * (b * tx) + (b * ty) * (b * ty) + (b - zc) * (b - zc)));
      r = Math.ceil(r * 1.04 * 4) / 4;
      _centre.set(0, 0, -zc).applyMatrix4(camera.matrixWorld);
      const texel = 2 * r / CMAP;
      const cc = cascadeCameras[c];
      if (Math.abs(L.y) > 0.99) cc.up.set(0, 0, 1); else cc.up.set(0, 1, 0);
      cc.position.copy(_centre).addScaledVector(L, r + 120);
      cc.lookAt(_centre);
      cc.updateMatrixWorld();
      const o = _v1.set(0, 0, 0).applyMatrix4(cc.matrixWorldInverse);
      // Centre the window on the origin's offset from the texel grid, so the
      // world origin (and so every point) lands on whole texels.
      const sx = o.x - texel * Math.round(o.x / texel);
      const sy = o.y - texel * Math.round(o.y / texel);
      cc.left = -r + sx; cc.right = r + sx; cc.top = r + sy; cc.bottom = -r + sy;
      cc.near = 0.5; cc.far = 2 * r + 240;
      cc.updateProjectionMatrix();
      _m2.multiplyMatrices(zfix, cc.projectionMatrix).multiply(cc.matrixWorldInverse);
      writeMatrix(head, H_CASC + 16 * c, _m2);
      head[H_CSPLIT + c] = b;
      head[H_CTEXEL + c] = texel;
    }
    head[H_CASC_COUNT] = CASC;
  }

  // ---------------------------------------------------------------------
  // The frame header
  // ---------------------------------------------------------------------
  const _viewProj = new T.Matrix4(), _invViewProj = new T.Matrix4(), _camPos = new T.Vector3();
  const _bg = new Float32Array(3);

  function toneMappingCode(tm) {
    if (tm === T.ACESFilmicToneMapping) return 1;
    if (tm === T.NeutralToneMapping) return 2;
    return 0;
  }

  function renderScreen(r, scene, camera) {
    const prof = typeof __QZ_PROF !== 'undefined' && !!__QZ_PROF;
    const t0 = prof ? clock() : 0;
    if (scene.matrixWorldAutoUpdate !== false) scene.updateMatrixWorld();
    if (camera.parent === null && camera.matrixWorldAutoUpdate !== false) camera.updateMatrixWorld();
    const t1 = prof ? clock() : 0;

    const head = QZN.head;
    _viewProj.multiplyMatrices(zfix, camera.projectionMatrix).multiply(camera.matrixWorldInverse);
    const ce = camera.matrixWorld.elements;
    const camPos = _camPos.set(ce[12], ce[13], ce[14]);

    frameNo++;
    let lc = r._lc;
    if (!lc || lc.scene !== scene || lc.children !== scene.children.length || frameNo - lc.frame >= 4) {
      lc = collectLights(r, scene);
    }
    writeLamps(lc, head, camPos);

    const sun = lc.sun;
    const shadows = !!(sun && sun.castShadow && r.shadowMap.enabled === true);
    const economy = lowGfx();
    writeMatrix(head, H_VP, _viewProj);
    writeSun(sun, head, shadows);
    head[H_SSAO] = economy ? 0 : 1;
    walk.shadows = shadows;
    if (shadows && !economy) {
      writeCascades(camera, head, _sunDir);
      const far = cascadeCameras[CASC - 1];
      walk.shadowFrustum.setFromProjectionMatrix(_m3.multiplyMatrices(far.projectionMatrix, far.matrixWorldInverse));
    } else {
      writeMatrix(head, H_CASC, _lightProj);
      head[H_CSPLIT] = 1000000000;
      head[H_CASC_COUNT] = 1;
      const right = sun && sun.shadow && sun.shadow.camera && sun.shadow.camera.right;
      head[H_CTEXEL] = 2 * (right || 35) / CMAP;
      if (shadows) {
        const sc = sun.shadow.camera;
        walk.shadowFrustum.setFromProjectionMatrix(_m3.multiplyMatrices(sc.projectionMatrix, sc.matrixWorldInverse));
      }
    }

    const fog = scene.fog;
    if (fog && fog.isFogExp2) {
      head[H_FOG_KIND] = 2; writeRgb(head, H_FOG_COL, fog.color);
      head[H_FOG_A] = fog.density; head[H_FOG_B] = 0;
    } else if (fog && fog.isFog) {
      head[H_FOG_KIND] = 1; writeRgb(head, H_FOG_COL, fog.color);
      head[H_FOG_A] = fog.near; head[H_FOG_B] = fog.far || 0;
    } else {
      head[H_FOG_KIND] = 0;
    }

    head[H_CAM] = camPos.x; head[H_CAM + 1] = camPos.y; head[H_CAM + 2] = camPos.z;
    head[H_TONE] = toneMappingCode(r.toneMapping);
    head[H_EXPOSURE] = r.toneMappingExposure;

    const bloom = r._bloom, grade = r._grade;
    head[H_BLOOM] = bloom ? bloom.strength : 0;
    head[H_BLOOM + 1] = bloom ? bloom.radius : 0;
    head[H_BLOOM + 2] = bloom ? bloom.threshold : 0;
    const names = ['contrast', 'sat', 'vig', 'warm'];
    for (let i = 0; i < 4; i++) {
      head[H_GRADE + i] = bloom && grade && grade[names[i]] ? +valueOf(grade[names[i]]) || 0 : 0;
    }

    const bg = scene.background && scene.background.isColor ? scene.background : r._clear;
    writeRgb(_bg, 0, bg);
    head[H_BACKGROUND] = _bg[0]; head[H_BACKGROUND + 1] = _bg[1]; head[H_BACKGROUND + 2] = _bg[2];

    _invViewProj.copy(_viewProj).invert();
    writeMatrix(head, H_INV_VP, _invViewProj);

    if (lc.sky) {
      const u = lc.sky;
      writeRgb(head, H_SKY_TOP, u.top);
      head[H_HAS_SKY] = 1;
      writeRgb(head, H_SKY_MID, u.mid || u.bot);
      head[H_SKY_MODE] = lc.skyMode;
      writeRgb(head, H_SKY_BOT, u.bot);
      head[H_SKY_K] = lc.skyK;
    } else {
      for (const at of [H_SKY_TOP, H_SKY_MID, H_SKY_BOT]) {
        head[at] = _bg[0]; head[at + 1] = _bg[1]; head[at + 2] = _bg[2];
      }
      head[H_HAS_SKY] = 0; head[H_SKY_MODE] = 3; head[H_SKY_K] = 1;
    }

    const env = scene.environment;
    const envQz = env ? qzOf(env) : null;
    if (envQz && envQz.kind === 'env') {
      head[H_ENV_COLS] = 1;
      writeRgb(head, H_ENV_TOP, envQz.top);
      writeRgb(head, H_ENV_BOT, envQz.bot);
      writeRgb(head, H_ENV_GND, envQz.gnd);
    } else {
      head[H_ENV_COLS] = 0;
    }
    head[H_ENV] = env ? (scene.environmentIntensity == null ? 1 : scene.environmentIntensity) : 0;

    const n = writeScene(scene, camera);
    head[H_COUNT] = n;
    r.info.render.calls = n;
    r.info.render.frame += 1;
    r.info.skipped = walk.skipped;

    if (prof) profile(r, clock() - t0, t1 - t0, n, walk.instances);
    fallbackCheck(r);
  }

  // ---------------------------------------------------------------------
  // Profiling and fallback detection
  // ---------------------------------------------------------------------
  function profile(r, total, matrices, records, instances) {
    const pf = r._pf || (r._pf = { frames: 0, total: 0, matrices: 0, records: 0, instances: 0 });
    pf.frames++; pf.total += total; pf.matrices += matrices; pf.records += records; pf.instances += instances;
    if (pf.frames < 60) return;
    const k = pf.frames;
    QZN.log('three_native: ' + (pf.total / k).toFixed(2) + ' мс/кадр (матрицы three ' +
      (pf.matrices / k).toFixed(2) + '), записей ' + Math.round(pf.records / k) +
      ', из них инстансов ' + Math.round(pf.instances / k));
    pf.frames = 0; pf.total = 0; pf.matrices = 0; pf.records = 0; pf.instances = 0;
  }

  function fallbackCheck(r) {
    const reasons = Array.from(walk.reasons);
    r.info.unsupported = reasons;
    const fallback = typeof __QZ_FALLBACK !== 'undefined' && !!__QZ_FALLBACK;
    if (reasons.length === 0 || !fallback) { r._unsup = 0; return; }
    r._unsup += 1;
    if (r._unsup > 30) QZN.quit(3, reasons.join(','));
  }

  // ---------------------------------------------------------------------
  // NativeRenderer
  // ---------------------------------------------------------------------
  class NativeRenderer {
    constructor(options) {
      options = options || {};
      const canvas = options.canvas ||
        (typeof document !== 'undefined' ? document.createElement('canvas') : {});
      canvas._is3d = true;
      this.domElement = canvas;
      this.shadowMap = { enabled: false, type: 0, autoUpdate: true, needsUpdate: false };
      this.toneMapping = T.NoToneMapping;
      this.toneMappingExposure = 1;
      this.outputColorSpace = T.SRGBColorSpace;
      this.info = {
        render: { calls: 0, triangles: 0, frame: 0 },
        memory: { geometries: 0, textures: 0 },
        programs: [], skipped: 0, unsupported: [], reset: function () {},
      };
      this.autoClear = true;
      this._clear = new T.Color(0, 0, 0);
      this._clearAlpha = undefined;
      this._pr = 1;
      this.capabilities = { isWebGL2: true, maxTextures: 16, getMaxAnisotropy: function () { return 1; } };
      this._target = null;
      this._lc = null;
      this._bloom = null;
      this._grade = null;
      this._unsup = 0;
      this._pf = null;
      this._loop = null;
      // Members of the WebGL renderer that are not here (cube maps, PMREM
      // internals, extensions) read as placeholders, so engine code keeps
      // running. `then` stays undefined: the renderer is not a promise.
      return new Proxy(this, {
        get: function (target, key, receiver) {
          if (typeof key === 'symbol' || key in target) return Reflect.get(target, key, receiver);
          if (key === 'then') return undefined;
          const value = placeholder();
          target[key] = value;
          return value;
        },
      });
    }

    setSize(w, h, updateStyle) {
      const style = this.domElement.style;
      if (updateStyle !== false && style) { style.width = w + 'px'; style.height = h + 'px'; }
    }
    getSize(target) {
      target = target || new T.Vector2();
      return target.set(QZN.width / this._pr, QZN.height / this._pr);
    }
    setPixelRatio(ratio) { this._pr = ratio; }
    getPixelRatio() { return this._pr; }
    setClearColor(c, a) {
      this._clear.set(c);
      if (a !== null && a !== undefined) this._clearAlpha = a;
    }
    getClearColor(target) { return (target || new T.Color()).copy(this._clear); }
    getClearAlpha() { return this._clearAlpha === undefined ? 1 : this._clearAlpha; }
    setRenderTarget(rt) { this._target = rt || null; }
    getRenderTarget() { return this._target; }

    // WebGL reads rows bottom-up; the pixels are kept top row first.
    readRenderTargetPixels(rt, x, y, w, h, buf) {
      const src = rt && rt._qzPixels;
      if (!src || !buf) return;
      const W = rt.width, H = rt.height;
      const x0 = Math.max(0, x | 0), x1 = Math.min(W, (x | 0) + (w | 0));
      if (x1 <= x0) return;
      for (let r = 0; r < h; r++) {
        const sr = H - 1 - (y + r);
        if (sr < 0 || sr >= H) continue;
        const from = (sr * W + x0) * 4, to = r * w * 4 + (x0 - x) * 4;
        const len = Math.min((x1 - x0) * 4, buf.length - to, src.length - from);
        if (len <= 0) continue;
        buf.set(src.subarray(from, from + len), to);
      }
    }

    setAnimationLoop(f) {
      const token = f ? { f: f } : null;
      this._loop = token;
      if (!token) return;
      const self = this;
      function tick(time) {
        if (self._loop !== token) return;
        f(time);
        if (self._loop === token) requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    }

    compile() {}
    dispose() {}
    clear() {}
    getContext() { return null; }

    render(scene, camera) {
      if (!scene || !camera) return;
      if (this._target) { renderToTarget(this, scene, camera); return; }
      renderScreen(this, scene, camera);
    }
  }

  // A render into a target draws it at once through QZN.renderTarget and
  // puts the screen frame's records, header and lamps back afterwards.
  function renderToTarget(r, scene, camera) {
    const rt = r._target;
    if (!(rt.width > 0 && rt.height > 0) || typeof QZN.renderTarget !== 'function' ||
        rt.isWebGLCubeRenderTarget) return;
    if (typeof __flushCanvases === 'function') __flushCanvases();
    const head = QZN.head, draws = QZN.draws, lamps = QZN.lamps;
    const drawCount = Math.min(Math.max(head[H_COUNT] | 0, 0), MAXD);
    const lampCount = Math.min(Math.max(head[H_LAMP_COUNT] | 0, 0), MAXL);
    const savedDraws = draws.slice(0, drawCount * DS);
    const savedHead = head.slice();
    const savedLamps = lamps.slice(0, lampCount * LS);
    r._target = null;
    try {
      renderScreen(r, scene, camera);
      const pixels = QZN.renderTarget(draws, head, head[H_COUNT], rt.width, rt.height,
        r._clear.r, r._clear.g, r._clear.b, r.getClearAlpha());
      if (pixels) rt._qzPixels = pixels;
    } finally {
      r._target = rt;
      draws.set(savedDraws);
      head.set(savedHead);
      lamps.set(savedLamps);
    }
  }

  // ---------------------------------------------------------------------
  // Post-processing stand-ins
  // ---------------------------------------------------------------------
  class EffectComposer {
    constructor(renderer) {
      this.renderer = renderer;
      this.passes = [];
      this.renderTarget1 = {};
      this.renderTarget2 = {};
    }
    addPass(p) { this.passes.push(p); }
    removePass(p) { this.passes = this.passes.filter(function (q) { return q !== p; }); }
    setSize() {}
    setPixelRatio() {}
    dispose() {}
    render() {
      let renderPass = null, bloom = null, grade = null;
      for (const p of this.passes) {
        if (!p || p.enabled === false) continue;
        if (p.isRenderPass) renderPass = p;
        else if (p.isUnrealBloomPass) bloom = p;
        else if (p.isShaderPass && p.uniforms && p.uniforms.contrast && p.uniforms.vig) grade = p.uniforms;
      }
      if (!renderPass) return;
      const r = this.renderer;
      r._bloom = bloom;
      r._grade = grade;
      try {
        r.render(renderPass.scene, renderPass.camera);
      } finally {
        r._bloom = null;
        r._grade = null;
      }
    }
  }

  class RenderPass {
    constructor(scene, camera) {
      this.scene = scene; this.camera = camera; this.enabled = true; this.isRenderPass = true;
    }
    dispose() {}
  }

  class UnrealBloomPass {
    constructor(resolution, strength, radius, threshold) {
      this.resolution = resolution;
      this.strength = strength == null ? 1 : strength;
      this.radius = radius || 0;
      this.threshold = threshold || 0;
      this.enabled = true;
      this.isUnrealBloomPass = true;
    }
    dispose() {}
  }

  class OutputPass {
    constructor() { this.enabled = true; }
    dispose() {}
  }

  class ShaderPass {
    constructor(shader) {
      this.uniforms = (shader && shader.uniforms) || {};
      this.enabled = true;
      this.isShaderPass = true;
    }
    dispose() {}
  }

  T.NativeRenderer = NativeRenderer;
  T.WebGLRenderer = NativeRenderer;
  T.EffectComposer = EffectComposer;
  T.RenderPass = RenderPass;
  T.UnrealBloomPass = UnrealBloomPass;
  T.OutputPass = OutputPass;
  T.ShaderPass = ShaderPass;
})();
