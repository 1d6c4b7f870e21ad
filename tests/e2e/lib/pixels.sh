# pixels.sh -- sourced by the end-to-end scripts: counting colours and finding boxes in screenshots.

# count COLOUR FILE [CROP] [MASK]: pixels of exactly COLOUR ("#RRGGBB") in FILE, inside CROP
# ("WxH+X+Y") if given, with the rectangle MASK ("x0,y0 x1,y1") blacked out first.
count() {
  local crop=() mask=()
  [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
  [ -n "${4:-}" ] && mask=(-fill black -draw "rectangle $4")
  convert "$2" -alpha off "${mask[@]}" "${crop[@]}" -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
# lit FILE CROP: how many pixels of that part of FILE are not black.
lit() {
  convert "$1" -crop "$2" +repage -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:
}
# box COLOUR FILE: bounding box "left top right bottom" (right and bottom exclusive) of that colour.
box() {
  convert "$2" -fill black +opaque "$1" -fill white -opaque "$1" -format '%@' info: |
    awk -F'[x+]' '{ print $3, $4, $3 + $1, $4 + $2 }'
}
# lit_box FILE: bounding box, as box gives it, of the pixels brighter than 8 %.
lit_box() {
  convert "$1" -threshold 8% -format '%@' info: | awk -F'[x+]' '{ print $3, $4, $3 + $1, $4 + $2 }'
}
# letterboxed L0 R0 L1 R1 [T0 B0 T1 B1]: whether what spans x L0-R0 (and y T0-B0) of the 1024 x 768
# stage spans x L1-R1 (and y T1-B1) once the window is 1280 x 720: the stage 960 wide between two
# black bars of 160, everything mapped by 0.9375, each side within 3 pixels.
letterboxed() {
  awk -v l0="$1" -v r0="$2" -v l1="$3" -v r1="$4" -v t0="${5:-0}" -v b0="${6:-0}" -v t1="${7:-0}" -v b1="${8:-0}" '
    function near(got, want) { return (got - want) ^ 2 <= 9 }
    BEGIN { exit !(l1 >= 160 && r1 <= 1120 && near(l1, 160 + 0.9375 * l0) && near(r1, 160 + 0.9375 * r0) &&
                   near(t1, 0.9375 * t0) && near(b1, 0.9375 * b0)) }'
}
