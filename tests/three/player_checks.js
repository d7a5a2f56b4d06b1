// A game for the player that checks the scene writer inside the player's own
// engine, with the real bridge object: it runs at load, then quits with code 7
// when every check held; a failed check throws, which ends the game with 2.
(function () {
  'use strict';
  function check(ok, what) { if (!ok) throw new Error('check failed: ' + what); }
  function close(a, b) { return Math.abs(a - b) <= 1e-5 * Math.max(1, Math.abs(b)); }

  check(THREE.REVISION === '186', 'three.js revision ' + THREE.REVISION);
  check(THREE.WebGLRenderer === THREE.NativeRenderer, 'WebGLRenderer replaced');
  check(typeof THREE.EffectComposer === 'function' && typeof THREE.UnrealBloomPass === 'function',
    'post-processing stand-ins');
  check(QZN.draws.length === 2621440 && QZN.head.length === 320 && QZN.lamps.length === 16384, 'array sizes');

  const r = new THREE.WebGLRenderer();
  check(r.then === undefined, 'the renderer is no promise');
  const scene = new THREE.Scene();
  const cam = new THREE.PerspectiveCamera(55, 16 / 9, 0.3, 500);
  cam.position.set(3, 4, 12);
  cam.lookAt(1, 0.5, -2);

  // View-projection = depth fix x projection x view.
  scene.add(new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial()));
  r.render(scene, cam);
  const zfix = new THREE.Matrix4().set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0, 1);
  const vp = new THREE.Matrix4().multiplyMatrices(zfix, cam.projectionMatrix).multiply(cam.matrixWorldInverse);
  for (let i = 0; i < 16; i++) check(close(QZN.head[1 + i], vp.elements[i]), 'view_proj ' + i);
  check(QZN.head[0] === 1, 'one record');

  // The nearest 8 of 9 lamps reach the header.
  [9, 2, 7, 30, 4, 1, 6, 5, 3].forEach(function (d) {
    const l = new THREE.PointLight(0xffffff, 1, 50);
    l.position.set(d, 0, 0);
    scene.add(l);
  });
  cam.position.set(0, 0, 0);
  r.render(scene, cam);
  check(QZN.head[248] === 8 && QZN.head[312] === 9, 'lamp counts');
  const xs = [];
  for (let i = 0; i < 8; i++) xs.push(QZN.head[120 + i * 16]);
  check(xs.join() === '1,2,3,4,5,6,7,9', 'nearest lamps ' + xs.join());

  // The record limit holds with the real arrays.
  const many = new THREE.InstancedMesh(new THREE.BoxGeometry(), new THREE.MeshBasicMaterial(), 70000);
  scene.add(many);
  r.render(scene, cam);
  check(QZN.head[0] === 65536, 'record limit ' + QZN.head[0]);

  // Geometry with every attribute kind goes through the real native.
  const g = new THREE.BufferGeometry();
  g.setAttribute('position', new THREE.Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
  g.setAttribute('uv', new THREE.BufferAttribute(new Uint16Array([0, 0, 65535, 0, 0, 65535]), 2, true));
  g.setAttribute('tint', new THREE.Float32BufferAttribute([1, 0.5, 0.25], 1));
  g.setIndex([0, 1, 2]);
  const scene2 = new THREE.Scene();
  const tri = new THREE.Mesh(g, new THREE.MeshBasicMaterial());
  tri.frustumCulled = false;
  scene2.add(tri);
  r.render(scene2, cam);
  g.attributes.position.needsUpdate = true;
  r.render(scene2, cam);
  check(QZN.head[0] === 1 && QZN.draws[0] === g.__qzId, 'geometry record');
  g.dispose();

  QZN.quit(7, 'ok');
})();
