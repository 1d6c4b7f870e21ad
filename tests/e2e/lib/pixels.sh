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
