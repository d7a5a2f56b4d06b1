// Prints the JS time per frame that the scene writer takes (the renderer's
// render call, header and records) for the default game and for 2,000
// separate meshes plus 200 sprites. Run by build/bench/three_writer_bench.
'use strict';
const { load } = require('./harness.js');

const { THREE, QZN, runFrame, runGame } = load();

// Times every render call of the renderer.
const proto = THREE.NativeRenderer.prototype;
const render = proto.render;
let times = [];
proto.render = function (scene, camera) {
  const t0 = performance.now();
  render.call(this, scene, camera);
  times.push(performance.now() - t0);
};

// Median and mean of the render calls after a warm-up; the median holds up
// on a busy machine.
function measure(frames, step) {
  for (let i = 0; i < 60; i++) step(i);
  times = [];
  for (let i = 60; i < 60 + frames; i++) step(i);
  const sorted = times.slice().sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  return { median: sorted[sorted.length >> 1], mean, records: QZN.head[0] };
}

function line(what, m) {
  return `three scene writer, ${what}: median ${m.median.toFixed(3)} ms/frame ` +
    `(mean ${m.mean.toFixed(3)}), ${m.records} records`;
}

function meshesAndSprites() {
  const r = new THREE.WebGLRenderer();
  r.shadowMap.enabled = true;
  const scene = new THREE.Scene();
  scene.fog = new THREE.FogExp2(0x808080, 0.01);
  const sun = new THREE.DirectionalLight(0xffffff, 2);
  sun.position.set(10, 30, 10);
  sun.castShadow = true;
  scene.add(sun, new THREE.AmbientLight(0xffffff, 0.3));
  for (let i = 0; i < 6; i++) {
    const l = new THREE.PointLight(0xffaa66, 3, 20);
    l.position.set(i * 10 - 25, 3, -20);
    scene.add(l);
  }
  const geos = [new THREE.BoxGeometry(), new THREE.SphereGeometry(0.5, 12, 8), new THREE.CylinderGeometry(0.4, 0.4, 1, 10)];
  const mats = [new THREE.MeshStandardMaterial({ color: 0xcc8844 }), new THREE.MeshLambertMaterial({ color: 0x4488cc }),
    new THREE.MeshPhongMaterial({ color: 0x88cc44 }), new THREE.MeshBasicMaterial({ color: 0xffffff })];
  const meshes = [];
  for (let i = 0; i < 2000; i++) {
    const m = new THREE.Mesh(geos[i % 3], mats[i % 4]);
    m.position.set((i % 50) * 2 - 50, Math.floor(i / 50) % 5, -10 - Math.floor(i / 250) * 3);
    m.castShadow = true;
    m.receiveShadow = true;
    meshes.push(m);
    scene.add(m);
  }
  const canvas = document.createElement('canvas');
  const map = new THREE.CanvasTexture(canvas);
  for (let i = 0; i < 200; i++) {
    const s = new THREE.Sprite(new THREE.SpriteMaterial({ map: map }));
    s.position.set((i % 20) * 5 - 50, 8 + Math.floor(i / 20), -20);
    scene.add(s);
  }
  const cam = new THREE.PerspectiveCamera(70, 16 / 9, 0.1, 300);
  cam.position.set(0, 6, 30);
  return measure(300, (i) => {
    cam.position.x = Math.sin(i * 0.01) * 5;
    cam.lookAt(0, 2, -20);
    for (let k = 0; k < meshes.length; k += 10) meshes[k].rotation.y = i * 0.02;
    r.render(scene, cam);
  });
}

runGame('game/three_bench.js');
const game = measure(300, (i) => runFrame(i * 1000 / 60));
const many = meshesAndSprites();
console.log(line('default game', game));
console.log(line('2000 meshes + 200 sprites', many));
