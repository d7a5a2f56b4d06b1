// The player's default game: a three.js benchmark scene. A small town of
// many meshes in several materials, an instanced forest, a shadowed sun,
// point and spot lamps, fog, glowing sprites, snow and a fountain of
// particles, lines and glass, seen from a camera that flies a fixed loop in
// game time, so every run draws the same frames.
(function () {
  'use strict';

  const LOOP_SECONDS = 40;

  // Deterministic layout: the same town on every run.
  let seed = 20261216;
  function random() {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    return seed / 4294967296;
  }

  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setSize(window.innerWidth, window.innerHeight);
  renderer.shadowMap.enabled = true;
  renderer.toneMapping = THREE.ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1.1;
  document.body.appendChild(renderer.domElement);

  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0x9fb8d0);
  scene.fog = new THREE.Fog(0x9fb8d0, 40, 160);

  const camera = new THREE.PerspectiveCamera(60, window.innerWidth / window.innerHeight, 0.1, 400);

  // --- Lights -------------------------------------------------------------
  scene.add(new THREE.HemisphereLight(0xdfefff, 0x5a4a3a, 0.8));
  scene.add(new THREE.AmbientLight(0xffffff, 0.15));
  const sun = new THREE.DirectionalLight(0xfff1dd, 2.2);
  sun.position.set(40, 70, 25);
  sun.castShadow = true;
  sun.shadow.camera.left = -60; sun.shadow.camera.right = 60;
  sun.shadow.camera.top = 60; sun.shadow.camera.bottom = -60;
  scene.add(sun, sun.target);

  const lampColours = [0xffa040, 0x40a0ff, 0xff4060, 0x60ff80, 0xffe080, 0xc080ff, 0x80ffff, 0xff80c0];
  const lamps = [];
  for (let i = 0; i < 12; i++) {
    const lamp = new THREE.PointLight(lampColours[i % lampColours.length], 6, 18, 2);
    const a = i / 12 * Math.PI * 2;
    lamp.position.set(Math.cos(a) * 28, 2.5, Math.sin(a) * 28);
    lamps.push(lamp);
    scene.add(lamp);
  }
  for (let i = 0; i < 2; i++) {
    const spot = new THREE.SpotLight(0xffffff, 40, 50, Math.PI / 7, 0.35, 1.5);
    spot.position.set(i ? -12 : 12, 16, 0);
    spot.target.position.set(i ? -6 : 6, 0, i ? 6 : -6);
    scene.add(spot, spot.target);
  }

  // --- Ground and roads ---------------------------------------------------
  const ground = new THREE.Mesh(new THREE.PlaneGeometry(240, 240),
    new THREE.MeshStandardMaterial({ color: 0x5d7a45, roughness: 0.95 }));
  ground.rotation.x = -Math.PI / 2;
  ground.receiveShadow = true;
  scene.add(ground);

  const road = new THREE.MeshLambertMaterial({ color: 0x3a3a40 });
  for (let i = -2; i <= 2; i++) {
    const strip = new THREE.Mesh(new THREE.PlaneGeometry(4, 200), road);
    strip.rotation.x = -Math.PI / 2;
    strip.position.set(i * 24, 0.01, 0);
    strip.receiveShadow = true;
    const cross = strip.clone();
    cross.rotation.z = Math.PI / 2;
    cross.position.set(0, 0.02, i * 24);
    scene.add(strip, cross);
  }

  // --- Town: many separate meshes of several materials --------------------
  const shapes = [
    new THREE.BoxGeometry(1, 1, 1),
    new THREE.CylinderGeometry(0.5, 0.5, 1, 12),
    new THREE.SphereGeometry(0.6, 16, 12),
    new THREE.TorusKnotGeometry(0.4, 0.14, 48, 8),
  ];
  const materials = [
    new THREE.MeshStandardMaterial({ color: 0xc8b8a0, roughness: 0.8 }),
    new THREE.MeshStandardMaterial({ color: 0x8090a0, roughness: 0.3, metalness: 0.6 }),
    new THREE.MeshPhysicalMaterial({ color: 0xa04030, roughness: 0.4, clearcoat: 0.8, clearcoatRoughness: 0.1 }),
    new THREE.MeshLambertMaterial({ color: 0xe0d8c0 }),
    new THREE.MeshPhongMaterial({ color: 0x306090, shininess: 60 }),
    new THREE.MeshBasicMaterial({ color: 0xffe9a0 }),
    new THREE.MeshStandardMaterial({ color: 0x202020, emissive: 0xff6010, emissiveIntensity: 1.5 }),
  ];
  const spinning = [];
  for (let bx = -4; bx < 4; bx++) {
    for (let bz = -4; bz < 4; bz++) {
      for (let k = 0; k < 9; k++) {
        const shape = shapes[Math.floor(random() * shapes.length)];
        const mesh = new THREE.Mesh(shape, materials[Math.floor(random() * materials.length)]);
        const h = shape === shapes[0] ? 2 + random() * 9 : 1 + random() * 2;
        if (shape === shapes[0] || shape === shapes[1]) mesh.scale.set(2 + random() * 3, h, 2 + random() * 3);
        else mesh.scale.setScalar(h);
        mesh.position.set(bx * 24 + 12 + (random() - 0.5) * 14, h / 2, bz * 24 + 12 + (random() - 0.5) * 14);
        mesh.rotation.y = random() * Math.PI;
        mesh.castShadow = true;
        mesh.receiveShadow = true;
        if (shape === shapes[3]) spinning.push(mesh);
        scene.add(mesh);
      }
    }
  }

  // --- Glass: transparent boxes -------------------------------------------
  const glass = new THREE.MeshStandardMaterial({ color: 0x88ccff, transparent: true, opacity: 0.35,
    roughness: 0.1, depthWrite: false, side: THREE.DoubleSide });
  for (let i = 0; i < 24; i++) {
    const pane = new THREE.Mesh(shapes[0], glass);
    pane.scale.set(3, 5, 0.2);
    pane.position.set((random() - 0.5) * 150, 2.5, (random() - 0.5) * 150);
    pane.rotation.y = random() * Math.PI;
    scene.add(pane);
  }

  // --- Instanced forest -----------------------------------------------------
  const TREES = 1500;
  const trees = new THREE.InstancedMesh(new THREE.ConeGeometry(0.8, 3, 8),
    new THREE.MeshLambertMaterial({ color: 0xffffff }), TREES);
  const place = new THREE.Matrix4(), tint = new THREE.Color();
  for (let i = 0; i < TREES; i++) {
    const a = random() * Math.PI * 2, d = 100 + random() * 18;
    const s = 0.7 + random() * 0.9;
    place.makeScale(s, s, s).setPosition(Math.cos(a) * d, 1.5 * s, Math.sin(a) * d);
    trees.setMatrixAt(i, place);
    trees.setColorAt(i, tint.setHSL(0.25 + random() * 0.1, 0.5, 0.25 + random() * 0.15));
  }
  trees.castShadow = true;
  scene.add(trees);

  // --- Sprites: glows above the lamps ---------------------------------------
  const glowCanvas = document.createElement('canvas');
  glowCanvas.width = 64; glowCanvas.height = 64;
  const g2d = glowCanvas.getContext('2d');
  const grad = g2d.createRadialGradient(32, 32, 0, 32, 32, 32);
  grad.addColorStop(0, 'rgba(255,255,255,1)');
  grad.addColorStop(0.4, 'rgba(255,220,160,0.6)');
  grad.addColorStop(1, 'rgba(255,180,80,0)');
  g2d.fillStyle = grad;
  g2d.fillRect(0, 0, 64, 64);
  const glowMap = new THREE.CanvasTexture(glowCanvas);
  glowMap.colorSpace = THREE.SRGBColorSpace;
  const glows = [];
  for (let i = 0; i < 120; i++) {
    const s = new THREE.Sprite(new THREE.SpriteMaterial({ map: glowMap,
      color: lampColours[i % lampColours.length], blending: THREE.AdditiveBlending, depthWrite: false }));
    const a = i / 120 * Math.PI * 2;
    s.position.set(Math.cos(a) * 40, 6 + (i % 5), Math.sin(a) * 40);
    s.scale.set(2, 2, 1);
    glows.push(s);
    scene.add(s);
  }

  // --- Snow: a point cloud that falls ---------------------------------------
  const FLAKES = 600;
  const snowPositions = new Float32Array(FLAKES * 3);
  for (let i = 0; i < FLAKES; i++) {
    snowPositions[i * 3] = (random() - 0.5) * 120;
    snowPositions[i * 3 + 1] = random() * 40;
    snowPositions[i * 3 + 2] = (random() - 0.5) * 120;
  }
  const snowGeometry = new THREE.BufferGeometry();
  snowGeometry.setAttribute('position', new THREE.BufferAttribute(snowPositions, 3));
  const snow = new THREE.Points(snowGeometry, new THREE.PointsMaterial({ color: 0xffffff, size: 0.25,
    transparent: true, opacity: 0.8 }));
  scene.add(snow);

  // --- Fountain: the player's soft particles --------------------------------
  const DROPS = 300;
  const fountainGeometry = new THREE.BufferGeometry();
  fountainGeometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(DROPS * 3), 3));
  fountainGeometry.setAttribute('aColor', new THREE.BufferAttribute(new Float32Array(DROPS * 3), 3));
  fountainGeometry.setAttribute('aSize', new THREE.BufferAttribute(new Float32Array(DROPS), 1));
  fountainGeometry.setAttribute('aAlpha', new THREE.BufferAttribute(new Float32Array(DROPS), 1));
  const fountainMaterial = new THREE.PointsMaterial({ blending: THREE.AdditiveBlending });
  fountainMaterial.userData.qz = { kind: 'particles', shape: 0 };
  const fountain = new THREE.Points(fountainGeometry, fountainMaterial);
  fountain.position.set(0, 0.5, 0);
  scene.add(fountain);
  const dropPhase = new Float32Array(DROPS), dropAngle = new Float32Array(DROPS);
  for (let i = 0; i < DROPS; i++) { dropPhase[i] = random(); dropAngle[i] = random() * Math.PI * 2; }

  // --- Lines: the camera's track and a wire fence ---------------------------
  const track = new THREE.CatmullRomCurve3([
    new THREE.Vector3(-60, 22, -60), new THREE.Vector3(0, 10, -75), new THREE.Vector3(60, 16, -50),
    new THREE.Vector3(70, 8, 10), new THREE.Vector3(40, 26, 60), new THREE.Vector3(-20, 12, 70),
    new THREE.Vector3(-70, 18, 20),
  ], true);
  const trackLine = new THREE.LineLoop(new THREE.BufferGeometry().setFromPoints(track.getPoints(160)),
    new THREE.LineBasicMaterial({ color: 0xffff60, transparent: true, opacity: 0.6 }));
  scene.add(trackLine);
  const fence = [];
  for (let i = 0; i < 64; i++) {
    const a = i / 64 * Math.PI * 2, b = (i + 1) / 64 * Math.PI * 2;
    for (const y of [0.6, 1.2]) {
      fence.push(new THREE.Vector3(Math.cos(a) * 92, y, Math.sin(a) * 92),
        new THREE.Vector3(Math.cos(b) * 92, y, Math.sin(b) * 92));
    }
  }
  scene.add(new THREE.LineSegments(new THREE.BufferGeometry().setFromPoints(fence),
    new THREE.LineBasicMaterial({ color: 0x404040 })));

  // --- Bloom on the glows and emissive roofs --------------------------------
  const composer = new THREE.EffectComposer(renderer);
  composer.addPass(new THREE.RenderPass(scene, camera));
  composer.addPass(new THREE.UnrealBloomPass(new THREE.Vector2(window.innerWidth, window.innerHeight), 0.6, 0.4, 0.85));
  composer.addPass(new THREE.OutputPass());

  // --- Frame ----------------------------------------------------------------
  const look = new THREE.Vector3();
  function animate(t) {
    const time = t / 1000;
    const u = (time / LOOP_SECONDS) % 1;
    track.getPointAt(u, camera.position);
    track.getPointAt((u + 0.08) % 1, look);
    look.multiplyScalar(0.6);  // a little inward, toward the town
    look.y = 1;
    camera.lookAt(look);

    for (let i = 0; i < spinning.length; i++) spinning[i].rotation.y = time * (0.5 + (i % 3) * 0.3);
    for (let i = 0; i < lamps.length; i++) lamps[i].intensity = 5 + 2 * Math.sin(time * 2 + i);

    const sp = snowGeometry.attributes.position;
    for (let i = 0; i < FLAKES; i++) {
      let y = snowPositions[i * 3 + 1] - 0.05;
      if (y < 0) y += 40;
      snowPositions[i * 3 + 1] = y;
    }
    sp.needsUpdate = true;

    const fa = fountainGeometry.attributes;
    for (let i = 0; i < DROPS; i++) {
      const p = (time * 0.5 + dropPhase[i]) % 1;
      const r = p * 3;
      fa.position.setXYZ(i, Math.cos(dropAngle[i]) * r, 8 * p - 9 * p * p, Math.sin(dropAngle[i]) * r);
      fa.aColor.setXYZ(i, 0.6, 0.8, 1);
      fa.aSize.setX(i, 0.4 * (1 - p) + 0.1);
      fa.aAlpha.setX(i, 1 - p);
    }
    fa.position.needsUpdate = true;

    composer.render();
  }

  window.addEventListener('resize', function () {
    camera.aspect = window.innerWidth / window.innerHeight;
    camera.updateProjectionMatrix();
    renderer.setSize(window.innerWidth, window.innerHeight);
    composer.setSize(window.innerWidth, window.innerHeight);
  });

  renderer.setAnimationLoop(animate);
})();
