// ---------------------------------------------------------------------
// Images: data URLs are decoded by the native side when src is written;
// load or error follows in the next frame's timer pass.

class ImageElement extends El {
  constructor() {
    super('img');
    this.complete = false;
    this.naturalWidth = 0;
    this.naturalHeight = 0;
    this._w = 0;
    this._h = 0;
    this._id = 0;
    let src = '';
    Object.defineProperty(this, 'src', {
      get() { return src; },
      set(value) { src = startImageLoad(this, value); },
      enumerable: true,
      configurable: true,
    });
  }

  decode() { return Promise.resolve(); }

  _drop() {
    if (!this._id) return;
    QZN.dropImage(this._id);
    this._id = 0;
  }
}

// Answers the text that src reads back.
function startImageLoad(image, value) {
  let url = String(value);
  const blob = url.startsWith('blob:') ? blobs.get(url) : undefined;
  if (blob instanceof Blob) url = blob._data();
  const answer = url.startsWith('data:image/') && typeof QZN.image === 'function' ? QZN.image(url) : null;
  setTimeout(() => finishImageLoad(image, answer), 0);
  return url;
}

// The native answers [id, width, height], or null when it cannot decode.
function finishImageLoad(image, answer) {
  if (!Array.isArray(answer) || answer.length < 3 || !(answer[0] > 0)) {
    image.dispatchEvent(new Ev('error'));
    return;
  }
  const [id, width, height] = answer;
  image._id = id;
  image._w = image.width = image.naturalWidth = width;
  image._h = image.height = image.naturalHeight = height;
  image.complete = true;
  image.dispatchEvent(new Ev('load'));
}

// Callable with or without new.
function Image() { return new ImageElement(); }
Image.prototype = ImageElement.prototype;

// No media element: sound goes through Web Audio.
function Audio() { return dummy(); }
