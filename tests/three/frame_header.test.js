// The frame header, lamps, cascades, render targets and the renderer object,
// checked against three.js's own matrices.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const { THREE, QZN, runFrame } = load({ fallback: true });

const zfix = new THREE.Matrix4().set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 1);

function near(actual, expected, eps, what) {
  assert.equal(actual.length, expected.length, what);
  for (let i = 0; i < expected.length; i++) {
    assert.ok(Math.abs(actual[i] - expected[i]) <= eps * Math.max(1, Math.abs(expected[i])),
      `${what}[${i}]: ${actual[i]} vs ${expected[i]}`);
  }
}

function slots(from, count) { return Array.from(QZN.head.subarray(from, from + count)); }

function camera() {
  const cam = new THREE.PerspectiveCamera(55, 16 / 9, 0.3, 500);
  cam.position.set(3, 4, 12);
  cam.lookAt(1, 0.5, -2);
  return cam;
}

test('view-projection is the depth fix times three.js projection times view', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const cam = camera();
  scene.add(cam);  // a camera with a parent is updated through the scene
  cam.rotation.z = 0.2;
  r.render(scene, cam);
  const vp = new THREE.Matrix4().multiplyMatrices(zfix, cam.projectionMatrix).multiply(cam.matrixWorldInverse);
  near(slots(1, 16), vp.elements, 1e-5, 'view_proj');
  near(slots(72, 16), vp.clone().invert().elements, 1e-4, 'inv_vp');
  near(slots(61, 3), [3, 4, 12], 1e-6, 'cam');
  // A point on the near plane maps to depth 0, one on the far plane to 1.
  const p = new THREE.Vector3(0, 0, -0.3).applyMatrix4(cam.matrixWorld);
  const q = new THREE.Vector3(0, 0, -500).applyMatrix4(cam.matrixWorld);
  const m = new THREE.Matrix4().fromArray(slots(1, 16));
  assert.ok(Math.abs(p.applyMatrix4(m).z) < 1e-4);
  assert.ok(Math.abs(q.applyMatrix4(m).z - 1) < 1e-3);
});

test('the nearest 8 of 9 lamps reach the header, all 9 reach the lamp array', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const cam = new THREE.PerspectiveCamera();
  const distances = [9, 2, 7, 30, 4, 1, 6, 5, 3];
  distances.forEach((d, i) => {
    const l = new THREE.PointLight(0xffffff, i + 1, 50, 1.5);
    l.position.set(d, 0, 0);
    scene.add(l);
  });
  r.render(scene, cam);
  assert.equal(QZN.head[248], 8);
  assert.equal(QZN.head[312], 9);
  const xs = [];
  for (let i = 0; i < 8; i++) xs.push(QZN.head[120 + i * 16]);
  assert.deepEqual(xs, [1, 2, 3, 4, 5, 6, 7, 9]);
  const lamp = Array.from(QZN.head.subarray(120, 136));
  // The lamp at x = 1 is the sixth light: intensity 6, distance 50, decay 1.5.
  assert.deepEqual(lamp.slice(0, 13), [1, 0, 0, 50, 6, 6, 6, 1.5, 0, 0, 0, -2, 0]);
  const all = [];
  for (let i = 0; i < 9; i++) all.push(QZN.lamps[i * 16]);
  assert.deepEqual(all, [1, 2, 3, 4, 5, 6, 7, 9, 30]);
});

test('a spot lamp carries its direction and cone', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const spot = new THREE.SpotLight(0xff8000, 2, 20, Math.PI / 6, 0.5, 1);
  spot.position.set(0, 10, 0);
  spot.target.position.set(10, 0, 0);
  scene.add(spot, spot.target, new THREE.PointLight(0xffffff, 0));  // intensity 0: no lamp
  r.render(scene, new THREE.PerspectiveCamera());
  assert.equal(QZN.head[248], 1);
  const l = slots(120, 16);
  near(l.slice(0, 13), [0, 10, 0, 20, 2, 2 * new THREE.Color(0xff8000).g, 0, 1,
    Math.SQRT1_2, -Math.SQRT1_2, 0, Math.cos(Math.PI / 6), Math.cos(Math.PI / 12)], 1e-5, 'spot');
});

test('light packs add their lamps, skipping black ones, within the count', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const pack = new THREE.Object3D();
  pack.userData.qz = {
    kind: 'lights', count: 5,
    list: [1, 2, 3, 10, 1, 1, 1, 2, 4, 5, 6, 8, 0, 0, 0, 2, 7, 8, 9, 6, 0.5, 0, 0, 1],
  };
  scene.add(pack, new THREE.PointLight(0xffffff, 1));
  r.render(scene, new THREE.PerspectiveCamera());
  assert.equal(QZN.head[312], 3);
  assert.equal(QZN.head[248], 1);  // packs never reach the header
  assert.deepEqual(Array.from(QZN.lamps.subarray(16, 29)), [1, 2, 3, 10, 1, 1, 1, 2, 0, 0, 0, -2, 0]);
  assert.deepEqual(Array.from(QZN.lamps.subarray(32, 40)), [7, 8, 9, 6, 0.5, 0, 0, 1]);
});

test('ambient and hemisphere lights are summed; fog, tone mapping and background', () => {
  const r = new THREE.WebGLRenderer();
  r.toneMapping = THREE.ACESFilmicToneMapping;
  r.toneMappingExposure = 1.4;
  const scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 0.5), new THREE.AmbientLight(0xffffff, 0.25));
  scene.add(new THREE.HemisphereLight(0xff0000, 0x0000ff, 2));
  scene.fog = new THREE.Fog(0x00ff00, 5, 80);
  scene.background = new THREE.Color(0.2, 0.3, 0.4);
  r.render(scene, new THREE.PerspectiveCamera());
  near(slots(49, 3), [0.75, 0.75, 0.75], 1e-6, 'ambient');
  near(slots(41, 3), [2, 0, 0], 1e-6, 'sky');
  near(slots(45, 3), [0, 0, 2], 1e-6, 'ground');
  near(slots(53, 6), [0, 1, 0, 1, 5, 80], 1e-6, 'fog');
  assert.equal(QZN.head[64], 1);
  near([QZN.head[59]], [1.4], 1e-6, 'exposure');
  near(slots(116, 3), [0.2, 0.3, 0.4], 1e-6, 'background');
  assert.equal(QZN.head[91], 0);
  near(slots(88, 3), [0.2, 0.3, 0.4], 1e-6, 'sky_top without sky');
  scene.fog = new THREE.FogExp2(0x000000, 0.03);
  r.toneMapping = THREE.NeutralToneMapping;
  scene.background = null;
  r.setClearColor(0x0000ff);
  r.render(scene, new THREE.PerspectiveCamera());
  near(slots(56, 3), [2, 0.03, 0], 1e-6, 'exp fog');
  assert.equal(QZN.head[64], 2);
  near(slots(116, 3), [0, 0, 1], 1e-6, 'clear colour as background');
});

test('the sun writes its shadow projection and three cascades', () => {
  const r = new THREE.WebGLRenderer();
  r.shadowMap.enabled = true;
  const scene = new THREE.Scene();
  const sun = new THREE.DirectionalLight(0xffffff, 3);
  sun.position.set(10, 20, 5);
  sun.castShadow = true;
  scene.add(sun, sun.target);
  const cam = camera();
  cam.far = 1000;
  r.render(scene, cam);
  const sc = sun.shadow.camera;
  const lp = new THREE.Matrix4().multiplyMatrices(zfix, sc.projectionMatrix).multiply(sc.matrixWorldInverse);
  near(slots(17, 16), lp.elements, 1e-5, 'light_proj');
  near(slots(33, 3), new THREE.Vector3(10, 20, 5).normalize().toArray(), 1e-6, 'sun_dir');
  assert.equal(QZN.head[36], 1);
  near(slots(37, 3), [3, 3, 3], 1e-6, 'sun_col');
  assert.equal(QZN.head[307], 3);
  // far 1000 is limited to 200: the last cut is 200.
  const n = 0.3, f = 200;
  const cut = (i) => 0.75 * n * Math.pow(f / n, i / 3) + 0.25 * (n + (f - n) * i / 3);
  near(slots(304, 3), [cut(1), cut(2), 200], 1e-5, 'csplit');
  // Every cascade covers its slice: the slice's centre projects inside.
  for (let c = 0; c < 3; c++) {
    const zc = ((c ? cut(c) : n) + cut(c + 1)) / 2;
    const m = new THREE.Matrix4().fromArray(slots(256 + 16 * c, 16));
    const p = new THREE.Vector3(0, 0, -zc).applyMatrix4(cam.matrixWorld).applyMatrix4(m);
    assert.ok(Math.abs(p.x) < 0.2 && Math.abs(p.y) < 0.2 && p.z > 0 && p.z < 1, `cascade ${c}`);
    assert.ok(QZN.head[308 + c] > 0);
  }
  // Without the shadow map: one cascade equal to the light projection.
  r.shadowMap.enabled = false;
  r.render(scene, cam);
  assert.equal(QZN.head[36], 0);
  assert.equal(QZN.head[307], 1);
  assert.equal(QZN.head[304], 1000000000);
  near(slots(256, 16), slots(17, 16), 0, 'single cascade');
  near([QZN.head[308]], [2 * sc.right / 2048], 1e-6, 'ctexel');
});

test('without a sun the light projection is identity and the sun points up', () => {
  const r = new THREE.WebGLRenderer();
  r.render(new THREE.Scene(), new THREE.PerspectiveCamera());
  assert.deepEqual(slots(17, 16), new THREE.Matrix4().elements);
  assert.deepEqual(slots(33, 7), [0, 1, 0, 0, 0, 0, 0]);
  assert.equal(QZN.head[311], 1);
});

test('a cascade shift snaps to whole texels as the camera moves', () => {
  const r = new THREE.WebGLRenderer();
  r.shadowMap.enabled = true;
  const scene = new THREE.Scene();
  const sun = new THREE.DirectionalLight(0xffffff, 1);
  sun.position.set(3, 10, 2);
  sun.castShadow = true;
  scene.add(sun);
  const cam = camera();
  const origins = [];
  for (const dx of [0, 0.013, 0.027]) {
    cam.position.x = 3 + dx;
    r.render(scene, cam);
    const m = new THREE.Matrix4().fromArray(slots(256, 16));
    origins.push(new THREE.Vector3(0, 0, 0).applyMatrix4(m));
  }
  const texelNdc = 2 / 2048;
  for (const o of origins.slice(1)) {
    const dx = (o.x - origins[0].x) / texelNdc;
    assert.ok(Math.abs(dx - Math.round(dx)) < 1e-2, `shift ${dx} texels`);
  }
});

test('bloom and colour grade come from the composer passes', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const cam = new THREE.PerspectiveCamera();
  const composer = new THREE.EffectComposer(r);
  composer.addPass(new THREE.RenderPass(scene, cam));
  const bloom = new THREE.UnrealBloomPass(new THREE.Vector2(256, 256), 0.8, 0.4, 0.85);
  composer.addPass(bloom);
  composer.addPass(new THREE.ShaderPass({ uniforms: {
    contrast: { value: 1.1 }, sat: { value: 0.9 }, vig: { value: 0.3 }, warm: { value: 0.05 } } }));
  composer.addPass(new THREE.OutputPass());
  composer.render();
  near(slots(249, 7), [0.8, 0.4, 0.85, 1.1, 0.9, 0.3, 0.05], 1e-6, 'bloom and grade');
  assert.equal(r._bloom, null);
  r.render(scene, cam);
  assert.deepEqual(slots(249, 7), [0, 0, 0, 0, 0, 0, 0]);
  assert.equal(new THREE.UnrealBloomPass(new THREE.Vector2(), 0).strength, 0);
  assert.equal(new THREE.UnrealBloomPass().strength, 1);
  bloom.enabled = false;
  composer.render();
  assert.deepEqual(slots(249, 7), [0, 0, 0, 0, 0, 0, 0]);
  composer.removePass(composer.passes[0]);
  QZN.head[0] = 12345;
  composer.render();  // no render pass: nothing is rendered
  assert.equal(QZN.head[0], 12345);
});

test('a render into a target restores the screen frame, its lamps included', () => {
  const r = new THREE.WebGLRenderer();
  const screen = new THREE.Scene();
  const cam = new THREE.PerspectiveCamera();
  cam.position.z = 5;
  for (let i = 0; i < 3; i++) {
    const l = new THREE.PointLight(0xffffff, 1);
    l.position.set(i, 7, 0);
    screen.add(l);
  }
  screen.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial()));
  r.render(screen, cam);
  const head = QZN.head.slice(), lamps = QZN.lamps.slice(0, 3 * 16), draws = QZN.draws.slice(0, 40);

  const other = new THREE.Scene();
  const l = new THREE.PointLight(0xff0000, 5);
  l.position.set(-4, -4, -4);
  other.add(l, new THREE.Mesh(new THREE.SphereGeometry(), new THREE.MeshBasicMaterial()));
  other.add(new THREE.Mesh(new THREE.SphereGeometry(), new THREE.MeshBasicMaterial()));
  const rt = new THREE.WebGLRenderTarget(4, 4);
  r.setClearColor(0x808080, 0.5);
  r.setRenderTarget(rt);
  QZN.targetCalls.length = 0;
  r.render(other, cam);
  r.setRenderTarget(null);
  assert.equal(QZN.targetCalls.length, 1);
  const call = QZN.targetCalls[0];
  assert.equal(call.count, 2);
  assert.equal(call.w, 4);
  assert.equal(call.a, 0.5);
  assert.equal(call.head[120], -4);
  assert.deepEqual(QZN.head, head);
  assert.deepEqual(QZN.lamps.slice(0, 3 * 16), lamps);
  assert.deepEqual(QZN.draws.slice(0, 40), draws);
  assert.equal(r.getRenderTarget(), null);

  // Bottom row first: y = 0, h = 1 copies the image's last row (row 3).
  const buf = new Uint8Array(16);
  r.readRenderTargetPixels(rt, 0, 0, 4, 1, buf);
  assert.deepEqual(Array.from(buf.subarray(0, 8)), [3, 0, 7, 255, 3, 1, 7, 255]);
  r.readRenderTargetPixels(rt, 2, 3, 2, 1, buf);
  assert.deepEqual(Array.from(buf.subarray(0, 8)), [0, 2, 7, 255, 0, 3, 7, 255]);
  const none = new Uint8Array(4).fill(9);
  r.readRenderTargetPixels(new THREE.WebGLRenderTarget(2, 2), 0, 0, 1, 1, none);
  assert.deepEqual(Array.from(none), [9, 9, 9, 9]);
});

test('a target wider than the clamp reads back at the size it was drawn at, not sheared', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial()));
  const cam = new THREE.PerspectiveCamera();
  cam.position.z = 4;
  const rt = new THREE.WebGLRenderTarget(3000, 2);
  r.setRenderTarget(rt);
  QZN.targetCalls.length = 0;
  r.render(scene, cam);
  r.setRenderTarget(null);
  // Only the target's records are handed over.
  assert.equal(QZN.targetCalls[0].drawsLength, QZN.targetCalls[0].count * 40);
  assert.equal(rt._qzPixels.length, 2048 * 2 * 4);
  // Bottom row (image row 1): column 2047 is the last drawn; beyond it
  // nothing is read.
  const buf = new Uint8Array(12).fill(9);
  r.readRenderTargetPixels(rt, 2046, 0, 3, 1, buf);
  assert.deepEqual(Array.from(buf), [1, 2046 & 255, 7, 255, 1, 2047 & 255, 7, 255, 9, 9, 9, 9]);
  // Top row, first column: row 0 of the image, not a neighbour's row.
  r.readRenderTargetPixels(rt, 0, 1, 1, 1, buf);
  assert.deepEqual(Array.from(buf.subarray(0, 4)), [0, 0, 7, 255]);
});

test('a disposed target lets go of its pixels and reads nothing; drawn again it reads again', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial()));
  const cam = new THREE.PerspectiveCamera();
  const rt = new THREE.WebGLRenderTarget(4, 4);
  const draw = () => { r.setRenderTarget(rt); r.render(scene, cam); r.setRenderTarget(null); };
  draw();
  draw();
  const buf = new Uint8Array(4).fill(9);
  rt.dispose();
  assert.equal(rt._qzPixels, null);
  r.readRenderTargetPixels(rt, 0, 0, 1, 1, buf);
  assert.deepEqual(Array.from(buf), [9, 9, 9, 9]);
  // Drawn after its disposal, the target is made again, as in WebGL.
  draw();
  r.readRenderTargetPixels(rt, 1, 0, 1, 1, buf);
  assert.deepEqual(Array.from(buf), [3, 1, 7, 255]);
  rt.dispose();
  assert.equal(rt._qzPixels, null);
});

test('a throwing render into a target still restores the screen frame', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial()));
  const cam = new THREE.PerspectiveCamera();
  cam.position.z = 4;
  r.render(scene, cam);
  const head = QZN.head.slice();
  const bad = new THREE.Scene();
  const mesh = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial());
  bad.add(mesh);
  mesh.updateMatrixWorld = () => { throw new Error('boom'); };
  const rt = new THREE.WebGLRenderTarget(2, 2);
  r.setRenderTarget(rt);
  assert.throws(() => r.render(bad, cam), /boom/);
  assert.equal(r.getRenderTarget(), rt);
  assert.deepEqual(QZN.head, head);
  // Zero-sized and cube targets do nothing.
  QZN.targetCalls.length = 0;
  r.setRenderTarget(new THREE.WebGLRenderTarget(0, 0));
  r.render(scene, cam);
  r.setRenderTarget(new THREE.WebGLCubeRenderTarget(8));
  r.render(scene, cam);
  assert.equal(QZN.targetCalls.length, 0);
});

test('the renderer is no promise and answers unknown members with placeholders', async () => {
  const r = new THREE.WebGLRenderer();
  assert.equal(r.then, undefined);
  assert.equal(await Promise.resolve(r), r);
  const ext = r.extensions;
  assert.equal(typeof ext, 'function');
  assert.equal(r.extensions, ext);
  ext.get('EXT_whatever').doSomething();
  assert.equal(r.domElement._is3d, true);
  assert.ok(r instanceof THREE.WebGLRenderer);
  assert.equal(THREE.WebGLRenderer, THREE.NativeRenderer);
});

test('clear colour, size and pixel ratio', () => {
  const r = new THREE.WebGLRenderer();
  assert.equal(r.getClearAlpha(), 1);
  r.setClearColor(0xff0000);
  assert.equal(r.getClearAlpha(), 1);
  r.setClearColor(0x00ff00, 0.25);
  r.setClearColor(0x0000ff);
  assert.equal(r.getClearAlpha(), 0.25);
  assert.deepEqual(r.getClearColor(new THREE.Color()).toArray(), [0, 0, 1]);
  r.setPixelRatio(2);
  assert.equal(r.getPixelRatio(), 2);
  assert.deepEqual(r.getSize(new THREE.Vector2()).toArray(), [640, 360]);
  r.setSize(800, 600);
  assert.equal(r.domElement.style.width, '800px');
  assert.equal(r.domElement.style.height, '600px');
  r.setSize(10, 10, false);
  assert.equal(r.domElement.style.width, '800px');
});

test('the animation loop runs until replaced', () => {
  const r = new THREE.WebGLRenderer();
  const seen = [];
  r.setAnimationLoop((t) => seen.push(['a', t]));
  runFrame(16);
  runFrame(32);
  r.setAnimationLoop((t) => seen.push(['b', t]));
  runFrame(48);
  r.setAnimationLoop(null);
  runFrame(64);
  assert.deepEqual(seen, [['a', 16], ['a', 32], ['b', 48]]);
});

test('unsupported features quit in fallback mode after more than 30 frames in a row', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const custom = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.ShaderMaterial());
  scene.add(custom);
  const cam = new THREE.PerspectiveCamera();
  QZN.quits.length = 0;
  for (let i = 0; i < 30; i++) r.render(scene, cam);
  assert.deepEqual(r.info.unsupported, ['shader']);
  assert.equal(r.info.skipped, 1);
  custom.visible = false;
  r.render(scene, cam);
  custom.visible = true;
  for (let i = 0; i < 30; i++) r.render(scene, cam);
  assert.equal(QZN.quits.length, 0);
  r.render(scene, cam);
  assert.deepEqual(QZN.quits, [{ code: 3, reason: 'shader' }]);
});

test('the fallback reasons are joined without the join a game may replace', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.ShaderMaterial()));
  const clipped = new THREE.MeshBasicMaterial();
  clipped.clippingPlanes = [new THREE.Plane()];
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), clipped));
  const cam = new THREE.PerspectiveCamera();
  QZN.quits.length = 0;
  const join = Array.prototype.join;
  Array.prototype.join = () => '';
  try {
    for (let i = 0; i < 31; i++) r.render(scene, cam);
  } finally {
    Array.prototype.join = join;
  }
  assert.deepEqual(QZN.quits, [{ code: 3, reason: 'shader,clipping' }]);
});

test('profiling prints the mean figures every 60 frames', () => {
  globalThis.__QZ_PROF = 1;
  try {
    const r = new THREE.WebGLRenderer();
    const scene = new THREE.Scene();
    scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial()));
    const cam = new THREE.PerspectiveCamera();
    cam.position.z = 5;
    QZN.logs.length = 0;
    for (let i = 0; i < 120; i++) r.render(scene, cam);
    assert.equal(QZN.logs.length, 2);
    assert.match(QZN.logs[0], /^three_native: \d+\.\d\d мс\/кадр \(матрицы three \d+\.\d\d\), записей 1, из них инстансов 0$/);
  } finally {
    delete globalThis.__QZ_PROF;
  }
});

test('economy graphics switch off ambient occlusion and cascades', () => {
  globalThis.__QZ_SETTINGS = { quality: 'low' };
  try {
    const r = new THREE.WebGLRenderer();
    r.shadowMap.enabled = true;
    const scene = new THREE.Scene();
    const sun = new THREE.DirectionalLight();
    sun.castShadow = true;
    scene.add(sun);
    r.render(scene, new THREE.PerspectiveCamera());
    assert.equal(QZN.head[311], 0);
    assert.equal(QZN.head[307], 1);
    assert.equal(QZN.head[36], 1);
  } finally {
    delete globalThis.__QZ_SETTINGS;
  }
});

test('an engine sky and environment reach the header', () => {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const sky = new THREE.Mesh(new THREE.SphereGeometry(), new THREE.ShaderMaterial({ uniforms: {
    top: { value: new THREE.Color(0.1, 0.2, 0.9) }, bot: { value: new THREE.Color(0.8, 0.7, 0.6) } } }));
  sky.material.userData.qz = { kind: 'sky', mode: 'h2', k: 0.7 };
  scene.add(sky);
  const env = new THREE.Texture();
  env.userData.qz = { kind: 'env', top: [0.5, 0.6, 0.7], bot: new THREE.Color(0.1, 0.1, 0.1), gnd: [0.2, 0.3, 0.1] };
  scene.environment = env;
  scene.environmentIntensity = 0.6;
  r.render(scene, new THREE.PerspectiveCamera());
  near(slots(88, 12), [0.1, 0.2, 0.9, 1, 0.8, 0.7, 0.6, 2, 0.8, 0.7, 0.6, 0.7], 1e-6, 'sky');
  near(slots(100, 2), [0.6, 1], 1e-6, 'env');
  near(slots(104, 3), [0.5, 0.6, 0.7], 1e-6, 'env_top');
  near(slots(112, 3), [0.2, 0.3, 0.1], 1e-6, 'env_gnd');
  assert.equal(QZN.head[0], 0);  // the sky mesh is the sky pass's, not a record
  assert.equal(r.info.skipped, 0);
});
