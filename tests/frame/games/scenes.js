// Scenes written straight into the shared arrays, without three.js: one
// per settings mode ("quad", "depth", "transparent", "lamp", "shadow",
// "noshadow", "lamps20", "bright", "glow", "noglow", "box", "boxao",
// "plane", "planeao", "corner", "cornerao", "bar", "barao"). Square quads and a unit cube; the camera looks down
// -z from (0, 0, 5) unless the scene says otherwise. The window is
// expected to be square.

'use strict';

// ---- Matrices: 16 floats, column-major, as three.js keeps them ----

function multiply(a, b) {
  var out = new Array(16);
  for (var col = 0; col < 4; col++) {
    for (var row = 0; row < 4; row++) {
      var sum = 0;
      for (var k = 0; k < 4; k++) sum += a[k * 4 + row] * b[col * 4 + k];
      out[col * 4 + row] = sum;
    }
  }
  return out;
}

// three.js clip depth -1..1 to 0..1.
var DEPTH_FIX = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 1];

function perspective(fovDegrees, aspect, near, far) {
  var f = 1 / Math.tan(fovDegrees * Math.PI / 360);
  return [f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / (near - far), -1,
          0, 0, 2 * far * near / (near - far), 0];
}

function orthographic(half, near, far) {
  return [1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (far - near), 0,
          0, 0, -(far + near) / (far - near), 1];
}

// The inverse of a 4 × 4 matrix by cofactors.
function invert(m) {
  var inv = new Array(16);
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  var det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  for (var i = 0; i < 16; i++) inv[i] /= det;
  return inv;
}

function sub(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
function dot(a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
function normalize(a) { var l = Math.sqrt(dot(a, a)); return [a[0] / l, a[1] / l, a[2] / l]; }

// The inverse of a camera's world matrix at eye looking at target.
function lookAt(eye, target, up) {
  var z = normalize(sub(eye, target));
  var x = normalize(cross(up, z));
  var y = cross(z, x);
  return [x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
          -dot(x, eye), -dot(y, eye), -dot(z, eye), 1];
}

// A cube's world matrix: the unit cube (-0.5..0.5) scaled and moved.
function boxWorld(centre, size) {
  return [size[0], 0, 0, 0, 0, size[1], 0, 0, 0, 0, size[2], 0, centre[0], centre[1], centre[2], 1];
}

// A quad's world matrix: the unit quad (x, y in -0.5..0.5, facing +z)
// scaled, optionally laid flat facing +y, and moved.
function quadWorld(centre, width, height, flat) {
  if (flat) return [width, 0, 0, 0, 0, 0, -height, 0, 0, 1, 0, 0, centre[0], centre[1], centre[2], 1];
  return [width, 0, 0, 0, 0, height, 0, 0, 0, 0, 1, 0, centre[0], centre[1], centre[2], 1];
}

// ---- Flag bits and slots of the shared arrays ----

var LIT = 1, CAST = 4, RECV = 8, BLEND = 16;
var QUAD = 1, BOX = 2;

function writeRecord(index, record) {
  var d = QZN.draws, o = index * 40;
  for (var i = 0; i < 40; i++) d[o + i] = 0;
  d[o] = record.geometry || QUAD;
  d[o + 1] = record.flags || 0;
  for (var k = 0; k < 16; k++) d[o + 2 + k] = record.world[k];
  var c = record.colour;
  d[o + 18] = c[0]; d[o + 19] = c[1]; d[o + 20] = c[2];
  d[o + 21] = record.opacity === undefined ? 1 : record.opacity;
  d[o + 28] = 1; d[o + 31] = 1;  // uv transform
  d[o + 34] = 1;                 // env intensity
  d[o + 36] = 1;                 // roughness
}

function writeLamp(array, offset, lamp) {
  for (var i = 0; i < 16; i++) array[offset + i] = 0;
  array[offset] = lamp.position[0]; array[offset + 1] = lamp.position[1]; array[offset + 2] = lamp.position[2];
  array[offset + 4] = lamp.colour[0]; array[offset + 5] = lamp.colour[1]; array[offset + 6] = lamp.colour[2];
  array[offset + 3] = lamp.distance || 0;
  array[offset + 7] = 2;    // decay
  array[offset + 11] = -2;  // not a spot light
}

function writeHeader(scene, records) {
  var h = QZN.head;
  for (var i = 0; i < h.length; i++) h[i] = 0;
  h[0] = records;
  var aspect = QZN.width / QZN.height;
  var eye = scene.eye || [0, 0, 5];
  var vp = multiply(DEPTH_FIX, multiply(perspective(scene.fov || 90, aspect, 0.1, 100),
                                        lookAt(eye, scene.target || [0, 0, 0], [0, 1, 0])));
  for (var k = 0; k < 16; k++) { h[1 + k] = vp[k]; h[17 + k] = k % 5 === 0 ? 1 : 0; }
  var sun = scene.sun || [0, 1, 0];
  h[33] = sun[0]; h[34] = sun[1]; h[35] = sun[2];
  var sunColour = scene.sunColour || [0, 0, 0];
  h[37] = sunColour[0]; h[38] = sunColour[1]; h[39] = sunColour[2];
  var sky = scene.hemisphere || [0, 0, 0];
  h[41] = sky[0]; h[42] = sky[1]; h[43] = sky[2];
  h[45] = sky[0]; h[46] = sky[1]; h[47] = sky[2];
  h[59] = 1;  // exposure
  h[61] = eye[0]; h[62] = eye[1]; h[63] = eye[2];
  h[95] = 3; h[99] = 1;  // sky mode and factor, no sky
  h[116] = 0.2; h[117] = 0.4; h[118] = 0.6;  // background, linear
  h[307] = 1;  // one cascade
  if (scene.shadow) {
    var light = multiply(DEPTH_FIX, multiply(orthographic(5, 0.1, 30),
                                             lookAt([sun[0] * 10, sun[1] * 10, sun[2] * 10], [0, 0, 0], [0, 1, 0])));
    for (var j = 0; j < 16; j++) { h[17 + j] = light[j]; h[256 + j] = light[j]; }
    h[36] = scene.shadow === 'on' ? 1 : 0;
    h[304] = 100;        // the cascade's far distance
    h[308] = 10 / 2048;  // its texel size in metres
  }
  // The header holds the first eight lamps (scenes list the nearest
  // first); the lamp array holds them all.
  var lamps = scene.lamps || [];
  for (var n = 0; n < lamps.length; n++) {
    if (n < 8) writeLamp(h, 120 + 16 * n, lamps[n]);
    writeLamp(QZN.lamps, 16 * n, lamps[n]);
  }
  h[248] = Math.min(lamps.length, 8);
  h[312] = lamps.length;
  var inv = invert(vp);
  for (var v = 0; v < 16; v++) h[72 + v] = inv[v];
  if (scene.toneMapping) h[64] = scene.toneMapping;
  if (scene.bloom) {
    for (var b = 0; b < 3; b++) h[249 + b] = scene.bloom[b];
  }
  if (scene.grade) {
    for (var g = 0; g < 4; g++) h[252 + g] = scene.grade[g];
  }
  h[311] = scene.ao ? 1 : 0;
}

// ---- The scenes ----

var SCENES = {
  // A red quad over x -2.5..0, y 0..2.5, and a green bar 1.5 pixels wide
  // (in a 128-pixel window) whose middle column is fully covered.
  quad: {
    records: [
      { world: quadWorld([-1.25, 1.25, 0], 2.5, 2.5), colour: [1, 0, 0] },
      { world: quadWorld([1.2890625, 0, 0], 0.12, 5), colour: [0, 1, 0] },
    ],
  },
  // The near blue quad is written first; the far yellow one must not
  // cover it.
  depth: {
    records: [
      { world: quadWorld([0.5, 0, 1], 3, 2), colour: [0, 0, 1] },
      { world: quadWorld([-1.5, 0, -1], 5, 2), colour: [1, 1, 0] },
    ],
  },
  // Half-transparent white in front of opaque red, written first.
  transparent: {
    records: [
      { world: quadWorld([0.5, 0, 1], 3, 2), colour: [1, 1, 1], opacity: 0.5, flags: BLEND },
      { world: quadWorld([-1, 0, 0], 4, 3), colour: [1, 0, 0] },
    ],
  },
  // A lit white wall and one white lamp in front of its left part.
  lamp: {
    records: [{ world: quadWorld([0, 0, 0], 6, 4), colour: [1, 1, 1], flags: LIT }],
    lamps: [{ position: [-1.5, 0, 1.5], colour: [10, 10, 10] }],
  },
  // A ground quad, and a caster 1 above the origin; the sun shines from
  // (0, 1, -1), so the shadow falls on z 0..2, in front of the caster.
  shadow: {
    eye: [0, 6, 6],
    fov: 60,
    sun: normalize([0, 1, -1]),
    sunColour: [3, 3, 3],
    hemisphere: [0.15, 0.15, 0.15],
    shadow: 'on',
    records: [
      { world: quadWorld([0, 0, 0], 8, 8, true), colour: [1, 1, 1], flags: LIT | RECV },
      { world: quadWorld([0, 1, 0], 2, 2, true), colour: [0.5, 0.5, 0.5], flags: LIT | CAST },
    ],
  },
};
SCENES.noshadow = Object.assign({}, SCENES.shadow, { shadow: 'off' });

// Twenty small lit quads on a 5 × 4 grid, each with its own lamp 0.5 in
// front of its centre reaching 0.8: the header holds only the first eight
// lamps, so quads 8 to 19 are lit through the light clusters alone. Quad i
// sits at column i % 5, row i / 5 (from the top).
SCENES.lamps20 = { records: [], lamps: [] };
for (var q = 0; q < 20; q++) {
  var qx = (q % 5 - 2) * 1.5, qy = (1.5 - Math.floor(q / 5)) * 1.5;
  SCENES.lamps20.records.push({ world: quadWorld([qx, qy, 0], 1, 1), colour: [1, 1, 1], flags: LIT });
  SCENES.lamps20.lamps.push({ position: [qx, qy, 0.5], colour: [2, 2, 2], distance: 0.8 });
}

// A white quad over x -1..1, y -1..1 on the dark background, tone-mapped,
// alone, with bloom (strength 1.5, radius 0.5, threshold 0.5), or with
// bloom strength 0 and a colour grade that must then do nothing.
SCENES.bright = { records: [{ world: quadWorld([0, 0, 0], 2, 2), colour: [4, 4, 4] }], toneMapping: 1 };
SCENES.glow = Object.assign({}, SCENES.bright, { bloom: [1.5, 0.5, 0.5] });
SCENES.noglow = Object.assign({}, SCENES.bright, { bloom: [0, 0.5, 0.5], grade: [1.5, 0.2, 1, 0.1] });

// A lit ground 8 × 8 with a unit cube standing on its centre, seen from
// (0, 1.2, 4), its top against the sky above the ground's far edge. With
// and without ambient occlusion, and the ground alone.
SCENES.box = {
  eye: [0, 1.2, 4],
  target: [0, 0.6, 0],
  fov: 60,
  sun: normalize([0.3, 1, 0.5]),
  sunColour: [2, 2, 2],
  hemisphere: [0.5, 0.5, 0.5],
  records: [
    { world: quadWorld([0, 0, 0], 8, 8, true), colour: [0.8, 0.8, 0.8], flags: LIT },
    { geometry: BOX, world: boxWorld([0, 0.5, 0], [1, 1, 1]), colour: [0.8, 0.3, 0.2], flags: LIT },
  ],
};
SCENES.boxao = Object.assign({}, SCENES.box, { ao: true });
SCENES.plane = Object.assign({}, SCENES.box, { records: SCENES.box.records.slice(0, 1) });
SCENES.planeao = Object.assign({}, SCENES.plane, { ao: true });

// Two walls 2 wide and 1 high meeting in an inside corner along the y
// axis, seen from (2.5, 1.5, 2.5) with nothing but sky around: the
// darkened crease runs up to where the walls end against the sky.
SCENES.corner = {
  eye: [2.5, 1.5, 2.5],
  target: [0, 0.5, 0],
  fov: 60,
  sun: normalize([0.3, 1, 0.5]),
  sunColour: [2, 2, 2],
  hemisphere: [0.5, 0.5, 0.5],
  records: [
    { world: [0, 0, -2, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0.5, 1, 1], colour: [0.8, 0.8, 0.8], flags: LIT },
    { world: quadWorld([1, 0.5, 0], 2, 1), colour: [0.8, 0.8, 0.8], flags: LIT },
  ],
};
SCENES.cornerao = Object.assign({}, SCENES.corner, { ao: true });

// An orange bar exactly one pixel column wide (column 64, x 0 to 10 / 128)
// and 3 high in front of the sky: its pixels have sky on both sides.
SCENES.bar = { records: [{ world: quadWorld([0.0390625, 0, 0], 0.078125, 3), colour: [1, 0.5, 0.2] }] };
SCENES.barao = Object.assign({}, SCENES.bar, { ao: true });

// The unit cube: four corners per face, counter-clockwise seen from outside.
function uploadCube() {
  var positions = [], normals = [], indices = [];
  var axes = [[0, 1, 2], [1, 2, 0], [2, 0, 1]];
  for (var a = 0; a < 3; a++) {
    for (var sign = -1; sign <= 1; sign += 2) {
      var n = axes[a][0], u = axes[a][sign > 0 ? 1 : 2], w = axes[a][sign > 0 ? 2 : 1];
      var first = positions.length / 3;
      var corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]];
      for (var c = 0; c < 4; c++) {
        var p = [0, 0, 0], normal = [0, 0, 0];
        p[n] = 0.5 * sign; p[u] = 0.5 * corners[c][0]; p[w] = 0.5 * corners[c][1];
        normal[n] = sign;
        positions.push(p[0], p[1], p[2]);
        normals.push(normal[0], normal[1], normal[2]);
      }
      indices.push(first, first + 1, first + 2, first, first + 2, first + 3);
    }
  }
  QZN.geo(BOX, new Float32Array(positions), new Float32Array(normals), null, new Uint32Array(indices));
}

var mode = (window.__QZ_SETTINGS || {}).mode || 'quad';
var scene = SCENES[mode];
var uploaded = false;

function frame() {
  if (!uploaded) {
    QZN.geo(QUAD, new Float32Array([-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0]),
            new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), null, new Uint32Array([0, 1, 2, 0, 2, 3]));
    uploadCube();
    uploaded = true;
  }
  for (var i = 0; i < scene.records.length; i++) writeRecord(i, scene.records[i]);
  writeHeader(scene, scene.records.length);
}
