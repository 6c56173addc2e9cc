// The frame put on the page's canvas (an emscripten JavaScript library; see page_seam.h). The
// frame is the back buffer itself, read out of the WebAssembly memory through an ImageData that
// is a view on it: made once, and again only when the memory has grown (which replaces its buffer).
mergeInto(LibraryManager.library, {
  $PageFrame: {
    context: null,  // the canvas's 2D context
    image: null,    // the ImageData over the back buffer
    imageAt: 0,     // where in the WebAssembly memory the back buffer is
  },

  page_show_frame__deps: ['$PageFrame'],
  page_show_frame: function(rgba, width, height) {
    if (!PageFrame.context) {
      var canvas = document.getElementById('scene');
      if (!canvas) return;
      PageFrame.context = canvas.getContext('2d', {alpha: false});
    }
    var image = PageFrame.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || PageFrame.imageAt !== rgba) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width,
          height);
      PageFrame.image = image;
      PageFrame.imageAt = rgba;
    }
    PageFrame.context.putImageData(image, 0, 0);
  },
});
