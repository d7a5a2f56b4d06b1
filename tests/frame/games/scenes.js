// Scenes written straight into the shared arrays, without three.js: one
// per settings mode ("quad", "depth", "transparent", "lamp", "shadow",
// "noshadow"). Square quads from one geometry; the camera looks down -z
// from (0, 0, 5) unless the scene says otherwise. The window is expected
// to be square.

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

// A quad's world matrix: the unit quad (x, y in -0.5..0.5, facing +z)
// scaled, optionally laid flat facing +y, and moved.
function quadWorld(centre, width, height, flat) {
  if (flat) return [width, 0, 0, 0, 0, 0, -height, 0, 0, 1, 0, 0, centre[0], centre[1], centre[2], 1];
  return [width, 0, 0, 0, 0, height, 0, 0, 0, 0, 1, 0, centre[0], centre[1], centre[2], 1];
}

// ---- Flag bits and slots of the shared arrays ----

var LIT = 1, CAST = 4, RECV = 8, BLEND = 16;

function writeRecord(index, record) {
  var d = QZN.draws, o = index * 40;
  for (var i = 0; i < 40; i++) d[o + i] = 0;
  d[o] = 1;  // geometry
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
  var lamps = scene.lamps || [];
  for (var n = 0; n < lamps.length; n++) {
    writeLamp(h, 120 + 16 * n, lamps[n]);
    writeLamp(QZN.lamps, 16 * n, lamps[n]);
  }
  h[248] = lamps.length;
  h[312] = lamps.length;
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

var mode = (window.__QZ_SETTINGS || {}).mode || 'quad';
var scene = SCENES[mode];
var uploaded = false;

function frame() {
  if (!uploaded) {
    QZN.geo(1, new Float32Array([-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0]),
            new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), null, new Uint32Array([0, 1, 2, 0, 2, 3]));
    uploaded = true;
  }
  for (var i = 0; i < scene.records.length; i++) writeRecord(i, scene.records[i]);
  writeHeader(scene, scene.records.length);
}
