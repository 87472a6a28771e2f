// The page's WebGL 2 painter, with the calls of the Canvas 2D one in WebBackend.cpp: the sprites
// packed into atlas textures as they are made, each text drawn once by the 2D canvas into a
// text atlas and kept while it is shown, tints and alpha as vertex colours, a radial fill cut
// in the fragment shader, and the whole frame sent in one draw call per atlas change.
// Included before the game's script (--pre-js); OrbitaGlPainter returns null where WebGL 2 is
// missing, and the page keeps Canvas 2D.

// eslint-disable-next-line no-unused-vars
function OrbitaGlPainter(canvas, fontCss) {
  const gl = canvas.getContext("webgl2", { alpha: false, antialias: false, premultipliedAlpha: true,
                                           preserveDrawingBuffer: true });
  if (!gl) return null;

  const ATLAS = Math.min(2048, gl.getParameter(gl.MAX_TEXTURE_SIZE));
  const FLOATS = 12;  // x, y, u, v, r, g, b, a, local x, local y, fill, unit
  // Texture units: the sprites' atlases take the first three in turn, the texts' the fourth, so
  // that sprites and texts in any order are one draw call.
  const TEXT_UNIT = 3;
  const SPRITE_UNITS = 3;
  const program = Program(`#version 300 es
    in vec2 position; in vec2 uv; in vec4 colour; in vec2 local; in float fill; in float unit;
    uniform vec2 view;
    out vec2 vUv; out vec4 vColour; out vec2 vLocal; out float vFill; out float vUnit;
    void main() {
      vUv = uv; vColour = colour; vLocal = local; vFill = fill; vUnit = unit;
      gl_Position = vec4(position.x / view.x * 2.0 - 1.0, 1.0 - position.y / view.y * 2.0, 0.0, 1.0);
    }`, `#version 300 es
    precision mediump float;
    in vec2 vUv; in vec4 vColour; in vec2 vLocal; in float vFill; in float vUnit;
    uniform sampler2D atlas0, atlas1, atlas2, atlas3;
    out vec4 outColour;
    void main() {
      if (vFill < 1.0) {
        // Clockwise from twelve o'clock, as the 2D painter's arc.
        float turn = atan(vLocal.x, -vLocal.y) / 6.28318530718;
        if (turn < 0.0) turn += 1.0;
        if (turn > vFill) discard;
      }
      vec4 texel = vUnit < 0.5 ? texture(atlas0, vUv) : vUnit < 1.5 ? texture(atlas1, vUv)
                 : vUnit < 2.5 ? texture(atlas2, vUv) : texture(atlas3, vUv);
      outColour = texel * vec4(vColour.rgb * vColour.a, vColour.a);
    }`);
  const at = (name) => gl.getAttribLocation(program, name);
  const buffer = gl.createBuffer();
  const vao = gl.createVertexArray();
  gl.bindVertexArray(vao);
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  [["position", 2, 0], ["uv", 2, 2], ["colour", 4, 4], ["local", 2, 8], ["fill", 1, 10], ["unit", 1, 11]].forEach((attribute) => {
    const where = at(attribute[0]);
    gl.enableVertexAttribArray(where);
    gl.vertexAttribPointer(where, attribute[1], gl.FLOAT, false, FLOATS * 4, attribute[2] * 4);
  });
  const viewUniform = gl.getUniformLocation(program, "view");
  gl.useProgram(program);
  for (let unit = 0; unit < 4; ++unit) gl.uniform1i(gl.getUniformLocation(program, "atlas" + unit), unit);
  const bound = [null, null, null, null];
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);

  let vertices = new Float32Array(FLOATS * 6 * 512);
  let count = 0;  // vertices in the batch
  let drawCalls = 0;
  // Everything painted since the page opened, for the page's measures: draw calls and quads.
  const work = { drawCalls: 0, items: 0 };
  let scale = 1;

  // Atlases: shelves of rows, filled left to right; a full one gives way to a new one.
  function Atlas(unit) {
    Flush();
    const texture = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, ATLAS, ATLAS, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    const atlas = { texture, unit, x: 0, y: 0, rowHeight: 0 };
    bound[unit] = atlas;
    return atlas;
  }
  // A place for w × h pixels with a pixel of room around it, or null when the atlas is full.
  function Place(atlas, w, h) {
    if (w + 2 > ATLAS || h + 2 > ATLAS) return null;
    if (atlas.x + w + 2 > ATLAS) {
      atlas.x = 0;
      atlas.y += atlas.rowHeight;
      atlas.rowHeight = 0;
    }
    if (atlas.y + h + 2 > ATLAS) return null;
    const spot = { atlas, x: atlas.x + 1, y: atlas.y + 1, w, h };
    atlas.x += w + 2;
    atlas.rowHeight = Math.max(atlas.rowHeight, h + 2);
    return spot;
  }
  function Bind(atlas) {
    if (bound[atlas.unit] === atlas) return;
    Flush();
    gl.activeTexture(gl.TEXTURE0 + atlas.unit);
    gl.bindTexture(gl.TEXTURE_2D, atlas.texture);
    bound[atlas.unit] = atlas;
  }
  function Upload(spot, source) {
    Flush();
    Bind(spot.atlas);
    gl.activeTexture(gl.TEXTURE0 + spot.atlas.unit);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, spot.x, spot.y, gl.RGBA, gl.UNSIGNED_BYTE, source);
    // Half a texel in, so that filtering never reaches the neighbours.
    spot.u0 = (spot.x + 0.5) / ATLAS;
    spot.v0 = (spot.y + 0.5) / ATLAS;
    spot.u1 = (spot.x + spot.w - 0.5) / ATLAS;
    spot.v1 = (spot.y + spot.h - 0.5) / ATLAS;
    return spot;
  }

  const spriteAtlases = [Atlas(0)];
  const images = [null];
  // A white texel for plain rects.
  const white = Upload(Place(spriteAtlases[0], 1, 1), new ImageData(new Uint8ClampedArray([255, 255, 255, 255]), 1, 1));
  white.u0 = white.u1 = (white.x + 0.5) / ATLAS;
  white.v0 = white.v1 = (white.y + 0.5) / ATLAS;

  let textAtlas = Atlas(TEXT_UNIT);
  let texts = new Map();
  // The texts start again in a fresh atlas (full, new fonts, a new scale).
  function ForgetTexts() {
    Flush();
    gl.deleteTexture(textAtlas.texture);
    textAtlas = Atlas(TEXT_UNIT);
    texts = new Map();
  }  // key -> spot, with its block's offset from the rect
  const textCanvas = document.createElement("canvas");
  const textContext = textCanvas.getContext("2d", { willReadFrequently: false });

  function Program(vertexSource, fragmentSource) {
    const shader = (type, source) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      return s;
    };
    const p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, vertexSource));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragmentSource));
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
    return p;
  }

  function Flush() {
    if (count === 0) return;
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, vertices.subarray(0, count * FLOATS), gl.STREAM_DRAW);
    gl.drawArrays(gl.TRIANGLES, 0, count);
    ++drawCalls;
    ++work.drawCalls;
    work.items += count / 6;
    count = 0;
  }

  // One quad: the rect turned about its centre (counter-clockwise degrees), its texture corners
  // flipped where the size is negative.
  function Quad(spot, x, y, w, h, rotation, fill, r, g, b, a) {
    Bind(spot.atlas);
    if ((count + 6) * FLOATS > vertices.length) {
      const grown = new Float32Array(vertices.length * 2);
      grown.set(vertices);
      vertices = grown;
    }
    const cx = x + w / 2;
    const cy = y + h / 2;
    const hw = Math.abs(w) / 2;
    const hh = Math.abs(h) / 2;
    const turn = (-rotation * Math.PI) / 180;
    const cos = Math.cos(turn);
    const sin = Math.sin(turn);
    const u0 = w < 0 ? spot.u1 : spot.u0;
    const u1 = w < 0 ? spot.u0 : spot.u1;
    const v0 = h < 0 ? spot.v1 : spot.v0;
    const v1 = h < 0 ? spot.v0 : spot.v1;
    const corners = [[-1, -1, u0, v0], [1, -1, u1, v0], [1, 1, u1, v1], [-1, -1, u0, v0], [1, 1, u1, v1], [-1, 1, u0, v1]];
    const cr = r / 255, cg = g / 255, cb = b / 255, ca = a / 255;
    let o = count * FLOATS;
    // (Emscripten's minifier mangles a destructuring for-of.)
    for (let k = 0; k < 6; ++k) {
      const corner = corners[k];
      const lx = corner[0] * hw;
      const ly = corner[1] * hh;
      const u = corner[2];
      const v = corner[3];
      vertices[o++] = cx + lx * cos - ly * sin;
      vertices[o++] = cy + lx * sin + ly * cos;
      vertices[o++] = u;
      vertices[o++] = v;
      vertices[o++] = cr;
      vertices[o++] = cg;
      vertices[o++] = cb;
      vertices[o++] = ca;
      vertices[o++] = lx;
      vertices[o++] = ly;
      vertices[o++] = fill;
      vertices[o++] = spot.atlas.unit;
    }
    count += 6;
  }

  // A text block in white at the canvas's own pixels, laid out as the 2D painter lays it:
  // lines of DejaVu Sans' height (1.164 em, its ascent 0.928 em), each aligned in the rect.
  function TextSpot(text, w, size, align, isBold) {
    const key = `${scale}|${size}|${isBold}|${align}|${w}|${text}`;
    let spot = texts.get(key);
    if (spot) return spot;
    const lines = text.split("\n");
    const px = size * scale;
    const font = (isBold ? "bold " : "") + px + "px " + fontCss;
    textContext.font = font;
    const widths = lines.map((line) => textContext.measureText(line).width);
    const pad = Math.ceil(px * 0.25);
    const blockW = Math.ceil(Math.max(w * scale, ...widths)) + 2 * pad;
    const blockH = Math.ceil(lines.length * 1.164 * px) + 2 * pad;
    let place = Place(textAtlas, blockW, blockH);
    if (!place) {
      // Full: the texts of the frames to come are drawn anew.
      ForgetTexts();
      place = Place(textAtlas, blockW, blockH);
      if (!place) return null;
    }
    textCanvas.width = blockW;
    textCanvas.height = blockH;
    textContext.font = font;
    textContext.fillStyle = "#fff";
    textContext.textBaseline = "alphabetic";
    textContext.textAlign = ["left", "center", "right"][align];
    // The rect's left edge sits at `pad` when the block is the rect's width.
    const inner = blockW - 2 * pad;
    const left = pad + (align === 0 ? 0 : align === 1 ? (inner - w * scale) / 2 : inner - w * scale);
    const atX = [left, left + (w * scale) / 2, left + w * scale][align];
    lines.forEach((line, i) => textContext.fillText(line, atX, pad + i * 1.164 * px + 0.928 * px));
    spot = Upload(place, textCanvas);
    spot.left = left / scale;
    spot.pad = pad / scale;
    spot.blockW = blockW / scale;
    spot.blockH = blockH / scale;
    texts.set(key, spot);
    return spot;
  }

  return {
    kind: "webgl2",
    stale: false,
    drawCalls: () => drawCalls,
    work: () => Object.assign({}, work),
    // The fonts arrived: texts drawn in the fallback font go.
    fontsChanged() {
      ForgetTexts();
    },
    image(width, height, pixels) {
      const data = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(pixels, pixels + width * height * 4)), width, height);
      let spot = Place(spriteAtlases[spriteAtlases.length - 1], width, height);
      if (!spot) {
        spriteAtlases.push(Atlas(spriteAtlases.length % SPRITE_UNITS));
        spot = Place(spriteAtlases[spriteAtlases.length - 1], width, height);
      }
      if (!spot) return 0;
      images.push(Upload(spot, data));
      return images.length - 1;
    },
    begin(width, height, frameScale, x, y, r, g, b, screenHeight) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (frameScale !== scale) {
        scale = frameScale;
        ForgetTexts();
      }
      drawCalls = 0;
      gl.viewport(0, 0, width, height);
      gl.disable(gl.SCISSOR_TEST);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      // The logical screen only, as the 2D painter's clip.
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(Math.round(x), Math.round(height - y - screenHeight * scale), Math.round(540 * scale),
                 Math.round(screenHeight * scale));
      // Logical coordinates: the view is the canvas in logical pixels, offset by the letterbox.
      gl.uniform2f(viewUniform, width / scale, height / scale);
      this.offsetX = x / scale;
      this.offsetY = y / scale;
      Quad(white, this.offsetX, this.offsetY, 540, screenHeight, 0, 1, r, g, b, 255);
    },
    end() { Flush(); },
    sprite(id, x, y, w, h, rotation, fill, r, g, b, a) {
      const spot = images[id];
      if (spot) Quad(spot, x + this.offsetX, y + this.offsetY, w, h, rotation, fill, r, g, b, a);
    },
    rect(x, y, w, h, rotation, fill, r, g, b, a) {
      Quad(white, x + this.offsetX, y + this.offsetY, w, h, rotation, fill, r, g, b, a);
    },
    text(utf8, x, y, w, h, rotation, size, align, isBold, r, g, b, a) {
      const text = UTF8ToString(utf8);
      const spot = TextSpot(text, w, size, align, isBold);
      if (!spot) return;
      const lines = text.split("\n").length;
      const top = y + (h - lines * 1.164 * size) / 2 - spot.pad;
      const left = x - spot.left;
      // Turned about the rect's centre, as the 2D painter turns it: the block's centre moves
      // with the rect's.
      if (rotation === 0) {
        Quad(spot, left + this.offsetX, top + this.offsetY, spot.blockW, spot.blockH, 0, 1, r, g, b, a);
        return;
      }
      const turn = (-rotation * Math.PI) / 180;
      const dx = left + spot.blockW / 2 - (x + w / 2);
      const dy = top + spot.blockH / 2 - (y + h / 2);
      const cx = x + w / 2 + dx * Math.cos(turn) - dy * Math.sin(turn);
      const cy = y + h / 2 + dx * Math.sin(turn) + dy * Math.cos(turn);
      Quad(spot, cx - spot.blockW / 2 + this.offsetX, cy - spot.blockH / 2 + this.offsetY, spot.blockW, spot.blockH,
           rotation, 1, r, g, b, a);
    },
  };
}
