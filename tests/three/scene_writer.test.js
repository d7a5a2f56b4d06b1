// Draw records of three.js scenes: culling against THREE.Frustum, geometry
// upload and change detection, textures, flags, quads, instancing, the limit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { load, record, records } = require('./harness.js');

const { THREE, QZN, dropped } = load();

const LIT = 1, VCOL = 2, CAST = 4, RECV = 8, BLEND = 16, SRGB = 64, FLIPY = 128, NOTONE = 512,
  ADDITIVE = 1024, FRONT = 8192, BACK = 16384, NOFOG = 32768, NOZWRITE = 65536, NOZTEST = 131072,
  ZBIAS = 262144, NEAREST = 524288, WATER = 1048576, MULTIPLY = 4194304, CLAMP = 8388608;

function has(flags, bit) { return (flags & bit) === bit; }

// Deterministic pseudo-random numbers for scene layouts.
function random(seed) {
  let s = seed >>> 0;
  return () => { s = (s * 1664525 + 1013904223) >>> 0; return s / 4294967296; };
}

function setup() {
  const r = new THREE.WebGLRenderer();
  const scene = new THREE.Scene();
  const cam = new THREE.PerspectiveCamera(60, 16 / 9, 0.5, 120);
  cam.position.set(0, 2, 10);
  cam.lookAt(0, 0, 0);
  QZN.geoCalls.length = 0;
  QZN.drops.length = 0;
  return { r, scene, cam };
}

test('culling agrees with THREE.Frustum', () => {
  const { r, scene, cam } = setup();
  const rnd = random(7);
  const meshes = [];
  const geos = [new THREE.BoxGeometry(1, 1, 1), new THREE.SphereGeometry(2), new THREE.TorusGeometry(1.5, 0.3)];
  for (let i = 0; i < 400; i++) {
    const m = new THREE.Mesh(geos[i % 3], new THREE.MeshLambertMaterial());
    m.position.set((rnd() - 0.5) * 200, (rnd() - 0.5) * 80, (rnd() - 0.5) * 260);
    m.scale.setScalar(0.3 + rnd() * 3);
    m.renderOrder = i + 1;
    if (i % 50 === 0) m.frustumCulled = false;
    meshes.push(m);
    scene.add(m);
  }
  r.render(scene, cam);
  const frustum = new THREE.Frustum().setFromProjectionMatrix(
    new THREE.Matrix4().multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse));
  const expected = meshes.filter((m) => !m.frustumCulled || frustum.intersectsObject(m)).map((m) => m.renderOrder);
  const got = records(QZN).map((x) => x.order);
  assert.ok(expected.length > 20 && expected.length < 380, `${expected.length} visible`);
  assert.deepEqual(got, expected);
  // Each record carries its mesh's world matrix.
  const first = meshes.find((m) => m.renderOrder === got[0]);
  assert.deepEqual(record(QZN, 0).world, Array.from(new Float32Array(first.matrixWorld.elements)));
});

test('shadow casters outside the view are kept when they can shade it', () => {
  const { r, scene, cam } = setup();
  r.shadowMap.enabled = true;
  const sun = new THREE.DirectionalLight(0xffffff, 1);
  sun.position.set(0, 50, 0);
  sun.castShadow = true;
  scene.add(sun);
  const behind = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial());
  behind.position.set(0, 0, 14);  // behind the camera
  behind.castShadow = true;
  const hidden = behind.clone();
  hidden.castShadow = false;
  scene.add(behind, hidden);
  r.render(scene, cam);
  assert.equal(QZN.head[0], 1);
  assert.ok(has(record(QZN, 0).flags, CAST));
});

test('geometry is sent once, then again after a change, under the same id', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.BoxGeometry();
  const a = new THREE.Mesh(g, new THREE.MeshBasicMaterial());
  const b = new THREE.Mesh(g, new THREE.MeshBasicMaterial());
  b.position.x = 2;
  scene.add(a, b);
  r.render(scene, cam);
  assert.equal(QZN.geoCalls.length, 1);
  const call = QZN.geoCalls[0];
  assert.equal(call.positions, g.attributes.position.array);  // plain arrays pass unchanged
  assert.equal(call.normals, g.attributes.normal.array);
  assert.equal(call.uvs, g.attributes.uv.array);
  assert.ok(call.indices instanceof Uint32Array);
  assert.deepEqual(Array.from(call.indices), Array.from(g.index.array));
  const id = call.id;
  assert.equal(record(QZN, 0).gid, id);
  assert.equal(record(QZN, 1).gid, id);

  const cases = [
    ['nothing changed', () => {}, 0],
    ['position version bumped', () => { g.attributes.position.needsUpdate = true; }, 1],
    ['index version bumped', () => { g.index.needsUpdate = true; }, 1],
    ['normal version bumped', () => { g.attributes.normal.needsUpdate = true; }, 1],
    ['normal replaced', () => { g.setAttribute('normal', g.attributes.normal.clone()); }, 1],
    ['uv replaced with the same version', () => { g.setAttribute('uv', g.attributes.uv.clone()); }, 1],
    ['colour added', () => {
      g.setAttribute('color', new THREE.BufferAttribute(new Float32Array(g.attributes.position.count * 3).fill(0.5), 3));
    }, 1],
    ['index replaced', () => { g.setIndex(Array.from(g.index.array)); }, 1],
    ['normal removed', () => { g.deleteAttribute('normal'); }, 1],
  ];
  for (const [what, change, sends] of cases) {
    QZN.geoCalls.length = 0;
    change();
    r.render(scene, cam);
    assert.equal(QZN.geoCalls.length, sends, what);
    if (sends) assert.equal(QZN.geoCalls[0].id, id, what);
  }
  assert.equal(QZN.geoCalls.length, 1);
  assert.equal(QZN.geoCalls[0].normals, null);
  assert.equal(QZN.geoCalls[0].colours.length, g.attributes.position.count * 3);

  // Disposing drops it; the next frame sends it under a new id and both draw.
  QZN.geoCalls.length = 0;
  g.dispose();
  assert.deepEqual(QZN.drops, [id]);
  r.render(scene, cam);
  assert.equal(QZN.geoCalls.length, 1);
  const renewed = QZN.geoCalls[0].id;
  assert.ok(renewed > id);
  assert.equal(record(QZN, 0).gid, renewed);
  assert.equal(record(QZN, 1).gid, renewed);
});

test('a geometry changed every frame is resent every frame', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.PlaneGeometry(2, 2);
  scene.add(new THREE.Mesh(g, new THREE.MeshBasicMaterial()));
  for (let i = 0; i < 5; i++) { g.attributes.position.needsUpdate = true; r.render(scene, cam); }
  assert.equal(QZN.geoCalls.length, 5);
  assert.equal(new Set(QZN.geoCalls.map((c) => c.id)).size, 1);
});

test('attributes that cannot pass unchanged are copied into plain floats', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.BufferGeometry();
  const inter = new THREE.InterleavedBuffer(new Float32Array([0, 0, 0, 9, 1, 0, 0, 9, 0, 1, 0, 9]), 4);
  g.setAttribute('position', new THREE.InterleavedBufferAttribute(inter, 3, 0));
  g.setAttribute('uv', new THREE.BufferAttribute(new Uint16Array([0, 0, 65535, 0, 0, 65535]), 2, true));
  g.setAttribute('color', new THREE.BufferAttribute(new Float32Array([1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1]), 4));
  g.setIndex(new THREE.BufferAttribute(new Uint16Array([0, 1, 2]), 1));
  const mesh = new THREE.Mesh(g, new THREE.MeshBasicMaterial({ vertexColors: true }));
  mesh.frustumCulled = false;
  scene.add(mesh);
  r.render(scene, cam);
  const c = QZN.geoCalls[0];
  assert.deepEqual(Array.from(c.positions), [0, 0, 0, 1, 0, 0, 0, 1, 0]);
  assert.deepEqual(Array.from(c.uvs), [0, 0, 1, 0, 0, 1]);
  assert.deepEqual(Array.from(c.colours), [1, 0, 0, 0, 1, 0, 0, 0, 1]);
  assert.deepEqual(Array.from(c.indices), [0, 1, 2]);
  assert.ok(has(record(QZN, 0).flags, VCOL));
  // An interleaved buffer's version counts: a change resends.
  QZN.geoCalls.length = 0;
  inter.needsUpdate = true;
  r.render(scene, cam);
  assert.equal(QZN.geoCalls.length, 1);
});

test('engine block shading sends tints and lamp values', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.PlaneGeometry();
  g.setAttribute('color', new THREE.BufferAttribute(new Float32Array(12).fill(1), 3));
  g.setAttribute('tint', new THREE.BufferAttribute(new Float32Array([0.1, 0.2, 0.3, 0.4]), 1));
  g.setAttribute('lamp', new THREE.BufferAttribute(new Float32Array([1, 2, 3, 4]), 1));
  scene.add(new THREE.Mesh(g, new THREE.MeshBasicMaterial()));
  r.render(scene, cam);
  let c = QZN.geoCalls[0];
  assert.equal(c.colours, null);
  assert.equal(c.tints, g.attributes.tint.array);
  assert.equal(c.lamps, g.attributes.lamp.array);
  QZN.geoCalls.length = 0;
  g.setAttribute('lamp', new THREE.BufferAttribute(new Uint8Array([1, 2, 3, 4]), 1));
  r.render(scene, cam);
  c = QZN.geoCalls[0];
  assert.equal(c.tints, null);
  assert.equal(c.lamps, null);
  assert.deepEqual(Array.from(c.colours).map((x) => +x.toFixed(3)), [0.1, 1, 0, 0.2, 2, 0, 0.3, 3, 0, 0.4, 4, 0]);
});

test('material flags and the record tail', () => {
  const { r, scene, cam } = setup();
  const canvas = document.createElement('canvas');
  const tex = new THREE.CanvasTexture(canvas);
  tex.colorSpace = THREE.SRGBColorSpace;
  tex.magFilter = THREE.NearestFilter;
  tex.wrapS = THREE.ClampToEdgeWrapping;
  tex.repeat.set(2, 3);
  tex.offset.set(0.25, 0.5);
  const g = new THREE.BoxGeometry();
  const mats = [
    new THREE.MeshBasicMaterial({ transparent: true, opacity: 1 }),
    new THREE.MeshBasicMaterial({ transparent: true, opacity: 1, map: tex }),
    new THREE.MeshStandardMaterial({ transparent: true, opacity: 0.5, roughness: 0.01, metalness: 0.7,
      emissive: 0x102030, emissiveIntensity: 2, side: THREE.DoubleSide, fog: false }),
    new THREE.MeshPhongMaterial({ polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: -1 }),
    new THREE.MeshLambertMaterial({ polygonOffset: true, polygonOffsetFactor: -1, polygonOffsetUnits: -4,
      depthWrite: false, depthTest: false, toneMapped: false }),
    new THREE.MeshBasicMaterial({ blending: THREE.AdditiveBlending }),
    new THREE.MeshBasicMaterial({ blending: THREE.CustomBlending, blendSrc: THREE.DstColorFactor, blendDst: THREE.ZeroFactor }),
    new THREE.MeshBasicMaterial({ side: THREE.BackSide, vertexColors: true }),
    new THREE.MeshPhysicalMaterial({ clearcoat: 0.6, clearcoatRoughness: 0, envMapIntensity: 0.3 }),
  ];
  mats.forEach((m, i) => {
    const mesh = new THREE.Mesh(g, m);
    mesh.position.x = i - 4;
    mesh.renderOrder = i;
    scene.add(mesh);
  });
  const mirrored = new THREE.Mesh(g, new THREE.MeshBasicMaterial());
  mirrored.scale.x = -1;
  mirrored.castShadow = true;
  mirrored.receiveShadow = true;
  mirrored.renderOrder = 9;
  scene.add(mirrored);
  r.render(scene, cam);
  const recs = records(QZN);
  assert.equal(recs.length, 10);
  const f = recs.map((x) => x.flags);
  assert.equal(f[0], FRONT);
  assert.equal(f[1], FRONT | BLEND | SRGB | FLIPY | NEAREST | CLAMP);
  assert.equal(recs[1].tex, canvas._id);
  const u = tex.matrix.elements;
  assert.deepEqual(recs[1].uv, [u[0], u[1], u[3], u[4], u[6], u[7]].map((x) => Math.fround(x)));
  assert.equal(f[2], LIT | BLEND | NOFOG);
  assert.equal(recs[2].opacity, 0.5);
  const e = new THREE.Color(0x102030).multiplyScalar(2);
  assert.ok(Math.abs(recs[2].emissive[0] - e.r) < 1e-6 && Math.abs(recs[2].emissive[2] - e.b) < 1e-6);
  assert.equal(Math.fround(recs[2].metalness), Math.fround(0.7));
  assert.equal(recs[2].roughness, Math.fround(0.0525));
  assert.equal(f[3], LIT | FRONT);  // factor 1: no depth bias
  assert.equal(f[4], LIT | FRONT | ZBIAS | NOZWRITE | NOZTEST | NOTONE);
  assert.equal(f[5], FRONT | BLEND | ADDITIVE);
  assert.equal(f[6], FRONT | BLEND | MULTIPLY);
  assert.equal(f[7], BACK | VCOL);
  assert.equal(f[8], LIT | FRONT);
  const o = 8 * 40;
  assert.equal(QZN.draws[o + 37], Math.fround(0.6));
  assert.equal(QZN.draws[o + 38], Math.fround(0.0525));
  assert.equal(QZN.draws[o + 34], Math.fround(0.3));
  assert.equal(f[9], BACK | CAST | RECV);  // mirrored front faces are drawn as back faces
  assert.equal(recs[9].order, 9);
  assert.deepEqual(recs[0].uv, [1, 0, 0, 1, 0, 0]);
});

test('a map without an id draws with the colour only and is counted', () => {
  const { r, scene, cam } = setup();
  const data = new THREE.DataTexture(new Uint8Array(16), 2, 2);
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial({ map: data, color: 0xff0000 })));
  const patched = new THREE.MeshBasicMaterial();
  patched.onBeforeCompile = () => {};
  patched.clippingPlanes = [new THREE.Plane()];
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), patched));
  r.render(scene, cam);
  assert.equal(QZN.head[0], 2);
  assert.equal(record(QZN, 0).tex, 0);
  assert.deepEqual(record(QZN, 0).color, [1, 0, 0]);
  assert.equal(r.info.skipped, 1);
  assert.deepEqual(r.info.unsupported.sort(), ['clipping', 'datatexture', 'onBeforeCompile']);
});

test('disposing a texture frees its canvas only when no other texture uses it', () => {
  const { r, scene, cam } = setup();
  const shared = document.createElement('canvas');
  const t1 = new THREE.CanvasTexture(shared);
  const t2 = new THREE.CanvasTexture(shared);
  const t3 = t1.clone();
  const shown = document.createElement('canvas');
  document.body.appendChild(shown);
  const t4 = new THREE.CanvasTexture(shown);
  [t1, t2, t3, t4].forEach((t, i) => {
    const m = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial({ map: t }));
    m.position.x = i;
    scene.add(m);
  });
  r.render(scene, cam);
  dropped.length = 0;
  t1.dispose();
  t2.dispose();
  assert.deepEqual(dropped, []);
  scene.remove(scene.children[0], scene.children[1]);
  r.render(scene, cam);
  assert.equal(record(QZN, 0).tex, shared._id);  // the clone still draws the canvas
  t3.dispose();
  assert.deepEqual(dropped, [shared._id]);
  t4.dispose();  // a canvas shown in the page keeps its native copy
  assert.deepEqual(dropped, [shared._id]);

  // A texture given another canvas lets the old one go.
  scene.clear();
  const first = document.createElement('canvas'), second = document.createElement('canvas');
  const t5 = new THREE.CanvasTexture(first);
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial({ map: t5 })));
  r.render(scene, cam);
  dropped.length = 0;
  t5.image = second;
  r.render(scene, cam);
  assert.deepEqual(dropped, [first._id]);
  assert.equal(record(QZN, 0).tex, second._id);
  t5.dispose();
  assert.deepEqual(dropped, [first._id, second._id]);
});

test('instanced meshes: one record per instance, faces from the mesh alone', () => {
  const { r, scene, cam } = setup();
  const mesh = new THREE.InstancedMesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial({ color: 0x808080 }), 3);
  const m = new THREE.Matrix4();
  mesh.setMatrixAt(0, m.makeTranslation(1, 2, 3));
  mesh.setMatrixAt(1, m.makeScale(-1, 1, 1));  // a mirroring instance keeps FRONT
  mesh.setMatrixAt(2, m.makeRotationY(0.5));
  mesh.setColorAt(0, new THREE.Color(1, 0, 0));
  mesh.setColorAt(1, new THREE.Color(0, 1, 0));
  mesh.setColorAt(2, new THREE.Color(0, 0, 1));
  mesh.position.set(500, 0, 0);  // instanced meshes are not culled
  mesh.castShadow = true;
  scene.add(mesh);
  r.render(scene, cam);
  const recs = records(QZN);
  assert.equal(recs.length, 3);
  for (let i = 0; i < 3; i++) {
    const expected = new THREE.Matrix4();
    mesh.getMatrixAt(i, expected);
    expected.premultiply(mesh.matrixWorld);
    assert.deepEqual(recs[i].world, Array.from(new Float32Array(expected.elements)));
    assert.equal(recs[i].flags, LIT | FRONT | CAST);
  }
  const grey = new THREE.Color(0x808080).r;
  assert.ok(Math.abs(recs[0].color[0] - grey) < 1e-6 && recs[0].color[1] === 0);
  assert.ok(Math.abs(recs[2].color[2] - grey) < 1e-6 && recs[2].color[0] === 0);
});

test('the record limit holds', () => {
  const { r, scene, cam } = setup();
  const mesh = new THREE.InstancedMesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial(), 70000);
  scene.add(mesh);
  const after = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial());
  after.renderOrder = 77;
  scene.add(after);
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial());
  scene.add(sprite);
  QZN.draws.fill(-1, 65536 * 40 - 40);
  r.render(scene, cam);
  assert.equal(QZN.head[0], 65536);
  assert.equal(r.info.render.calls, 65536);
  assert.equal(QZN.draws[65535 * 40 + 35], 0);  // the last slot holds an instance, not the mesh
  assert.equal(QZN.draws.length, 65536 * 40);
});

test('sprites face the camera and blend', () => {
  const { r, scene, cam } = setup();
  const canvas = document.createElement('canvas');
  const mat = new THREE.SpriteMaterial({ map: new THREE.CanvasTexture(canvas), color: 0x00ff00, rotation: 0.3 });
  const s = new THREE.Sprite(mat);
  s.position.set(1, 1, 0);
  s.scale.set(2, 3, 1);
  s.center.set(0, 1);
  scene.add(s);
  r.render(scene, cam);
  assert.equal(QZN.head[0], 1);
  const rec = record(QZN, 0);
  assert.ok(has(rec.flags, BLEND) && !has(rec.flags, FRONT) && !has(rec.flags, BACK));
  assert.equal(rec.alphaTest, Math.fround(0.01));
  assert.equal(rec.tex, canvas._id);
  assert.deepEqual(rec.color, [0, 1, 0]);
  const w = new THREE.Matrix4().fromArray(rec.world);
  // The quad's normal points at the camera's back axis.
  const normal = new THREE.Vector3(0, 0, 1).transformDirection(w);
  const back = new THREE.Vector3(0, 0, 1).transformDirection(cam.matrixWorld);
  assert.ok(normal.dot(back) > 0.9999);
  // center (0, 1): the quad's top-left corner sits at the sprite's position.
  const corner = new THREE.Vector3(-0.5, 0.5, 0).applyMatrix4(w);
  assert.ok(corner.distanceTo(s.position) < 1e-5);
  assert.equal(QZN.geoCalls.length, 1);
  assert.equal(QZN.geoCalls[0].positions.length, 12);  // the shared unit quad
});

test('points become camera-facing quads within the draw range', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute([0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0], 3));
  g.setAttribute('color', new THREE.Float32BufferAttribute([1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1], 3));
  g.setDrawRange(1, 2);
  const pts = new THREE.Points(g, new THREE.PointsMaterial({ size: 2, vertexColors: true, blending: THREE.AdditiveBlending }));
  pts.castShadow = true;
  scene.add(pts);
  r.render(scene, cam);
  const recs = records(QZN);
  assert.equal(recs.length, 2);
  assert.deepEqual(recs.map((x) => x.color), [[0, 1, 0], [0, 0, 1]]);
  for (const x of recs) assert.equal(x.flags, FRONT | BLEND | ADDITIVE);
  const size = 2 * Math.tan(Math.PI / 6);
  const w = recs[0].world;
  assert.ok(Math.abs(Math.hypot(w[0], w[1], w[2]) - size) < 1e-5);
  assert.deepEqual(w.slice(12, 15), [1, 0, 0]);
  // A fixed pixel size grows with the distance.
  pts.material.sizeAttenuation = false;
  r.render(scene, cam);
  const d = new THREE.Vector3(1, 0, 0).distanceTo(cam.position);
  const expected = 2 * 2 * Math.tan(Math.PI / 6) * d / 720;
  const w2 = record(QZN, 0).world;
  assert.ok(Math.abs(Math.hypot(w2[0], w2[1], w2[2]) - expected) < 1e-5);
  // Custom shaders on points are not drawn.
  pts.material = new THREE.ShaderMaterial();
  r.render(scene, cam);
  assert.equal(QZN.head[0], 0);
  assert.deepEqual(r.info.unsupported, ['shader']);
});

test('engine particles: one quad per live particle, colours decoded from sRGB', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute([0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3], 3));
  g.setAttribute('aColor', new THREE.Float32BufferAttribute([0.5, 1, 0, 1, 1, 1, 1, 1, 1, 0.2, 0.2, 0.2], 3));
  g.setAttribute('aSize', new THREE.Float32BufferAttribute([1, 0, 1, 2], 1));
  g.setAttribute('aAlpha', new THREE.Float32BufferAttribute([0.5, 1, 0.005, 1], 1));
  const mat = new THREE.PointsMaterial({ blending: THREE.AdditiveBlending });
  mat.userData.qz = { kind: 'particles', shape: 2 };
  const p = new THREE.Points(g, mat);
  p.position.y = 10;
  scene.add(p);
  r.render(scene, cam);
  const recs = records(QZN);
  assert.equal(recs.length, 2);  // size 0 and alpha 0.005 write nothing
  assert.equal(recs[0].opacity, 0.5);
  assert.ok(Math.abs(recs[0].color[0] - 0.21404114) < 1e-6);
  assert.deepEqual(recs[0].world.slice(12, 15), [0, 10, 0]);
  // The shape texture is a clamped sRGB canvas texture.
  assert.equal(recs[0].flags, BLEND | NOZWRITE | ADDITIVE | SRGB | FLIPY | CLAMP);
  assert.ok(recs[0].tex > 0);
  assert.equal(recs[0].tex, recs[1].tex);
  // The bubble shape: a bright highlight up and left of the centre, clear corners.
  const shape = document.canvases.find((c) => c._id === recs[0].tex);
  assert.equal(shape.width, 32);
  const alpha = (x, y) => shape._pixels.data[(y * 32 + x) * 4 + 3];
  assert.equal(alpha(0, 0), 0);
  assert.ok(alpha(11, 11) > 150, `highlight ${alpha(11, 11)}`);
  assert.equal(shape._pixels.data[0], 255);
});

test('lines: one quad per segment along it, about 1.5 pixels wide', () => {
  const { r, scene, cam } = setup();
  const pts = [new THREE.Vector3(0, 0, 0), new THREE.Vector3(2, 0, 0), new THREE.Vector3(2, 0, 0),
    new THREE.Vector3(2, 2, 0)];
  const cases = [
    [new THREE.Line(new THREE.BufferGeometry().setFromPoints(pts), new THREE.LineBasicMaterial()), 2],
    [new THREE.LineSegments(new THREE.BufferGeometry().setFromPoints(pts), new THREE.LineBasicMaterial()), 2],
    [new THREE.LineLoop(new THREE.BufferGeometry().setFromPoints(pts.slice(0, 2).concat([pts[3]])),
      new THREE.LineBasicMaterial({ transparent: true })), 2],
  ];
  for (const [line, count] of cases) {
    scene.clear();
    scene.add(line);
    r.render(scene, cam);
    const recs = records(QZN);
    assert.equal(recs.length, count, line.type);
    const w = recs[0].world;
    assert.deepEqual(w.slice(4, 7), [2, 0, 0], line.type);  // the quad's y runs along the segment
    assert.deepEqual(w.slice(12, 15), [1, 0, 0], line.type);
    const d = new THREE.Vector3(1, 0, 0).distanceTo(cam.position);
    assert.ok(Math.abs(Math.hypot(w[0], w[1], w[2]) - 3 * Math.tan(Math.PI / 6) / 720 * d) < 1e-6);
    for (const x of recs) assert.ok(!has(x.flags, FRONT | BACK) && !has(x.flags, CAST));
    assert.equal(has(recs[0].flags, BLEND), !!line.material.transparent);
  }
});

test('multi-material meshes draw one record per group with its index slice', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.BoxGeometry();  // six groups of 6 indices
  const colours = [0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff];
  const mats = colours.map((c) => new THREE.MeshBasicMaterial({ color: c }));
  mats[4].visible = false;
  const mesh = new THREE.Mesh(g, mats);
  scene.add(mesh);
  r.render(scene, cam);
  const recs = records(QZN);
  assert.equal(recs.length, 5);
  assert.equal(QZN.geoCalls.length, 5);
  const drawn = [0, 1, 2, 3, 5];
  QZN.geoCalls.forEach((c, i) => {
    const k = drawn[i];
    assert.deepEqual(Array.from(c.indices), Array.from(g.index.array.slice(k * 6, k * 6 + 6)));
  });
  assert.deepEqual(recs[3].color, [1, 1, 0]);
  // Unchanged groups are not resent; a changed index replaces the parts.
  QZN.geoCalls.length = 0;
  r.render(scene, cam);
  assert.equal(QZN.geoCalls.length, 0);
  g.index.needsUpdate = true;
  r.render(scene, cam);
  assert.equal(QZN.drops.length, 5);  // the hidden group was never sent
  assert.equal(QZN.geoCalls.length, 5);
});

test('skinned and morphed meshes are posed before they are sent', () => {
  const { r, scene, cam } = setup();
  const g = new THREE.PlaneGeometry(1, 1);
  g.morphAttributes.position = [new THREE.Float32BufferAttribute(new Float32Array(12).fill(0).map((_, i) => (i % 3 === 2 ? 1 : 0)), 3)];
  g.morphTargetsRelative = true;
  const mesh = new THREE.Mesh(g, new THREE.MeshBasicMaterial());
  mesh.updateMorphTargets();
  mesh.morphTargetInfluences[0] = 0.5;
  scene.add(mesh);
  r.render(scene, cam);
  const c = QZN.geoCalls[0];
  assert.notEqual(c.positions, g.attributes.position.array);
  assert.deepEqual(Array.from(c.positions).filter((_, i) => i % 3 === 2), [0.5, 0.5, 0.5, 0.5]);

  const bone = new THREE.Bone();
  const skinGeo = new THREE.PlaneGeometry(1, 1);
  skinGeo.setAttribute('skinIndex', new THREE.Uint16BufferAttribute(new Uint16Array(16), 4));
  skinGeo.setAttribute('skinWeight', new THREE.Float32BufferAttribute(new Float32Array(16).map((_, i) => (i % 4 === 0 ? 1 : 0)), 4));
  const skinned = new THREE.SkinnedMesh(skinGeo, new THREE.MeshBasicMaterial());
  skinned.add(bone);
  skinned.bind(new THREE.Skeleton([bone]));
  scene.clear();
  scene.add(skinned);
  bone.position.y = 3;
  QZN.geoCalls.length = 0;
  r.render(scene, cam);
  const s = QZN.geoCalls[0];
  const ys = Array.from(s.positions).filter((_, i) => i % 3 === 1);
  assert.deepEqual(ys, [3.5, 3.5, 2.5, 2.5]);
  assert.equal(s.normals.length, 12);
});

test('engine water is animated and flagged', () => {
  const { r, scene, cam } = setup();
  const mat = new THREE.MeshStandardMaterial({ color: 0x2060a0 });
  const u = { uT: { value: 1.5 }, uA: { value: 0.2 }, uG: { value: 0.7 } };
  mat.userData.qz = { kind: 'water', u: u };
  const water = new THREE.Mesh(new THREE.PlaneGeometry(10, 10, 4, 4), mat);
  water.rotation.x = -Math.PI / 2;
  scene.add(water);
  r.render(scene, cam);
  const rec = record(QZN, 0);
  assert.ok(has(rec.flags, WATER | LIT));
  assert.equal(rec.uv[0], 1.5);
  assert.equal(rec.uv[1], Math.fround(0.7));
  const c = QZN.geoCalls[0];
  const src = water.geometry.attributes.position;
  const x = src.getX(0), y = src.getY(0);
  const z = (Math.sin(0.35 * x + 1.6 * 1.5) * 0.55 + Math.cos(0.3 * y + 1.2 * 1.5) * 0.45) * 0.2;
  assert.ok(Math.abs(c.positions[2] - z) < 1e-6);
  QZN.geoCalls.length = 0;
  r.render(scene, cam);  // same time: not resent
  assert.equal(QZN.geoCalls.length, 0);
  u.uT.value = 1.6;
  r.render(scene, cam);
  assert.equal(QZN.geoCalls.length, 1);
});

test('engine voxel materials write the voxel record', () => {
  const { r, scene, cam } = setup();
  const canvas = document.createElement('canvas');
  const map = new THREE.CanvasTexture(canvas);
  map.colorSpace = THREE.SRGBColorSpace;
  const mat = new THREE.ShaderMaterial({ uniforms: {
    uDay: { value: 0.8 }, uNight: { value: 0.2 }, uCut: { value: 0.5 },
    uWin: { value: new THREE.Vector4(1, 2, 3, 4) }, map: { value: map } }, transparent: true });
  mat.userData.qz = { kind: 'voxel' };
  const mesh = new THREE.Mesh(new THREE.BoxGeometry(), mat);
  mesh.receiveShadow = true;
  scene.add(mesh);
  r.render(scene, cam);
  assert.equal(QZN.head[0], 1);
  const d = Array.from(QZN.draws.subarray(0, 40)).map((x) => +x.toFixed(5));
  assert.equal(d[1], 256 | 512 | VCOL | RECV | BLEND | FRONT | SRGB | FLIPY);
  assert.deepEqual(d.slice(18, 40), [1, 1, 1, 1, 0.8, 0.2, 0.5, 0, canvas._id, 0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0]);
  assert.deepEqual(r.info.unsupported, []);
});

test('levels of detail follow the camera', () => {
  const { r, scene, cam } = setup();
  const lod = new THREE.LOD();
  const nearMesh = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial());
  nearMesh.renderOrder = 1;
  const farMesh = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial());
  farMesh.renderOrder = 2;
  lod.addLevel(nearMesh, 0);
  lod.addLevel(farMesh, 50);
  scene.add(lod);
  r.render(scene, cam);
  assert.deepEqual(records(QZN).map((x) => x.order), [1]);
  cam.position.set(0, 0, 80);
  r.render(scene, cam);
  assert.deepEqual(records(QZN).map((x) => x.order), [2]);
});
