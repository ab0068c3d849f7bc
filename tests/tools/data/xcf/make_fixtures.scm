; Makes the XCF fixtures of the XCF reader's tests and, for every layer, a PNG of that layer's
; own pixels (the reference). Run through make_fixtures.sh, which defines fixture-dir.

(define (fixture name) (string-append fixture-dir name))

; A layer of plasma noise at (x, y), inserted above the layers inserted before it.
(define (add-layer img w h type name x y seed)
  (let ((layer (car (gimp-layer-new img w h type name 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer img layer 0 0)
    (gimp-layer-set-offsets layer x y)
    (plug-in-plasma RUN-NONINTERACTIVE img layer seed 3.0)
    layer))

; Alpha falls from opaque to transparent across the layer, with dither, and an ellipse in the
; middle is cut out with soft edges.
(define (shape-alpha img layer)
  (let* ((w (car (gimp-drawable-width layer)))
         (h (car (gimp-drawable-height layer)))
         (offsets (gimp-drawable-offsets layer))
         (x (car offsets))
         (y (cadr offsets))
         (mask (car (gimp-layer-create-mask layer ADD-MASK-WHITE))))
    (gimp-layer-add-mask layer mask)
    (gimp-context-set-foreground '(255 255 255))
    (gimp-context-set-background '(0 0 0))
    (gimp-context-set-gradient "FG to BG (RGB)")
    (gimp-drawable-edit-gradient-fill mask GRADIENT-LINEAR 0 FALSE 1 0 TRUE 0 0 w h)
    (gimp-layer-remove-mask layer MASK-APPLY)
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE (+ x (/ w 4)) (+ y (/ h 4)) (/ w 2) (/ h 2))
    (gimp-drawable-edit-clear layer)
    (gimp-selection-none img)))

; Saves the picture as <base>.xcf and every layer as <base>-<layer name>.png.
(define (save img base)
  (let* ((layers (gimp-image-get-layers img))
         (n (car layers))
         (v (cadr layers)))
    (gimp-xcf-save 0 img (vector-ref v 0) (fixture (string-append base ".xcf"))
                   (fixture (string-append base ".xcf")))
    (let loop ((i 0))
      (if (< i n)
          (let* ((layer (vector-ref v i))
                 (png (fixture (string-append base "-" (car (gimp-item-get-name layer)) ".png"))))
            ; keep the colour of transparent pixels, no gamma, offset or time chunks
            (file-png-save2 RUN-NONINTERACTIVE img layer png png 0 9 0 0 0 0 0 0 1)
            (loop (+ i 1)))))
    (gimp-image-delete img)))

; Four layers, bottom first: an opaque background, a 100x70 layer at (10, 20) with alpha, a
; hidden layer at a negative offset and a layer that reaches past the canvas.
(define (rgb-picture)
  (let ((img (car (gimp-image-new 120 90 RGB))))
    (add-layer img 120 90 RGB-IMAGE "Background" 0 0 1)
    (shape-alpha img (add-layer img 100 70 RGBA-IMAGE "sprite" 10 20 2))
    (gimp-item-set-visible (add-layer img 30 40 RGBA-IMAGE "corner" -5 -7 3) FALSE)
    (shape-alpha img (add-layer img 50 50 RGBA-IMAGE "overhang" 100 60 4))
    img))

; An opaque background and a 100x70 layer with alpha.
(define (two-layers img)
  (add-layer img 120 90 RGB-IMAGE "Background" 0 0 5)
  (shape-alpha img (add-layer img 100 70 RGBA-IMAGE "sprite" 10 20 6))
  img)

(save (rgb-picture) "rgb")

(let ((img (two-layers (car (gimp-image-new 120 90 RGB)))))
  (gimp-image-convert-grayscale img)
  (save img "grey"))

(let ((img (two-layers (car (gimp-image-new 120 90 RGB)))))
  ; optimal palette of 16 colours, no dithering
  (gimp-image-convert-indexed img 0 0 16 FALSE FALSE "")
  (save img "indexed"))

; GIMP keeps the zlib compression of the seed it loaded.
(let ((img (car (gimp-xcf-load 0 (fixture "zlib_seed.xcf") (fixture "zlib_seed.xcf")))))
  (gimp-image-resize img 120 90 0 0)
  (gimp-image-remove-layer img (vector-ref (cadr (gimp-image-get-layers img)) 0))
  (two-layers img)
  (save img "zlib"))

(gimp-quit 0)
