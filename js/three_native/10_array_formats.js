// three_native.js: replaces three.js's WebGL renderer. On every render the
// scene is written into the shared arrays (frame header, lamps, draw records)
// and new geometry goes to the native side through QZN.geo; the native
// renderer draws from there. Post-processing passes only carry the bloom and
// colour-grade settings to the native bloom. The build joins the files of
// js/three_native/ in name order into one script (tools/join_script.js).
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
const MAX_TARGET_SIDE = 2048;                    // render targets are drawn at most this wide and high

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
