#!/usr/bin/env bash
# Makes ten seconds of video and encodes them in two passes, as a PAL DVD stream.  usage: demo.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
demo=$build/demo
mkdir -p "$demo"

ffmpeg -nostdin -v error -y -f lavfi -i mandelbrot=size=960x540:rate=25 -f lavfi -i testsrc2=size=960x540:rate=25 \
    -filter_complex '[0]trim=duration=6,format=yuv420p[a];[1]trim=duration=4[b];[a][b]concat' \
    -c:v mjpeg -q:v 2 "$demo/demo.avi"
echo 'AviSource("demo.avi").LanczosResize(720, 576)' >"$demo/demo.avs"

rm -f "$demo/demo.log"
"$build/bin/movra" -silent -noini -i "$demo/demo.avs" -o "$demo/demo.m2v" -log "$demo/demo.log" \
    -b 5000 -maxbitrate 9000 -progressive -priority normal

grep -E '^(nr\. of frames|average bitrate|maximum bitrate|total elapsed time):' "$demo/demo.log"
echo "The stream is $demo/demo.m2v; ffplay, mpv and VLC play it."
