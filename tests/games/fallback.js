// Reports a missing browser interface the way engines do.
function frame() {
  try {
    new AudioWorkletNode();
  } catch (e) {
    console.error(String(e));
  }
  QZN.quit();
}
