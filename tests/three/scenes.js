// Small three.js scenes, one per feature, for comparing the player's frames
// with the same scenes drawn by Chromium's WebGL. A classic script: it
// defines globalThis.__qzScenes, a map from a scene name to a function that
// builds { scene, camera } and sets up the renderer it is given; a scene
// with post-processing also gives compose(renderer), which answers the
// composer to render with. Every scene is still: one frame is enough.
// Textures are 2D canvases.
(function () {
  'use strict';
  const T = globalThis.THREE;

  function camera(x, y, z, aspect) {
    const cam = new T.PerspectiveCamera(50, aspect || 4 / 3, 0.1, 100);
    cam.position.set(x, y, z);
    cam.lookAt(0, 0, 0);
    return cam;
  }

  function ground(colour, size) {
    const g = new T.Mesh(new T.PlaneGeometry(size || 20, size || 20),
      new T.MeshStandardMaterial({ color: colour, roughness: 0.9 }));
    g.rotation.x = -Math.PI / 2;
    g.receiveShadow = true;
    return g;
  }

  // A matt ground of size × size metres, lit by diffuse light only.
  function lambertGround(size, colour) {
    const g = new T.Mesh(new T.PlaneGeometry(size, size), new T.MeshLambertMaterial({ color: colour }));
    g.rotation.x = -Math.PI / 2;
    return g;
  }

  function spheres(scene, material) {
    for (let i = 0; i < 5; i++) {
      const m = new T.Mesh(new T.SphereGeometry(0.45, 32, 16), material(i));
      m.position.set((i - 2) * 1.1, 0.45, 0);
      m.castShadow = true;
      scene.add(m);
    }
  }

  // A wide dim ground with a few pillars under `count` lamps on a grid of
  // span × span metres around its centre, one metre and a half up, seen
  // from near its edge; lamp(i, colour) makes lamp i.
  function lampField(count, span, lamp) {
    const scene = new T.Scene();
    scene.background = new T.Color(0x080810);
    scene.add(new T.AmbientLight(0xffffff, 0.03));
    scene.add(lambertGround(60, 0xb0b0b0));
    for (let i = 0; i < 6; i++) {
      const pillar = new T.Mesh(new T.BoxGeometry(1, 4, 1), new T.MeshLambertMaterial({ color: 0xdddddd }));
      pillar.position.set((i % 3 - 1) * 14 + 3, 2, Math.floor(i / 3) * -24 + 6);
      scene.add(pillar);
    }
    const colours = [0xff4020, 0x20ff40, 0x4060ff, 0xffff40, 0xff40ff, 0xffffff];
    const columns = Math.ceil(Math.sqrt(count));
    const rows = Math.ceil(count / columns);
    for (let i = 0; i < count; i++) {
      const light = lamp(i, colours[i % colours.length]);
      light.position.set(((i % columns) + 0.5) / columns * span - span / 2, 1.5,
        ((Math.floor(i / columns) + 0.5) / rows - 0.5) * span);
      scene.add(light);
      if (light.target) {
        light.target.position.set(light.position.x + 1, 0, light.position.z);
        scene.add(light.target);
      }
    }
    const cam = new T.PerspectiveCamera(50, 4 / 3, 0.1, 100);
    cam.position.set(0, 7, 24);
    cam.lookAt(0, 0, 4);
    return { scene, camera: cam };
  }

  const scenes = {
    basic_materials() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x203040);
      const colours = [0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xffffff];
      colours.forEach((c, i) => {
        const m = new T.Mesh(new T.BoxGeometry(0.8, 0.8, 0.8), new T.MeshBasicMaterial({ color: c }));
        m.position.set((i - 2) * 1.1, 0, 0);
        m.rotation.set(0.4, 0.6 + i * 0.2, 0);
        scene.add(m);
      });
      return { scene, camera: camera(0, 1.5, 6) };
    },

    standard_directional() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x101010);
      const sun = new T.DirectionalLight(0xffffff, 2.5);
      sun.position.set(3, 5, 4);
      scene.add(sun, new T.AmbientLight(0xffffff, 0.2));
      spheres(scene, (i) => new T.MeshStandardMaterial({ color: 0xcc6633, roughness: 0.6 + i * 0.1, metalness: i * 0.1 }));
      return { scene, camera: camera(0, 1.2, 5) };
    },

    // Smooth and metallic surfaces, whose look three.js owes to specular light.
    standard_glossy() {
      const built = scenes.standard_directional();
      built.scene.children.filter((o) => o.isMesh).forEach((m, i) => {
        m.material = new T.MeshStandardMaterial({ color: 0xcc6633, roughness: 0.1 + i * 0.2, metalness: i / 4 });
      });
      return built;
    },

    hemisphere() {
      const scene = new T.Scene();
      scene.add(new T.HemisphereLight(0x88bbff, 0x664422, 2));
      const knot = new T.Mesh(new T.TorusKnotGeometry(0.9, 0.3, 96, 16), new T.MeshLambertMaterial({ color: 0xffffff }));
      scene.add(knot);
      return { scene, camera: camera(0, 0.5, 4.5) };
    },

    point_spot() {
      const scene = new T.Scene();
      scene.add(ground(0xffffff));
      const p = new T.PointLight(0xff4020, 8, 10, 2);
      p.position.set(-1.5, 1, 0.5);
      const s = new T.SpotLight(0x40a0ff, 30, 15, Math.PI / 8, 0.4, 2);
      s.position.set(2, 4, 1);
      s.target.position.set(1.5, 0, -0.5);
      scene.add(p, s, s.target);
      return { scene, camera: camera(0, 5, 6) };
    },

    // Twenty coloured point lamps over a ground and a few boxes: more lamps
    // than the frame header's nearest eight, so the player lights them
    // through its light clusters.
    many_lamps() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x080810);
      scene.add(new T.AmbientLight(0xffffff, 0.05));
      scene.add(lambertGround(20, 0xffffff));
      const colours = [0xff4020, 0x20ff40, 0x4060ff, 0xffff40, 0xff40ff];
      for (let i = 0; i < 20; i++) {
        const lamp = new T.PointLight(colours[i % 5], 2 + (i % 3), 2.5, 2);
        lamp.position.set(((i % 5) - 2) * 1.6, 0.5, (Math.floor(i / 5) - 1.5) * 1.6);
        scene.add(lamp);
      }
      for (let i = 0; i < 3; i++) {
        const box = new T.Mesh(new T.BoxGeometry(0.6, 0.6, 0.6), new T.MeshLambertMaterial({ color: 0xdddddd }));
        box.position.set((i - 1) * 2.4, 0.3, 0.8);
        scene.add(box);
      }
      return { scene, camera: camera(0, 6, 6) };
    },

    // Many lamps that reach far: 100 and 200 of three.js's default point
    // lights (no cut-off distance) over the whole ground, and 64 point and
    // spot lights cut off at 27 m about 25 m ahead. Their ranges cross the
    // camera, so the clusters list most of them on the whole screen: more
    // lamp entries than the cluster index buffer holds.
    lamps_100() { return lampField(100, 58, (i, colour) => new T.PointLight(colour, 3)); },
    lamps_200() { return lampField(200, 58, (i, colour) => new T.PointLight(colour, 2)); },
    lamps_mixed() {
      return lampField(64, 24, (i, colour) => (i % 2
        ? new T.SpotLight(colour, 12, 27, Math.PI / 5, 0.5)
        : new T.PointLight(colour, 4, 27)));
    },

    // Bright unlit spheres through three.js's bloom pass, tone-mapped.
    bloom() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x101018);
      scene.add(new T.AmbientLight(0xffffff, 0.4));
      scene.add(ground(0x606060));
      [0xffffff, 0xff8040, 0x40a0ff].forEach((c, i) => {
        const m = new T.Mesh(new T.SphereGeometry(0.4, 32, 16), new T.MeshBasicMaterial({ color: c }));
        m.position.set((i - 1) * 1.5, 0.6, 0);
        scene.add(m);
      });
      const cam = camera(0, 1.5, 5);
      return {
        scene, camera: cam,
        setup(r) { r.toneMapping = T.ACESFilmicToneMapping; },
        compose(r) {
          const composer = new T.EffectComposer(r);
          composer.addPass(new T.RenderPass(scene, cam));
          composer.addPass(new T.UnrealBloomPass(new T.Vector2(320, 240), 1.0, 0.4, 0.6));
          composer.addPass(new T.OutputPass());
          return composer;
        },
      };
    },

    shadows() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x8090a0);
      scene.add(ground(0xdddddd));
      const sun = new T.DirectionalLight(0xffffff, 2.5);
      sun.position.set(4, 8, 3);
      sun.castShadow = true;
      sun.shadow.mapSize.set(2048, 2048);
      sun.shadow.camera.left = -6; sun.shadow.camera.right = 6;
      sun.shadow.camera.top = 6; sun.shadow.camera.bottom = -6;
      scene.add(sun, new T.AmbientLight(0xffffff, 0.3));
      spheres(scene, () => new T.MeshStandardMaterial({ color: 0x3366cc, roughness: 0.6 }));
      const box = new T.Mesh(new T.BoxGeometry(1, 2, 1), new T.MeshStandardMaterial({ color: 0xcc3333 }));
      box.position.set(0, 1, -1.8);
      box.castShadow = true;
      scene.add(box);
      return { scene, camera: camera(0, 4, 7), setup(r) { r.shadowMap.enabled = true; } };
    },

    fog_linear() {
      const scene = new T.Scene();
      scene.background = new T.Color(0xa0b0c0);
      scene.fog = new T.Fog(0xa0b0c0, 3, 14);
      scene.add(new T.AmbientLight(0xffffff, 1));
      for (let i = 0; i < 8; i++) {
        const m = new T.Mesh(new T.BoxGeometry(0.8, 0.8, 0.8), new T.MeshLambertMaterial({ color: 0x884422 }));
        m.position.set((i % 2 ? 1 : -1), 0, -i * 1.6 + 2);
        scene.add(m);
      }
      return { scene, camera: camera(0, 1, 5) };
    },

    fog_exp2() {
      const built = scenes.fog_linear();
      built.scene.fog = new T.FogExp2(0xa0b0c0, 0.12);
      return built;
    },

    tone_aces() {
      const scene = new T.Scene();
      const sun = new T.DirectionalLight(0xffffff, 6);
      sun.position.set(2, 3, 4);
      scene.add(sun, new T.AmbientLight(0xffffff, 0.5));
      // Lambert: diffuse light only, so that the tone curve is all that is compared.
      spheres(scene, (i) => new T.MeshLambertMaterial({ color: [0xff2020, 0x20ff20, 0x2020ff, 0xffffff, 0xffaa00][i],
        emissive: 0x202020 }));
      return { scene, camera: camera(0, 1, 5), setup(r) { r.toneMapping = T.ACESFilmicToneMapping; r.toneMappingExposure = 1.2; } };
    },

    tone_neutral() {
      const built = scenes.tone_aces();
      built.setup = (r) => { r.toneMapping = T.NeutralToneMapping; r.toneMappingExposure = 1.2; };
      return built;
    },

    instanced() {
      const scene = new T.Scene();
      const sun = new T.DirectionalLight(0xffffff, 2);
      sun.position.set(1, 3, 2);
      scene.add(sun, new T.AmbientLight(0xffffff, 0.4));
      const mesh = new T.InstancedMesh(new T.BoxGeometry(0.3, 0.3, 0.3), new T.MeshLambertMaterial(), 100);
      const m = new T.Matrix4(), c = new T.Color();
      for (let i = 0; i < 100; i++) {
        const x = (i % 10) - 4.5, z = Math.floor(i / 10) - 4.5;
        m.makeRotationY(i * 0.3).setPosition(x * 0.5, Math.sin(i) * 0.2, z * 0.5);
        mesh.setMatrixAt(i, m);
        mesh.setColorAt(i, c.setHSL(i / 100, 0.7, 0.5));
      }
      scene.add(mesh);
      return { scene, camera: camera(0, 4, 4) };
    },

    // Untextured sprites: colour, opacity, screen rotation, an off-centre
    // anchor, and a large translucent one over the others.
    sprites() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x101830);
      const colours = [0xff8040, 0x40ff80, 0x4080ff, 0xffffff];
      for (let i = 0; i < 12; i++) {
        const s = new T.Sprite(new T.SpriteMaterial({ color: colours[i % 4], rotation: (i % 3) * 0.4 }));
        s.position.set((i % 4 - 1.5) * 1.2, (Math.floor(i / 4) - 1) * 1.1, 0);
        s.scale.set(0.8, 0.5 + (i % 3) * 0.15, 1);
        if (i === 6) s.center.set(0, 0);
        scene.add(s);
      }
      const veil = new T.Sprite(new T.SpriteMaterial({ color: 0xffd040, opacity: 0.4 }));
      veil.position.set(0.3, 0.2, 1);
      veil.scale.set(2.2, 1.4, 1);
      scene.add(veil);
      return { scene, camera: camera(0, 0, 5) };
    },

    points() {
      const scene = new T.Scene();
      const positions = [];
      for (let i = 0; i < 200; i++) {
        const a = i * 2.399963, r = Math.sqrt(i / 200) * 2;
        positions.push(Math.cos(a) * r, Math.sin(a) * r, 0);
      }
      const g = new T.BufferGeometry();
      g.setAttribute('position', new T.Float32BufferAttribute(positions, 3));
      scene.add(new T.Points(g, new T.PointsMaterial({ color: 0xffdd66, size: 0.15 })));
      return { scene, camera: camera(0, 0, 5) };
    },

    lines() {
      const scene = new T.Scene();
      const grid = [];
      for (let i = -5; i <= 5; i++) {
        grid.push(new T.Vector3(i * 0.4, -2, 0), new T.Vector3(i * 0.4, 2, 0));
        grid.push(new T.Vector3(-2, i * 0.4, 0), new T.Vector3(2, i * 0.4, 0));
      }
      scene.add(new T.LineSegments(new T.BufferGeometry().setFromPoints(grid), new T.LineBasicMaterial({ color: 0x66ccff })));
      const spiral = [];
      for (let i = 0; i <= 200; i++) {
        const a = i * 0.1;
        spiral.push(new T.Vector3(Math.cos(a) * a * 0.08, Math.sin(a) * a * 0.08, 0.1));
      }
      scene.add(new T.Line(new T.BufferGeometry().setFromPoints(spiral), new T.LineBasicMaterial({ color: 0xff6666 })));
      return { scene, camera: camera(0, 0, 5) };
    },

    transparency() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x202020);
      scene.add(new T.AmbientLight(0xffffff, 1));
      const back = new T.Mesh(new T.BoxGeometry(1.2, 1.2, 1.2), new T.MeshLambertMaterial({ color: 0xffffff }));
      back.position.z = -1.5;
      scene.add(back);
      [0xff0000, 0x00ff00, 0x0000ff].forEach((c, i) => {
        const p = new T.Mesh(new T.PlaneGeometry(1.6, 1.6),
          new T.MeshBasicMaterial({ color: c, transparent: true, opacity: 0.5, depthWrite: false }));
        p.position.set((i - 1) * 0.6, (i % 2) * 0.3, i * 0.3);
        scene.add(p);
      });
      return { scene, camera: camera(0, 0, 5) };
    },

    // Lit planes mapped with 2D canvas textures: three.js's default
    // clamp-to-edge wrapping beside repeat wrapping, with linear and nearest
    // magnification, in linear and sRGB colour spaces.
    lambert_maps() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x101010);
      scene.add(new T.AmbientLight(0xffffff, 0.4));
      const sun = new T.DirectionalLight(0xffffff, 1.2);
      sun.position.set(1, 1, 5);
      scene.add(sun);
      const grey = document.createElement('canvas');
      grey.width = grey.height = 4;
      const g = grey.getContext('2d');
      g.fillStyle = '#808080';
      g.fillRect(0, 0, 4, 4);
      const checker = document.createElement('canvas');
      checker.width = checker.height = 2;
      const c = checker.getContext('2d');
      c.fillStyle = '#e04020'; c.fillRect(0, 0, 2, 2);
      c.fillStyle = '#2060e0'; c.fillRect(1, 0, 1, 1); c.fillRect(0, 1, 1, 1);
      const maps = [new T.CanvasTexture(grey), new T.CanvasTexture(grey), new T.CanvasTexture(checker),
        new T.CanvasTexture(checker)];
      maps[1].wrapS = maps[1].wrapT = T.RepeatWrapping;
      for (const map of maps.slice(2)) {
        map.colorSpace = T.SRGBColorSpace;
        map.magFilter = T.NearestFilter;
      }
      maps[3].wrapS = maps[3].wrapT = T.RepeatWrapping;
      maps[3].repeat.set(2, 2);
      maps.forEach((map, i) => {
        const m = new T.Mesh(new T.PlaneGeometry(1.8, 1.4), new T.MeshLambertMaterial({ map }));
        m.position.set((i % 2) * 2 - 1, 0.8 - Math.floor(i / 2) * 1.6, 0);
        scene.add(m);
      });
      return { scene, camera: camera(0, 0, 5) };
    },

    // Sprites mapped with 2D canvas textures: a radial glow (as the default
    // game's lamp glows) and a badge of a filled, stroked and clipped path.
    canvas_sprites() {
      const scene = new T.Scene();
      scene.background = new T.Color(0x101830);
      const glow = document.createElement('canvas');
      glow.width = 64; glow.height = 64;
      const g = glow.getContext('2d');
      const grad = g.createRadialGradient(32, 32, 0, 32, 32, 32);
      grad.addColorStop(0, 'rgba(255,255,255,1)');
      grad.addColorStop(0.4, 'rgba(255,220,160,0.6)');
      grad.addColorStop(1, 'rgba(255,180,80,0)');
      g.fillStyle = grad;
      g.fillRect(0, 0, 64, 64);
      const badge = document.createElement('canvas');
      badge.width = 64; badge.height = 64;
      const b = badge.getContext('2d');
      b.fillStyle = '#2060d0';
      b.fillRect(0, 0, 64, 64);
      b.beginPath();
      b.arc(32, 32, 24, 0, Math.PI * 2);
      b.lineWidth = 6;
      b.strokeStyle = '#ffd040';
      b.stroke();
      b.save();
      b.clip();
      b.fillStyle = '#e03030';
      b.beginPath();
      b.moveTo(32, 4); b.lineTo(60, 60); b.lineTo(4, 60); b.closePath();
      b.fill();
      b.restore();
      const glowMap = new T.CanvasTexture(glow);
      glowMap.colorSpace = T.SRGBColorSpace;
      const badgeMap = new T.CanvasTexture(badge);
      badgeMap.colorSpace = T.SRGBColorSpace;
      for (let i = 0; i < 3; i++) {
        const s = new T.Sprite(new T.SpriteMaterial({ map: glowMap, color: [0xffffff, 0xff8040, 0x60c0ff][i],
          blending: T.AdditiveBlending, depthWrite: false }));
        s.position.set((i - 1) * 1.6, 0.9, 0);
        s.scale.set(1.4, 1.4, 1);
        scene.add(s);
      }
      const shown = new T.Sprite(new T.SpriteMaterial({ map: badgeMap }));
      shown.position.set(0, -0.8, 0);
      shown.scale.set(1.5, 1.5, 1);
      scene.add(shown);
      return { scene, camera: camera(0, 0, 5) };
    },
  };

  globalThis.__qzScenes = scenes;
})();
