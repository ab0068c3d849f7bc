// Linked after the engine's JavaScript: every surface the browser's SDL makes gets the pixel
// format that describes its bytes (platform/web/sdl_gaps.cpp).
(function () {
  var make = SDL.makeSurface;
  SDL.makeSurface = function () {
    var surface = make.apply(this, arguments);
    if (surface) Module['_WebFixSurfaceFormat'](surface);
    return surface;
  };
})();
