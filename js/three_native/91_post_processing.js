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
