#!/usr/bin/env bash
# Makes the program's own pictures, icons and sound cues (committed under
# resources/). Needs imagemagick, sox and libsox-fmt-mp3. Run it again only
# to change an asset.
set -euo pipefail
cd "$(dirname "$0")/../resources"
FONT=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
mkdir -p images icons "Data/抽奖音乐" "Data/背景图片" "Data/奖品图片"

# Built-in background and bottom bar.
convert -size 1280x720 radial-gradient:'#d8342a'-'#3a0000' \
  \( -size 1280x720 xc:none -fill 'rgba(255,215,0,0.10)' \
     -draw 'circle 200,150 200,40' -draw 'circle 1100,560 1100,400' -draw 'circle 640,360 640,120' \) \
  -composite -quality 85 images/background.jpg
convert -size 45x1280 gradient:'#7a0000'-'#1a0000' -rotate 90 -quality 90 images/bottom.png
convert images/bottom.png -resize 1280x45! images/bottom.png

# Menu and button icons: a coloured disc with one character.
icon() { # name colour glyph
  convert -size 28x28 xc:none -fill "$2" -draw 'circle 13.5,13.5 13.5,1' \
    -font "$FONT" -pointsize 15 -fill white -gravity center -annotate +0+0 "$3" "icons/$1.png"
}
icon prize '#d35400' 奖
icon names '#2980b9' 名
icon start '#27ae60' 抽
icon results '#8e44ad' 显
icon back '#16a085' 返
icon export '#2c3e50' 导
icon restart '#c0392b' 重
icon fullscreen '#7f8c8d' 全
icon settings '#34495e' 设
icon exit '#e74c3c' 退
icon refresh '#27ae60' 刷
icon add '#2980b9' 增
icon edit '#d35400' 改
icon delete '#c0392b' 删
icon up '#16a085' 上
icon down '#16a085' 下
icon clean '#8e44ad' 清
icon search '#2c3e50' 查
icon import '#2980b9' 入
icon generate '#d35400' 生

# Sample pictures for the two picture folders.
convert -size 1280x720 gradient:'#0b3d91'-'#6fb1fc' -font "$FONT" -pointsize 48 -fill 'rgba(255,255,255,0.35)' \
  -gravity south -annotate +0+80 'Quorva' -quality 85 "Data/背景图片/蓝色背景.jpg"
convert -size 325x268 xc:'#fff6e0' -fill '#c0392b' -draw 'rectangle 80,100 245,240' \
  -fill '#f1c40f' -draw 'rectangle 150,100 175,240' -draw 'rectangle 70,80 255,110' \
  -fill '#c0392b' -draw 'ellipse 140,70 30,18 0,360' -draw 'ellipse 185,70 30,18 0,360' \
  "Data/奖品图片/礼品盒.png"

# Sound cues: short MP3s.
M="Data/抽奖音乐"
sox -n -r 22050 -c 1 "$M/运行程序.mp3" synth 0.25 pluck C4 : synth 0.25 pluck E4 : synth 0.25 pluck G4 : synth 0.6 pluck C5 fade 0 0 0.2
sox -n -r 22050 -c 1 "$M/抽奖进行中.mp3" synth 0.12 square 523 synth 0.12 square 587 : synth 0.12 square 659 : synth 0.12 square 784 repeat 5 vol 0.3
sox -n -r 22050 -c 1 "$M/抽奖停止.mp3" synth 0.8 pluck G5 fade 0 0.8 0.5
sox -n -r 22050 -c 1 "$M/展示中奖名单.mp3" synth 0.4 pluck C4 : synth 0.4 pluck F4 : synth 0.4 pluck A4 : synth 0.4 pluck C5 : synth 0.8 pluck F5 fade 0 0 0.3
